/*
 * Reads and writes a profile's Network, QVT and Serial settings in its Settings.ini. It also reads
 * the serial control profile those settings name, and switches the network master among numbered
 * presets. ReadSettings loads the keys, copies the program's .ns3 profiles into the profile
 * folder, then reads the named one. WriteSettings writes either every key or, when
 * m_writeMasterSelectionOnly is set, only the master-selection keys. Applying a preset, whether
 * from hardware input lines or by name, changes the selection in memory, saves it under the last
 * profile name, and always emits ConfigurationChanged.
 */
#include "cNetworkControl.h"
#include "HexDigit.h"

#include "CheckedNumber.h"
#include "DataRoot.h"
#include "FileReplacement.h"
#include "IFileUtility.h"
#include "IHardwareLineTable.h"
#include "IniFile.h"
#include "ProfileIni.h"
#include "StartTrace.h"
#include "bwGeneral.h"
#include "cDebugTrace.h"
#include "cQVTFileSource.h"
#include "cWinINET.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

const QString kNetwork = QStringLiteral("Network");
const QString kQVT = QStringLiteral("QVT");
const QString kSerial = QStringLiteral("Serial");

// Limits on what a serial control profile may hold; beyond them the file is malformed.
constexpr int kMaxIgnoreSections = 255;
// The limit covers each line's key, '=', action and ending character, as counted in
// readIncomingCodes.
constexpr int kMaxIncomingCodesChars = 30000;

// For example, ("MasterHWBCDMode", 3) gives "MasterHWBCDMode3".
QString presetKey(const char* name, int index) {
    return QLatin1String(name) + QString::number(index);
}

// Any non-zero number reads as true.
bool readFlag(const IniFile& ini, const QString& section, const QString& key, bool defaultValue) {
    return ini.readInt(section, key, defaultValue ? 1 : 0) != 0;
}

// What an incoming code's action is stored as: GROUP n, CART n, BREAK, KILL and TEST get
// their short codes.
QString actionCode(const QString& action) {
    // The upper-cased first four characters choose the code, and for GROUP and CART the number
    // after the word follows it. "Group 12" gives "GR12", "cart 3.5" gives "CA3.5", and "group"
    // alone gives "GR0", since LeadingNumber finds none. "BREAKNOW" gives "BR". Any other action
    // is kept unchanged.
    const QString head = action.left(4).toUpper();
    const auto withNumber = [&](const char* code, qsizetype skip) {
        return QLatin1String(code) +
               ProfileIni::DecimalText(ProfileIni::LeadingNumber(action.mid(skip)));
    };
    if (head == QLatin1String("GROU"))
        return withNumber("GR", 5);
    if (head == QLatin1String("CART"))
        return withNumber("CA", 4);
    if (head == QLatin1String("BREA"))
        return QStringLiteral("BR");
    if (head == QLatin1String("KILL"))
        return QStringLiteral("KI");
    if (head == QLatin1String("TEST"))
        return QStringLiteral("TE");
    return action;
}

void logProfileProblem(const QString& fileName, const QString& problem) {
    bwGeneral::WriteDebugLog(QStringLiteral("Serial profile ") + fileName + QStringLiteral(": ") +
                             problem);
}

} // namespace

cNetworkControl::cNetworkControl() : m_qvtFileSource(std::make_unique<cQVTFileSource>()) {}

cNetworkControl::~cNetworkControl() = default;

bool cNetworkControl::ReadSettings(const QString& profileName) {
    // An empty name reads nothing and changes nothing.
    if (profileName.isEmpty())
        return false;
    const cDebugTrace trace(QStringLiteral("cNetworkControl.ReadSettings"));
    // The name is kept even when loading fails, so a later WriteSettings with an empty name still
    // knows which profile to write.
    m_lastProfileName = profileName;
    m_iniFile = ProfileIni::SettingsFile(profileName);
    const QString profileFolder = ProfileIni::ProfileFolder(profileName);
    IFileUtility::CreateFolder(profileFolder);

    ::IniFile ini(m_iniFile);
    const bool loaded = ini.load();
    // The refusal is kept whether or not the load succeeded.
    m_readRefusal = ini.readRefusal();
    // The program's profiles are copied before the named one is read, so a profile the program
    // ships is found on first use.
    if (loaded) {
        ReadKeys(ini);
        copyProgramSerialProfiles(profileFolder);
        if (!m_serialProfileName.isEmpty())
            ReadSerialProfile(profileFolder + QLatin1Char('/') + m_serialProfileName);
    }
    return loaded;
}

