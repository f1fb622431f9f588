/*
 * Holds digital I/O boards in memory, keyed by device number, and hands out handles that map back
 * to those device numbers. Every call appends a line to Calls before it checks its handle, so a
 * call on an unknown handle is still logged, with device 0. A board's Failures map makes a named
 * call return its code instead of acting. Input and output bytes live in maps by port, where a
 * port never set reads 0. Tests set levels and failures directly on a board and then read back the
 * output bytes and the call log.
 */
#include "cSimulatedDioDriver.h"

cSimulatedDioDriver::Board& cSimulatedDioDriver::AddBoard(std::int32_t deviceNumber,
                                                          const Board& board) {
    // Replaces any earlier board and returns the stored copy, which callers may edit afterwards;
    // handles already open keep their device number and so see the new board.
    return m_boards[deviceNumber] = board;
}

cSimulatedDioDriver::Board* cSimulatedDioDriver::BoardOf(std::int32_t deviceNumber) {
    const auto found = m_boards.find(deviceNumber);
    return found == m_boards.end() ? nullptr : &found->second;
}

std::int32_t cSimulatedDioDriver::DeviceOf(std::int32_t handle) const {
    const auto found = m_open.find(handle);
    return found == m_open.end() ? -1 : found->second;
}

cSimulatedDioDriver::Board* cSimulatedDioDriver::boardOfHandle(std::int32_t handle,
                                                               std::int32_t& device) {
    const auto found = m_open.find(handle);
    if (found == m_open.end())
        return nullptr;
    device = found->second;
    return BoardOf(device);
}

std::int32_t cSimulatedDioDriver::failure(Board& board, const QString& call) const {
    const auto found = board.Failures.find(call);
    // A code of 0 means success, so a Failures entry of 0 has no effect.
    return found == board.Failures.end() ? 0 : found->second;
}

std::int32_t cSimulatedDioDriver::DeviceOpen(std::int32_t deviceNumber, std::int32_t& handle) {
    Calls.append(QStringLiteral("Open %1").arg(deviceNumber));
    Board* board = BoardOf(deviceNumber);
    if (!board)
        return kNoDevice;
    // A failed open hands out no handle and leaves the caller's handle untouched.
    if (const std::int32_t rc = failure(*board, QStringLiteral("Open")))
        return rc;
    // Handles count up from 100 and are never reused, so a handle kept after its close gets
    // kBadHandle.
    handle = m_nextHandle++;
    m_open[handle] = deviceNumber;
    return 0;
}

std::int32_t cSimulatedDioDriver::DeviceClose(std::int32_t handle) {
    std::int32_t device = 0;
    Board* board = boardOfHandle(handle, device);
    Calls.append(QStringLiteral("Close %1").arg(device));
    if (!board)
        return kBadHandle;
    // The handle is released before the Close failure is checked, so even a close that reports
    // failure lowers OpenHandles by one.
    m_open.erase(handle);
    return failure(*board, QStringLiteral("Close"));
}

std::int32_t cSimulatedDioDriver::DeviceGetFeatures(std::int32_t handle, Features& features) {
    std::int32_t device = 0;
    Board* board = boardOfHandle(handle, device);
    Calls.append(QStringLiteral("GetFeatures %1").arg(device));
    if (!board)
        return kBadHandle;
    if (const std::int32_t rc = failure(*board, QStringLiteral("GetFeatures")))
        return rc;
    features = board->Info;
    return 0;
}

std::int32_t cSimulatedDioDriver::DioGetConfig(std::int32_t handle,
                                               std::vector<std::int16_t>& ports) {
    std::int32_t device = 0;
    Board* board = boardOfHandle(handle, device);
    Calls.append(QStringLiteral("GetConfig %1").arg(device));
    if (!board)
        return kBadHandle;
    if (const std::int32_t rc = failure(*board, QStringLiteral("GetConfig")))
        return rc;
    ports = board->PortConfig;
    // A configuration longer than kMaxConfigPorts is cut to that many ports.
    if (ports.size() > static_cast<std::size_t>(kMaxConfigPorts))
        ports.resize(kMaxConfigPorts);
    return 0;
}

std::int32_t cSimulatedDioDriver::DioReadPortByte(std::int32_t handle, std::int16_t port,
                                                  std::uint16_t& value) {
    std::int32_t device = 0;
    Board* board = boardOfHandle(handle, device);
    Calls.append(QStringLiteral("Read %1 %2").arg(device).arg(port));
    if (!board)
        return kBadHandle;
    if (const std::int32_t rc = failure(*board, QStringLiteral("Read")))
        return rc;
    // A port never set reads 0 and is added to the map.
    value = board->Inputs[port];
    return 0;
}

std::int32_t cSimulatedDioDriver::DioWritePortByte(std::int32_t handle, std::int16_t port,
                                                   std::uint16_t mask, std::uint16_t value) {
    std::int32_t device = 0;
    Board* board = boardOfHandle(handle, device);
    Calls.append(QStringLiteral("Write %1 %2 %3").arg(device).arg(port).arg(value));
    if (!board)
        return kBadHandle;
    if (const std::int32_t rc = failure(*board, QStringLiteral("Write")))
        return rc;
    std::uint16_t& output = board->Outputs[port];
    // Only the bits in the mask change: output 0xF0, mask 0x0F, value 0x05 gives 0xF5.
    output = static_cast<std::uint16_t>((output & ~mask) | (value & mask));
    return 0;
}

std::int32_t cSimulatedDioDriver::DioGetCurrentDOByte(std::int32_t handle, std::int16_t port,
                                                      std::uint16_t& value) {
    std::int32_t device = 0;
    Board* board = boardOfHandle(handle, device);
    Calls.append(QStringLiteral("GetCurrentDO %1 %2").arg(device).arg(port));
    if (!board)
        return kBadHandle;
    if (const std::int32_t rc = failure(*board, QStringLiteral("GetCurrentDO")))
        return rc;
    value = board->Outputs[port];
    return 0;
}

QString cSimulatedDioDriver::GetErrorMessage(std::int32_t code) const {
    switch (code) {
    case kNoDevice:
        return QStringLiteral("No device");
    case kBadHandle:
        return QStringLiteral("Invalid handle");
    case kBadPort:
        return QStringLiteral("Invalid port");
    // Any other code, such as an injected 7, reads "Simulated failure 7".
    default:
        return QStringLiteral("Simulated failure %1").arg(code);
    }
}
