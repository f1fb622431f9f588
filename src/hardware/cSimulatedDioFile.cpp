/*
 * Backs the simulated driver with an INI file. Construction adds a board for each DeviceN section
 * that is found, with its features and its comma-separated port configuration. Each port read
 * reloads the file for that port's input level, so the file can be edited while the program runs.
 * Each successful write saves the merged output byte into a second file beside the first. The call
 * log is emptied after every read and write.
 */
#include "cSimulatedDioFile.h"

#include "IniFile.h"

namespace {

// Only sections Device0 to Device255 are looked for; any other section is ignored.
constexpr int kMaxDevices = 256;

} // namespace

cSimulatedDioFile::cSimulatedDioFile(QString path) : m_path(std::move(path)) {
    loadBoards();
}

QString cSimulatedDioFile::section(std::int32_t device) {
    return QStringLiteral("Device%1").arg(device);
}

void cSimulatedDioFile::loadBoards() {
    IniFile ini(m_path);
    ini.load();
    for (int device = 0; device < kMaxDevices; ++device) {
        const QString name = section(device);
        if (!ini.hasSection(name))
            continue;
        Board board;
        // Missing keys read 0.
        board.Info.BoardID = ini.readInt(name, QStringLiteral("BoardID"), 0);
        board.Info.DigitalInputChannels =
            static_cast<std::int16_t>(ini.readInt(name, QStringLiteral("Inputs"), 0));
        board.Info.DigitalOutputChannels =
            static_cast<std::int16_t>(ini.readInt(name, QStringLiteral("Outputs"), 0));
        const QStringList ports = ini.readString(name, QStringLiteral("Ports"))
                                      .split(QLatin1Char(','), Qt::SkipEmptyParts);
        // An entry that is not a number becomes 0.
        for (const QString& port : ports)
            board.PortConfig.push_back(static_cast<std::int16_t>(port.trimmed().toInt()));
        AddBoard(device, board);
    }
}

std::int32_t cSimulatedDioFile::DioReadPortByte(std::int32_t handle, std::int16_t port,
                                                std::uint16_t& value) {
    // For an unknown handle no board is found and the file is not read; the base call then returns
    // kBadHandle.
    const std::int32_t device = DeviceOf(handle);
    if (Board* board = BoardOf(device)) {
        IniFile ini(m_path);
        ini.load();
        // A missing PortN key sets the input byte to 0.
        board->Inputs[port] = static_cast<std::uint16_t>(
            ini.readInt(section(device), QStringLiteral("Port%1").arg(port), 0));
    }
    const std::int32_t rc = cSimulatedDioDriver::DioReadPortByte(handle, port, value);
    Calls.clear(); // a running program reads ten times a second
    return rc;
}

std::int32_t cSimulatedDioFile::DioWritePortByte(std::int32_t handle, std::int16_t port,
                                                 std::uint16_t mask, std::uint16_t value) {
    // The base write runs first, so the byte saved is the one after masking.
    const std::int32_t rc = cSimulatedDioDriver::DioWritePortByte(handle, port, mask, value);
    const std::int32_t device = DeviceOf(handle);
    if (Board* board = BoardOf(device); board && rc == 0) {
        // Beside the description, so the program never writes the file it is given.
        IniFile ini(m_path + QStringLiteral(".outputs"));
        // Saved only when the outputs file loads; otherwise the byte is kept only in memory.
        if (ini.load()) {
            ini.writeString(section(device), QStringLiteral("Output%1").arg(port),
                            QString::number(board->Outputs[port]));
            ini.save();
        }
    }
    Calls.clear();
    return rc;
}