void cNetworkControl::ReadKeys(const ::IniFile& ini) {
    // Missing keys take the defaults given here, which match what WriteKeys writes, so a
    // read-write cycle keeps them.
    m_allowSlaveConnections =
        readFlag(ini, kNetwork, QStringLiteral("AllowSlaveConnections"), false);
    m_allowTCPControl = readFlag(ini, kNetwork, QStringLiteral("AllowTCPControl"), false);
    m_respondLogPlayCommands =
        readFlag(ini, kNetwork, QStringLiteral("RespondLogPlayCommands"), true);
    m_respondLogOtherCommands =
        readFlag(ini, kNetwork, QStringLiteral("RespondLogOtherCommands"), true);
    m_sendPlayFromHardware = readFlag(ini, kNetwork, QStringLiteral("SendPlayFromHardware"), false);
    m_allowedPeers = ini.readString(kNetwork, QStringLiteral("AllowedPeers"));
    m_allowRemoteMacros = readFlag(ini, kNetwork, QStringLiteral("AllowRemoteMacros"), false);
    // Presets are numbered from 1 in the file and stored from index 0.
    for (int n = 1; n <= kNumberPresets; ++n) {
        Preset& preset = m_presets[n - 1];
        preset.Address = ini.readString(kNetwork, presetKey("MasterHWBCDAddress", n));
        preset.Mode = ini.readInt(kNetwork, presetKey("MasterHWBCDMode", n), nmNone);
        preset.QVTSource = ini.readString(kNetwork, presetKey("MasterHWBCDQVTSource", n));
    }
    m_masterAddress = ini.readString(kNetwork, QStringLiteral("MasterAddress"));
    m_masterTavrinControlPort =
        ini.readInt(kNetwork, QStringLiteral("MasterTavrinControlPort"), 6969);
    m_masterMode = ini.readInt(kNetwork, QStringLiteral("MasterMode"), nmNone);

    m_qvtOnAirShowAdvertsNow = readFlag(ini, kQVT, QStringLiteral("OnAirShowAdvertsNow"), true);
    m_qvtOnAirShowGroupsNow = readFlag(ini, kQVT, QStringLiteral("OnAirShowGroupsNow"), false);

    m_serialEnabled = readFlag(ini, kSerial, QStringLiteral("Enabled"), false);
    m_serialMode = ini.readInt(kSerial, QStringLiteral("Mode"), smTCPClient);
    m_serialRemoteAddress = ini.readString(kSerial, QStringLiteral("RemoteAddress"));
    m_qvtFileSource->SetSourceLocation(ini.readString(kSerial, QStringLiteral("QVTSource")));
    m_serialPortNumber = ini.readInt(kSerial, QStringLiteral("PortNumber"), 0);
    // A handshaking value outside the 16-bit range is clamped to its nearer end.
    m_serialCommHandshaking =
        ProfileIni::ClampToInt16(ini.readInt(kSerial, QStringLiteral("CommHandshaking"), 0));
    m_serialCommSettings =
        ini.readString(kSerial, QStringLiteral("CommSettings"), QStringLiteral("9600,n,8,1"));
    m_serialProfileName = ini.readString(kSerial, QStringLiteral("ProfileName"));
}

// The profiles that come with the program reach the profile folder when they are missing
// there or the program's copy is newer.
void cNetworkControl::copyProgramSerialProfiles(const QString& profileFolder) const {
    // Only *.ns3 files are taken, in name order.
    const QDir programFolder(DataRoot::programFolder());
    const QFileInfoList sources =
        programFolder.entryInfoList({QStringLiteral("*.ns3")}, QDir::Files, QDir::Name);
    for (const QFileInfo& source : sources) {
        const QFileInfo target(profileFolder + QLatin1Char('/') + source.fileName());
        // A target that exists and is not older than the program's file is left alone, keeping any
        // edits made to it.
        if (target.exists() && source.lastModified() <= target.lastModified())
            continue;
        const StartTrace::NewFile copy(target.filePath());
        bwGeneral::WriteDebugLog(QStringLiteral("Copying Serial Profiles: ") + source.fileName());
        QFile input(source.filePath());
        QString error;
        // When the source cannot be opened, write is never called and the logged error stays
        // empty.
        const bool copied = input.open(QIODevice::ReadOnly) &&
                            FileReplacement::write(target.filePath(), input.readAll(), &error);
        if (!copied) {
            bwGeneral::WriteDebugLog(QStringLiteral("Failed to copy ") + source.filePath() +
                                     QLatin1Char(' ') + error);
            continue;
        }
        // As a file copy does, the copy keeps the original's time.
        QFile written(target.filePath());
        if (written.open(QIODevice::ReadWrite))
            written.setFileTime(source.lastModified(), QFileDevice::FileModificationTime);
        written.close();
        copy.NoteMade();
    }
}

// An empty name falls back to the last profile read, and the name used is handed back to the
// caller through the reference.
bool cNetworkControl::WriteSettings(QString& profileName) {
    if (profileName.isEmpty())
        profileName = m_lastProfileName;
    if (profileName.isEmpty())
        return false;
    const cDebugTrace trace(QStringLiteral("cNetworkControl.WriteSettings"));
    m_iniFile = ProfileIni::SettingsFile(profileName);
    // The folder must exist before the file is changed; either step failing returns false.
    return IFileUtility::CreateFolder(ProfileIni::ProfileFolder(profileName)) &&
           ::IniFile::change(m_iniFile, ::IniFile::Format::PrivateProfile, [this](::IniFile& ini) {
               WriteSettingsKeys(ini);
               return true;
           });
}

// An empty address or QVT source and a mode of 0 are deleted rather than written.
void cNetworkControl::writePresets(::IniFile& ini) const {
    for (int n = 1; n <= kNumberPresets; ++n) {
        const Preset& preset = m_presets[n - 1];
        ProfileIni::WriteValue(ini, kNetwork, presetKey("MasterHWBCDAddress", n), preset.Address,
                               QString());
        ProfileIni::WriteValue(ini, kNetwork, presetKey("MasterHWBCDMode", n),
                               QString::number(preset.Mode), QStringLiteral("0"));
        ProfileIni::WriteValue(ini, kNetwork, presetKey("MasterHWBCDQVTSource", n),
                               preset.QVTSource, QString());
    }
}

void cNetworkControl::WriteMasterSelectionKeys(::IniFile& ini) const {
    // The master mode and address stay the network program's: a program that only selects
    // its master keeps its own in memory.
    writePresets(ini);
    ini.writeString(kSerial, QStringLiteral("Mode"), QString::number(m_serialMode));
    ini.writeString(kSerial, QStringLiteral("RemoteAddress"), m_serialRemoteAddress);
    ini.writeString(kSerial, QStringLiteral("QVTSource"), m_qvtFileSource->SourceLocation());
    ini.writeString(kSerial, QStringLiteral("PortNumber"), QString::number(m_serialPortNumber));
    ini.writeString(kSerial, QStringLiteral("ProfileName"), m_serialProfileName);
}

void cNetworkControl::WriteSettingsKeys(::IniFile& ini) const {
    if (m_writeMasterSelectionOnly)
        WriteMasterSelectionKeys(ini);
    else
        WriteKeys(ini);
}

// Most keys are written even at their defaults. Only the preset keys, AllowedPeers and
// AllowRemoteMacros are deleted when default.
void cNetworkControl::WriteKeys(::IniFile& ini) const {
    writePresets(ini);
    const auto write = [&ini](const QString& section, const char* key, const QString& value) {
        ini.writeString(section, QLatin1String(key), value);
    };
    write(kNetwork, "MasterAddress", m_masterAddress);
    write(kNetwork, "MasterTavrinControlPort", QString::number(m_masterTavrinControlPort));
    write(kNetwork, "MasterMode", QString::number(m_masterMode));
    write(kNetwork, "AllowSlaveConnections", ProfileIni::FlagText(m_allowSlaveConnections));
    write(kNetwork, "AllowTCPControl", ProfileIni::FlagText(m_allowTCPControl));
    write(kNetwork, "RespondLogPlayCommands", ProfileIni::FlagText(m_respondLogPlayCommands));
    write(kNetwork, "RespondLogOtherCommands", ProfileIni::FlagText(m_respondLogOtherCommands));
    write(kNetwork, "SendPlayFromHardware", ProfileIni::FlagText(m_sendPlayFromHardware));
    ProfileIni::WriteValue(ini, kNetwork, QStringLiteral("AllowedPeers"), m_allowedPeers,
                           QString());
    ProfileIni::WriteValue(ini, kNetwork, QStringLiteral("AllowRemoteMacros"),
                           ProfileIni::FlagText(m_allowRemoteMacros), ProfileIni::FlagText(false));
    write(kQVT, "OnAirShowAdvertsNow", ProfileIni::FlagText(m_qvtOnAirShowAdvertsNow));
    write(kQVT, "OnAirShowGroupsNow", ProfileIni::FlagText(m_qvtOnAirShowGroupsNow));
    write(kSerial, "Enabled", ProfileIni::FlagText(m_serialEnabled));
    write(kSerial, "Mode", QString::number(m_serialMode));
    write(kSerial, "RemoteAddress", m_serialRemoteAddress);
    write(kSerial, "QVTSource", m_qvtFileSource->SourceLocation());
    write(kSerial, "PortNumber", QString::number(m_serialPortNumber));
    write(kSerial, "CommHandshaking", QString::number(m_serialCommHandshaking));
    write(kSerial, "CommSettings", m_serialCommSettings);
    write(kSerial, "ProfileName", m_serialProfileName);
}

// Entry 0 of m_ignoreFields is never used. Each configured field, in turn, cuts the text it finds
// in the already cut message. Every occurrence of that text with its prefix and suffix is then
// removed, case-sensitively, and an empty find removes nothing.
QString cNetworkControl::SerialProcessString(const QString& message) {
    QString result = message;
    for (std::size_t i = 1; i < m_ignoreFields.size(); ++i) {
        cTextField& field = m_ignoreFields[i];
        if (!field.HasSettings())
            continue;
        const QString cut = field.GetField(result, QString());
        if (!cut.isEmpty())
            result.remove(field.Prefix() + cut + field.Suffix(), Qt::CaseSensitive);
    }
    return result;
}

bool cNetworkControl::ReadSerialProfile(const QString& profileFileName) {
    // A length of 0 or less reads nothing and leaves the current serial settings as they are.
    const double length = IFileUtility::FileLength(profileFileName);
    if (length <= 0)
        return false;
    // The size is checked before the file is loaded.
    if (length > ProfileIni::kMaxSerialProfileBytes) {
        logProfileProblem(profileFileName, QStringLiteral("the file is larger than ") +
                                               QString::number(ProfileIni::kMaxSerialProfileBytes) +
                                               QStringLiteral(" bytes and is not read"));
        return false;
    }
    ::IniFile profile(profileFileName);
    if (!profile.load())
        return false;
    const cDebugTrace trace(QStringLiteral("ReadSerialProfile"),
                            QLatin1Char(' ') + profileFileName);
    const QString general = QStringLiteral("General");
    // From here on, bad values are logged and replaced, not refused, so a loaded profile always
    // returns true.
    m_serialProfileMode = profile.readInt(general, QStringLiteral("ProfileMode"), spmPacket);
    m_serialMonitorPort = profile.readInt(general, QStringLiteral("MonitorPort"), 0);
    // For example, 70000 is logged and becomes 0.
    if (m_serialMonitorPort < 0 || m_serialMonitorPort > 65535) {
        logProfileProblem(profileFileName, QStringLiteral("MonitorPort ") +
                                               QString::number(m_serialMonitorPort) +
                                               QStringLiteral(" is not a port; none is used"));
        m_serialMonitorPort = 0;
    }
    readIgnoreFields(profile, profileFileName);
    m_qvtFileSource->ReadFromConfigFile(profileFileName);
    readCommandCodes(profile, profileFileName);
    readIncomingCodes(profile, profileFileName);
    return true;
}

// Ignore sections are numbered from 1, so the vector holds count + 1 entries and entry 0 stays
// default. A count of 3 reads IgnoreSection1 to IgnoreSection3 into entries 1 to 3.
void cNetworkControl::readIgnoreFields(const ::IniFile& profile, const QString& fileName) {
    const QString logging = QStringLiteral("Logging");
    int count = profile.readInt(logging, QStringLiteral("IgnoreSectionCount"), 0);
    if (count < 0 || count > kMaxIgnoreSections) {
        logProfileProblem(fileName, QStringLiteral("IgnoreSectionCount ") + QString::number(count) +
                                        QStringLiteral(" is out of range; no text is ignored"));
        count = 0;
    }
    std::vector<cTextField> fields(static_cast<std::size_t>(count) + 1);
    for (int i = 1; i <= count; ++i)
        fields[i].ReadFrom(profile, logging, QStringLiteral("IgnoreSection") + QString::number(i));
    // The member is replaced only once every section is read.
    m_ignoreFields = std::move(fields);
}

void cNetworkControl::readCommandCodes(const ::IniFile& profile, const QString& fileName) {
    const QString section = QStringLiteral("CommandCodes");
    const auto decodedCode = [&](const char* key) {
        const QString raw = profile.readString(section, QLatin1String(key));
        bool wellFormed = true;
        // The codes are URL-coded in the file. A malformed escape is logged, and the log says the
        // code is kept as it stands.
        const QString decoded = cWinINET::URLDecode2(raw, &wellFormed);
        if (!wellFormed)
            logProfileProblem(fileName, QLatin1String(key) + QStringLiteral(" \"") + raw +
                                            QStringLiteral("\" holds a malformed % escape; it is "
                                                           "kept as it stands"));
        return decoded;
    };
    m_serialStartCode = decodedCode("StartCode");
    m_serialEndCode = decodedCode("EndCode");
    const int packetLength = profile.readInt(section, QStringLiteral("PacketLength"), 0);
    // A value outside the 16-bit range changes under clamping. The comparison catches that, and 0
    // is used instead of the clamped end: 40000 would clamp to 32767, differs, and becomes 0.
    m_serialPacketLength = ProfileIni::ClampToInt16(packetLength);
    if (m_serialPacketLength != packetLength) {
        logProfileProblem(fileName, QStringLiteral("PacketLength ") +
                                        QString::number(packetLength) +
                                        QStringLiteral(" is out of range; 0 is used"));
        m_serialPacketLength = 0;
    }
}

// The section is taken as the list of its "code=action" lines, each ended by a character 0,
// of which only the first 30000 characters count. The codes are URL-coded as the lines hold
// them, so they are decoded here only.
void cNetworkControl::readIncomingCodes(const ::IniFile& profile, const QString& fileName) {
    QString controlString;
    int used = 0;
    const auto lines = profile.storedKeyValues(QStringLiteral("IncomingSerialCodes"));
    for (const auto& [key, action] : lines) {
        // Each line counts its key, '=', action and ending 0. "A=GROUP 1" counts 1 + 1 + 7 + 1 =
        // 10.
        used += static_cast<int>(key.size() + 1 + action.size()) + 1;
        // The line that crosses the limit is dropped with all lines after it.
        if (used > kMaxIncomingCodesChars) {
            logProfileProblem(fileName, QStringLiteral("[IncomingSerialCodes] is longer than ") +
                                            QString::number(kMaxIncomingCodesChars) +
                                            QStringLiteral(" characters; the rest is ignored"));
            break;
        }
        // A line with an empty key counts toward the limit but adds nothing.
        if (!key.isEmpty()) {
            bool wellFormed = true;
            const QString code = cWinINET::URLDecode2(key, &wellFormed);
            if (!wellFormed)
                logProfileProblem(fileName, QStringLiteral("the code \"") + key +
                                                QStringLiteral("\" holds a malformed % escape; "
                                                               "it is kept as it stands"));
            // Lines are joined as "code=action " with a trailing blank. Key "X1" with action
            // "group 2" gives "X1=GR2 ".
            controlString += code + QLatin1Char('=') + actionCode(action) + QLatin1Char(' ');
        }
        // Fewer than two remaining characters cannot hold even an empty line's '=' and ending 0.
        if (kMaxIncomingCodesChars - used < 2)
            break;
    }
    // The whole control string is replaced, so codes from an earlier profile do not linger.
    m_serialControlString = controlString;
}

// For an index validIndex refuses, the getters return an empty text or nmNone and the setters do
// nothing.
QString cNetworkControl::MasterHWBCDAddress(std::int16_t bcdIndex) const {
    return validIndex(bcdIndex) ? m_presets[bcdIndex - 1].Address : QString();
}

void cNetworkControl::SetMasterHWBCDAddress(std::int16_t bcdIndex, const QString& address) {
    if (validIndex(bcdIndex))
        m_presets[bcdIndex - 1].Address = address;
}

std::int32_t cNetworkControl::MasterHWBCDMode(std::int16_t bcdIndex) const {
    return validIndex(bcdIndex) ? m_presets[bcdIndex - 1].Mode : nmNone;
}

void cNetworkControl::SetMasterHWBCDMode(std::int16_t bcdIndex, std::int32_t mode) {
    if (validIndex(bcdIndex))
        m_presets[bcdIndex - 1].Mode = mode;
}

QString cNetworkControl::MasterHWBCDQVTSource(std::int16_t bcdIndex) const {
    return validIndex(bcdIndex) ? m_presets[bcdIndex - 1].QVTSource : QString();
}

void cNetworkControl::SetMasterHWBCDQVTSource(std::int16_t bcdIndex, const QString& location) {
    if (validIndex(bcdIndex))
        m_presets[bcdIndex - 1].QVTSource = location;
}

// Each input line on card 1 with the select-master-BCD action is one bit, the first found being
// the lowest. Active lines set their bits: with three such lines, the first and third active gives
// 1 + 4 = 5, so preset 5. No such lines, none active, or an active line past the eighth selects
// nothing and returns false.
bool cNetworkControl::CheckHardwareNMBCD() {
    if (!m_hardwareLines)
        return false;
    constexpr int kCard = 1;
    int number = 0;
    int bit = 0;
    bool tooLarge = false;
    const int lines = m_hardwareLines->NumberLines(kCard);
    for (int line = 1; line <= lines; ++line) {
        const IHardwareLineTable::Line info = m_hardwareLines->GetLine(kCard, line);
        if (info.LineType != IHardwareLineTable::kLineTypeInput ||
            info.Action != IHardwareLineTable::kActionSelectMasterBCD)
            continue;
        if (info.State) {
            if (bit < 8)
                number |= 1 << bit;
            else
                tooLarge = true;
        }
        ++bit;
    }
    if (bit == 0 || number == 0 || tooLarge)
        return false;
    bwGeneral::WriteDebugLog(QStringLiteral("CheckHardwareNMBCD selects preset ") +
                             QString::number(number));
    // Once a preset is applied, the result is true even if saving it failed.
    applyPreset(number, true);
    return true;
}

// Address match is case-insensitive and only among presets whose mode is above nmNone. The
// lowest-numbered match wins, and 0 means none.
int cNetworkControl::presetByName(const QString& masterName) const {
    const QString wanted = masterName.toLower();
    for (int n = 1; n <= kNumberPresets; ++n) {
        const Preset& preset = m_presets[n - 1];
        if (preset.Mode > nmNone && preset.Address.toLower() == wanted)
            return n;
    }
    return 0;
}

// Returns true whenever a preset matches, even if saving the selection failed.
bool cNetworkControl::SetMasterByName(const QString& masterName) {
    const int preset = presetByName(masterName);
    if (preset == 0)
        return false;
    selectPreset(preset);
    return true;
}

bool cNetworkControl::selectPreset(int preset) {
    bwGeneral::WriteDebugLog(QStringLiteral("SetMasterByName selects preset ") +
                             QString::number(preset));
    return applyPreset(preset, false);
}

cNetworkControl::PresetChoice cNetworkControl::ChooseMasterByName(const QString& masterName) {
    const int preset = presetByName(masterName);
    if (preset == 0)
        return PresetChoice::NoPreset;
    // When the preset would change nothing, nothing is written or emitted.
    if (selectionOf(preset, false) == selection())
        return PresetChoice::InEffect;
    return selectPreset(preset) ? PresetChoice::Applied : PresetChoice::AppliedNotSaved;
}

cNetworkControl::Selection cNetworkControl::selection() const {
    return {m_masterMode,          m_masterAddress,    m_serialMode,
            m_serialRemoteAddress, m_serialPortNumber, m_qvtFileSource->SourceLocation()};
}

// Starts from the current selection, so anything the preset does not set stays as it is. Clearing
// applies only to hardware selection, where a preset with mode below 1 empties the master.
cNetworkControl::Selection cNetworkControl::selectionOf(int index, bool clearWhenUnused) const {
    const Preset& preset = m_presets[index - 1];
    Selection chosen = selection();
    chosen.MasterMode = preset.Mode;
    if (clearWhenUnused && preset.Mode < 1) {
        chosen.MasterMode = nmNone;
        chosen.MasterAddress.clear();
    }
    if (preset.Mode == nmTavrinNetwork)
        chosen.MasterAddress = preset.Address;
    // A serial preset's address is either host:port, making a TCP client, or a bare number. A
    // number of 16 or more is a port to listen on, and a smaller one is a COM port. "2" gives COM
    // port 2, "8000" listens on 8000, and "host:5000" connects to it.
    if (preset.Mode == nmSerial) {
        if (preset.Address.contains(QLatin1Char(':'))) {
            chosen.SerialMode = smTCPClient;
            chosen.SerialRemoteAddress = preset.Address;
        } else {
            const double port = ProfileIni::LeadingNumber(preset.Address);
            chosen.SerialMode = port >= 16 ? smTCPListen : smCOMPort;
            // Numbers past the range stop at its ends, which no port accepts.
            chosen.SerialPortNumber = CheckedNumber::Clamped<std::int32_t>(port);
        }
        chosen.QVTSource = preset.QVTSource;
    }
    return chosen;
}

bool cNetworkControl::applyPreset(int index, bool clearWhenUnused) {
    // Memory changes first and the signal follows whether or not the save succeeds, so the links
    // follow the selection even when it cannot be kept.
    const Selection chosen = selectionOf(index, clearWhenUnused);
    m_masterMode = chosen.MasterMode;
    m_masterAddress = chosen.MasterAddress;
    m_serialMode = chosen.SerialMode;
    m_serialRemoteAddress = chosen.SerialRemoteAddress;
    m_serialPortNumber = chosen.SerialPortNumber;
    m_qvtFileSource->SetSourceLocation(chosen.QVTSource);
    const bool saved = SaveMasterSelection(QStringLiteral("preset %1").arg(index));
    emit ConfigurationChanged();
    return saved;
}

bool cNetworkControl::SaveMasterSelection(const QString& selection) {
    // The selection is saved under the profile last read, never under a name chosen here.
    QString profileName = m_lastProfileName;
    if (WriteSettings(profileName))
        return true;
    // The links follow the selection all the same; the station must learn that the next start
    // will not. No box: a line or a peer chose it, and nobody may be there to answer.
    bwGeneral::ShowErrorMessage(
        QStringLiteral("saving the network master selection (") + selection + u')',
        QStringLiteral("'%1' could not be written, so the selection holds only until the "
                       "program ends")
            .arg(ProfileIni::SettingsFile(profileName)),
        true);
    return false;
}

PeerAllowList cNetworkControl::AllowedPeerList() const {
    // Peers are separated by blanks, and empty parts are skipped, so "a  b" gives two peers and an
    // empty setting gives none.
    return PeerAllowList(m_allowedPeers.split(QLatin1Char(' '), Qt::SkipEmptyParts));
}
