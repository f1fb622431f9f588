/*
 * Loads and saves one profile's settings. ReadSettings fills the members from Settings.ini, takes
 * the cart groups from CartGroups.ini (or from Settings.ini when that file has no content), then
 * checks the player count against the splits and lets cNetworkControl read its own keys; it
 * returns true only when every step succeeds. WriteSettingsInto reloads both files under their
 * locks, writes every member over them and saves both into a FileReplacement, which WriteSettings
 * then commits so that both files change together. The read and write helpers come in pairs with
 * matching keys and defaults, and a write is refused until a read has filled the cart groups.
 * CheckForCGUpdates reads the groups again when another program sets the ReloadNeeded flag in
 * CartGroups.ini.
 */
#include "cSettings.h"

#include "CheckedNumber.h"
#include "FileReplacement.h"
#include "IAudioSettings.h"
#include "IFileUtility.h"
#include "IGeneralUtility.h"
#include "IniFile.h"
#include "MessageBox.h"
#include "PrivateProfile.h"
#include "ProfileIni.h"
#include "SDDateTime.h"
#include "StartTrace.h"
#include "bwGeneral.h"
#include "cDebugTrace.h"
#include "cNetworkControl.h"

#include <algorithm>

namespace {

// Section names shared by the read and write helpers, so a key is read from the same section it is
// written to.
const QString kGeneral = QStringLiteral("General");
const QString kLogFiles = QStringLiteral("LogFiles");
const QString kDisplay = QStringLiteral("Display");
const QString kAudio = QStringLiteral("Audio");
const QString kCartGroupRanges = QStringLiteral("CartGroupRanges");
const QString kReloadNeeded = QStringLiteral("ReloadNeeded");

// 400 groups over 20 ranges gives 20 groups a range.
constexpr int kGroupsPerRange = cSettings::kNumberCartGroups / cSettings::kNumberRanges;
constexpr int kPlayersPerSplit = 3; // log player and two cart-group players
constexpr float kDefaultMismatchThreshold = 0.5f;

// Monday to Thursday look a day ahead from 15:00, Friday three days, the weekend two and one.
QString defaultWeekTable() {
    // Each day takes 24 characters, one digit for each hour from midnight. Four weekdays, Friday,
    // Saturday and Sunday add up to 7 * 24 = 168 = kWeekTableLength.
    const QString weekday = QString(15, u'0') + QString(9, u'1');
    return weekday + weekday + weekday + weekday + QString(15, u'0') + QString(9, u'3') +
           QString(24, u'2') + QString(24, u'1');
}

// For example, index 2 gives "Groups 21 to 40" (20 * 2 - 19 to 20 * 2).
QString defaultRangeName(int index) {
    return QStringLiteral("Groups %1 to %2")
        .arg(kGroupsPerRange * index - (kGroupsPerRange - 1))
        .arg(kGroupsPerRange * index);
}

QString cartGroupSection(int group) {
    return QStringLiteral("CartGroup") + QString::number(group);
}

QString keyText(const char* key) {
    return QLatin1String(key);
}

// Any nonzero stored integer reads as true, not only 1.
bool readFlag(const IniFile& ini, const QString& section, const char* key, bool defaultValue) {
    return ini.readInt(section, keyText(key), defaultValue ? 1 : 0) != 0;
}

std::int16_t readInt16(const IniFile& ini, const QString& section, const char* key,
                       int defaultValue) {
    return ProfileIni::ClampToInt16(ini.readInt(section, keyText(key), defaultValue));
}

// A number too large for the setting reads as its default.
float readDecimal(const IniFile& ini, const QString& section, const char* key,
                  const QString& defaultText) {
    // The default comes as text so that writeGeneralKeys can hand the same text to writeOrDelete.
    // It passes through the same LeadingNumber parse as the stored value.
    const auto stored = CheckedNumber::Single(
        ProfileIni::LeadingNumber(ini.readString(section, keyText(key), defaultText)));
    return stored ? *stored : static_cast<float>(ProfileIni::LeadingNumber(defaultText));
}

void writeAlways(IniFile& ini, const QString& section, const char* key, const QString& value) {
    ini.writeString(section, keyText(key), value);
}

// Unlike writeAlways, the value goes to ProfileIni::WriteValue together with its default text, and
// WriteValue decides what to store from both.
void writeOrDelete(IniFile& ini, const QString& section, const char* key, const QString& value,
                   const QString& defaultValue) {
    ProfileIni::WriteValue(ini, section, keyText(key), value, defaultValue);
}

// A non-digit counts as 0, including the spaces that pad a short week table: '3' gives 3 and ' '
// gives 0.
int digitValue(QChar character) {
    return character >= u'0' && character <= u'9' ? character.unicode() - u'0' : 0;
}

} // namespace

// Made once here and never replaced, so NetworkControl() can always dereference it.
cSettings::cSettings() : m_networkControl(std::make_unique<cNetworkControl>()) {}

cSettings::~cSettings() = default;

void cSettings::setProfilePaths(const QString& profileName) {
    m_iniFileGeneral = ProfileIni::SettingsFile(profileName);
    m_iniFileCG = ProfileIni::CartGroupsFile(profileName);
}

// An empty name is refused before any member changes. After that, m_lastProfileName is set even
// when the load fails, so a later WriteSettings with an empty name still targets this profile.
bool cSettings::ReadSettings(const QString& profileName) {
    if (profileName.isEmpty())
        return false;
    const cDebugTrace trace(QStringLiteral("cSettings.ReadSettings"));
    m_lastProfileName = profileName;
    setProfilePaths(profileName);
    StartTrace::MakeFolder(IFileUtility::GetFolderPart(m_iniFileGeneral));

    bool result = false;
    IniFile ini(m_iniFileGeneral);
    const StartTrace::NewFile settingsFile(m_iniFileGeneral);
    const bool loaded = ini.load();
    // Taken whether or not the load succeeded, so ReadRefusal always describes this call.
    m_readRefusal = ini.readRefusal();
    if (loaded) {
        m_guid = ini.readString(kGeneral, QStringLiteral("GUID"));
        // A failure to store a new GUID is only logged; reading goes on.
        if (m_guid.isEmpty()) {
            if (!storeNewGuid())
                bwGeneral::WriteDebugLog(QStringLiteral("The new GUID could not be written to ") +
                                         m_iniFileGeneral);
            else
                settingsFile.NoteMade();
        }
        readGeneralKeys(ini);
        // The && chain stops at the first failure: the player count is checked only after the
        // groups are read, and only after readGeneralKeys has set m_numberSplits.
        result =
            readCartGroups() && checkPlayerCount() && m_networkControl->ReadSettings(profileName);
    }
    return result;
}

// A GUID that another program gave the profile meanwhile is taken instead of a new one.
bool cSettings::storeNewGuid() {
    return IniFile::change(m_iniFileGeneral, IniFile::Format::PrivateProfile, [this](IniFile& ini) {
        // The GUID is read again inside the change rather than taken from ReadSettings' load, so a
        // GUID written meanwhile ends up in m_guid.
        m_guid = ini.readString(kGeneral, QStringLiteral("GUID"));
        if (!m_guid.isEmpty())
            return false;
        m_guid = IGeneralUtility::NewGUID();
        return ini.writeString(kGeneral, QStringLiteral("GUID"), m_guid);
    });
}

void cSettings::readGeneralKeys(const IniFile& ini) {
    // Clamped to 1 through 4 (kMaxSplits), so a stored 0 reads as 1 and a stored 9 reads as 4.
    m_numberSplits = static_cast<std::int16_t>(
        std::clamp(ini.readInt(kGeneral, keyText("NumberSplits"), 1), 1, 4));
    m_displayCartGroupsAtStartup = readFlag(ini, kGeneral, "ShowCartGroups", true);
    readLogFileKeys(ini);
    m_timeStretchLogItems = readFlag(ini, kGeneral, "TimeStretchLogItems", false);
    m_timeStretchAdjustMS = ini.readInt(kGeneral, keyText("TimeStretchAdjustMS"), 0);
    m_timeStretchMaxPercentage = readInt16(ini, kGeneral, "TimeStretchMaxPercentage", 10);
    m_timeStretchCartGroups = readFlag(ini, kGeneral, "TimeStretchCartGroups", false);
    m_dropLateLogItems = readInt16(ini, kGeneral, "DropLateLogItems", 0);
    m_autoPlayLogItems = readFlag(ini, kGeneral, "AutoPlayLogItems", false);
    m_cueLogItemsImmediately = readFlag(ini, kGeneral, "CueLogItemsImmediately", false);
    m_logCartGroupPlays = readFlag(ini, kGeneral, "LogCartGroupPlays", false);
    m_logWhenController = readFlag(ini, kGeneral, "LogWhenController", false);
    m_displayLogUseLargeFont = readFlag(ini, kDisplay, "LogUseLargeFont", false);
    // Only ever set to true here, never cleared. With LogWhenController on, the value stays as it
    // was (false on a fresh object).
    if (!m_logWhenController)
        m_generateLogFiles = true;

    // DecimalText(0.5f) is also the default in writeGeneralKeys, so an unchanged threshold
    // round-trips against the same text.
    const QString defaultThreshold = ProfileIni::DecimalText(kDefaultMismatchThreshold);
    m_breakLengthMismatchThreshold =
        readDecimal(ini, kAudio, "BreakLengthMismatchThreshold", defaultThreshold);
    m_audioLengthMismatchThreshold =
        readDecimal(ini, kAudio, "AudioLengthMismatchThreshold", defaultThreshold);
    // Read as a decimal, so any nonzero number, even 0.5, turns errors on; it is written back as a
    // flag.
    m_audioDisplayErrors = readDecimal(ini, kAudio, "DisplayErrors", QStringLiteral("1")) != 0.0f;
    m_sourceLine = readInt16(ini, kGeneral, "SourceLine", 0);
    m_sourceMuteDuringLogPlay = readFlag(ini, kGeneral, "SourceMuteDuringLogPlay", true);
    // Padded with spaces or cut to exactly 168 characters, so every index from 0 to 167 is valid.
    // For example, a stored 100-character table keeps Monday through Thursday and Friday before
    // 04:00; the rest becomes spaces, which read as 0.
    m_weekTable = ini.readString(kGeneral, keyText("LogWarningDays"), defaultWeekTable())
                      .leftJustified(kWeekTableLength, u' ', true);
}

void cSettings::readLogFileKeys(const IniFile& ini) {
    // These defaults (1, 20, 0, 300) match the default texts that writeLogFileKeys compares
    // against.
    m_logFilesCheckMode = ini.readInt(kLogFiles, keyText("CheckMode"), 1);
    m_logFilesCheckInterval =
        static_cast<float>(ini.readInt(kLogFiles, keyText("CheckInterval"), 20));
    m_logResyncMode = ini.readInt(kLogFiles, keyText("ResyncMode"), 0);
    m_logReSyncInterval =
        static_cast<float>(ini.readInt(kLogFiles, keyText("ResyncInterval"), 300));
    m_logFilesRecInDestDirectory = readInt16(ini, kLogFiles, "RecInDestDirectory", 0);
    m_logFilesRecAudioStartRef = ini.readString(kLogFiles, keyText("RecAudioStartRef"));
    m_logFilesRecAudioEndRef = ini.readString(kLogFiles, keyText("RecAudioEndRef"));
}

bool cSettings::checkPlayerCount() const {
    // Without audio settings the read still succeeds.
    if (!m_audioSettings) {
        bwGeneral::WriteDebugLog(
            QStringLiteral("No audio settings: the player count is not checked"));
        return true;
    }
    const QString refusal = PlayerCountRefusal(m_audioSettings->NumberPlayers());
    if (refusal.isEmpty())
        return true;
    MessageBox::show(refusal, MessageBox::Buttons::Ok, MessageBox::Icon::Exclamation);
    // When the audio settings dialog is not confirmed, reading fails. Otherwise the count is
    // checked once more, and a count still too low fails without asking again.
    if (!m_audioSettings->ShowSettings(7))
        return false;
    return PlayerCountRefusal(m_audioSettings->NumberPlayers()).isEmpty();
}

QString cSettings::PlayerCountRefusal(int players) const {
    // For example, 2 splits need 6 players, so 5 players give a refusal naming 2 splits and 6 Cart
    // Players, while 6 or more give an empty string.
    const int needed = kPlayersPerSplit * m_numberSplits;
    if (players >= needed)
        return QString();
    return QStringLiteral("Tavrin Network is set to use ") + QString::number(m_numberSplits) +
           QStringLiteral(" splits, so you must allocate at least ") + QString::number(needed) +
           QStringLiteral(" Cart Players");
}

bool cSettings::WriteSettings(QString& profileName, QString* error) {
    // Nothing is committed unless WriteSettingsInto succeeded. A failed commit is logged and
    // reported through writeFailed, which returns false.
    FileReplacement both;
    if (!WriteSettingsInto(both, profileName, error))
        return false;
    return both.commit() || writeFailed(profileName, both.errorString(), error);
}

bool cSettings::WriteSettingsInto(FileReplacement& files, QString& profileName, QString* error) {
    // The name actually used goes back to the caller through the reference.
    if (profileName.isEmpty())
        profileName = m_lastProfileName;
    if (profileName.isEmpty())
        return writeFailed(profileName, QStringLiteral("no profile was read"), error);
    // Definitions never read would be saved as 400 empty groups over the stored ones.
    if (!m_cartGroups.front())
        return writeFailed(profileName, QStringLiteral("they were never read"), error);
    const cDebugTrace trace(QStringLiteral("cSettings.WriteSettings"));
    setProfilePaths(profileName);
    // Both files are changed in memory and replaced together: both or neither, never half a
    // file; when either cannot be read, or a value cannot be stored, neither is touched.
    IniFile general(m_iniFileGeneral);
    IniFile cartGroups(m_iniFileCG);
    const QString folder = IFileUtility::GetFolderPart(m_iniFileGeneral);
    // The folder must exist before either file can be loaded for change.
    if (!IFileUtility::CreateFolder(folder))
        return writeFailed(profileName, QStringLiteral("Cannot make the folder '%1'").arg(folder),
                           error);
    // Read again under their locks: what the controller saves meanwhile into the same profile
    // stays in the files.
    for (IniFile* file : {&general, &cartGroups}) {
        QString why;
        // A file that cannot be loaded stops the write before any key is set, with its reason
        // passed on.
        if (!file->loadForChange(files, &why))
            return writeFailed(profileName, why, error);
    }
    // The network-link keys go into the same Settings.ini object after the general keys, so both
    // parts are saved in a single file.
    writeGeneralKeys(general);
    m_networkControl->SetIniFile(m_iniFileGeneral);
    m_networkControl->WriteKeys(general);
    writeCartGroups(cartGroups);
    for (const IniFile* file : {&general, &cartGroups}) {
        // Checked only after every key is written, so one value that cannot be stored leaves both
        // files untouched.
        if (file->refusedWrite())
            return writeFailed(profileName,
                               QStringLiteral("a value for '%1' holds characters that the "
                                              "settings files cannot store")
                                   .arg(file->path()),
                               error);
    }
    // Saving into the replacement puts neither file in place; that happens only at commit.
    if (!general.saveInto(files) || !cartGroups.saveInto(files))
        return writeFailed(profileName, files.errorString(), error);
    return true;
}

// Always returns false, so callers can return its result directly.
bool cSettings::writeFailed(const QString& profileName, const QString& why, QString* error) {
    bwGeneral::WriteDebugLog(QStringLiteral("The settings of ") + profileName +
                             QStringLiteral(" could not be written: ") + why);
    if (error)
        *error = why;
    return false;
}

// What the files hold, back in memory after a save that left them as they were.
bool cSettings::readStoredKeys() {
    // Only the general and network keys are restored here; the cart groups in memory stay as they
    // are.
    IniFile ini(m_iniFileGeneral);
    if (!ini.load())
        return false;
    readGeneralKeys(ini);
    m_networkControl->ReadKeys(ini);
    return true;
}

bool cSettings::StoreNumberSplits(QString* error) {
    // The limit is lifted first, even when the write below then fails.
    m_storedSplitsLimit = kMaxSplits;
    if (m_iniFileGeneral.isEmpty())
        return writeFailed(m_lastProfileName, QStringLiteral("no profile was read"), error);
    // Writes this single key straight into Settings.ini, outside any FileReplacement; all other
    // keys stay as the file holds them.
    if (!PrivateProfile::writeString(kGeneral, keyText("NumberSplits"),
                                     QString::number(m_numberSplits), m_iniFileGeneral))
        return writeFailed(m_lastProfileName,
                           QStringLiteral("'%1' could not be written").arg(m_iniFileGeneral),
                           error);
    return true;
}

void cSettings::writeGeneralKeys(IniFile& ini) const {
    // For example, 3 splits under a limit of 2 store 2, while memory keeps 3.
    writeAlways(ini, kGeneral, "NumberSplits",
                QString::number(std::min(m_numberSplits, m_storedSplitsLimit)));
    writeAlways(ini, kGeneral, "ShowCartGroups",
                ProfileIni::FlagText(m_displayCartGroupsAtStartup));
    writeLogFileKeys(ini);
    writeOrDelete(ini, kGeneral, "TimeStretchLogItems", ProfileIni::FlagText(m_timeStretchLogItems),
                  QStringLiteral("0"));
    writeOrDelete(ini, kGeneral, "TimeStretchAdjustMS", QString::number(m_timeStretchAdjustMS),
                  QStringLiteral("0"));
    writeOrDelete(ini, kGeneral, "TimeStretchMaxPercentage",
                  QString::number(m_timeStretchMaxPercentage), QStringLiteral("10"));
    writeOrDelete(ini, kGeneral, "TimeStretchCartGroups",
                  ProfileIni::FlagText(m_timeStretchCartGroups), QStringLiteral("0"));
    writeAlways(ini, kGeneral, "DropLateLogItems", QString::number(m_dropLateLogItems));
    writeAlways(ini, kGeneral, "AutoPlayLogItems", ProfileIni::FlagText(m_autoPlayLogItems));
    writeAlways(ini, kGeneral, "CueLogItemsImmediately",
                ProfileIni::FlagText(m_cueLogItemsImmediately));
    writeAlways(ini, kGeneral, "LogCartGroupPlays", ProfileIni::FlagText(m_logCartGroupPlays));
    writeAlways(ini, kGeneral, "LogWhenController", ProfileIni::FlagText(m_logWhenController));
    writeOrDelete(ini, kDisplay, "LogUseLargeFont", ProfileIni::FlagText(m_displayLogUseLargeFont),
                  QStringLiteral("0"));
    const QString defaultThreshold = ProfileIni::DecimalText(kDefaultMismatchThreshold);
    writeOrDelete(ini, kAudio, "BreakLengthMismatchThreshold",
                  ProfileIni::DecimalText(m_breakLengthMismatchThreshold), defaultThreshold);
    writeOrDelete(ini, kAudio, "AudioLengthMismatchThreshold",
                  ProfileIni::DecimalText(m_audioLengthMismatchThreshold), defaultThreshold);
    writeOrDelete(ini, kAudio, "DisplayErrors", ProfileIni::FlagText(m_audioDisplayErrors),
                  QStringLiteral("1"));
    writeAlways(ini, kGeneral, "SourceLine", QString::number(m_sourceLine));
    writeAlways(ini, kGeneral, "SourceMuteDuringLogPlay",
                ProfileIni::FlagText(m_sourceMuteDuringLogPlay));
    // Written whole, 168 characters including any space padding.
    writeAlways(ini, kGeneral, "LogWarningDays", m_weekTable);
}

void cSettings::writeLogFileKeys(IniFile& ini) const {
    writeOrDelete(ini, kLogFiles, "CheckMode", QString::number(m_logFilesCheckMode),
                  QStringLiteral("1"));
    writeOrDelete(ini, kLogFiles, "CheckInterval", ProfileIni::DecimalText(m_logFilesCheckInterval),
                  QStringLiteral("20"));
    writeOrDelete(ini, kLogFiles, "ResyncMode", QString::number(m_logResyncMode),
                  QStringLiteral("0"));
    writeOrDelete(ini, kLogFiles, "ResyncInterval", ProfileIni::DecimalText(m_logReSyncInterval),
                  QStringLiteral("300"));
    writeAlways(ini, kLogFiles, "RecInDestDirectory",
                QString::number(m_logFilesRecInDestDirectory));
    // Trimmed only when written: a reference of spaces alone becomes empty and is compared against
    // an empty default.
    writeOrDelete(ini, kLogFiles, "RecAudioStartRef", m_logFilesRecAudioStartRef.trimmed(),
                  QString());
    writeOrDelete(ini, kLogFiles, "RecAudioEndRef", m_logFilesRecAudioEndRef.trimmed(), QString());
}

// Friday (5) at 16:00 reads index 4 * 24 + 16 = 112, which is '3' in the default table.
std::int16_t cSettings::GetLogWarningDays(std::int16_t weekDay, std::int16_t hourOfDay) const {
    if (weekDay < 1 || weekDay > 7 || hourOfDay < 0 || hourOfDay > 23)
        return 0;
    return static_cast<std::int16_t>(digitValue(m_weekTable.at((weekDay - 1) * 24 + hourOfDay)));
}

bool cSettings::SetLogWarningDays(std::int16_t weekDay, std::int16_t hourOfDay,
                                  std::int16_t newValue) {
    if (weekDay < 1 || weekDay > 7 || hourOfDay < 0 || hourOfDay > 23)
        return false;
    // Clamped to one digit: 12 is stored as 9 and -1 as 0.
    const int digit = std::clamp<int>(newValue, 0, 9);
    m_weekTable[(weekDay - 1) * 24 + hourOfDay] = QChar(u'0' + digit);
    return true;
}

// The hour is not checked: an hour past 23 reads a later day, and past the table's end gives 0.
std::int16_t cSettings::GetLogWarningDaysForDate(std::int32_t logDate, std::int16_t logHour) const {
    // The day is taken as 1 for Monday through 7, the same order used by GetLogWarningDays. For
    // example, logHour 30 on a Monday gives position 30, which is Tuesday at 06:00.
    const int day = SDDateTime{logDate, 0.0f}.date().dayOfWeek();
    const int position = (day - 1) * 24 + logHour;
    if (position < 0 || position >= m_weekTable.size())
        return 0;
    return static_cast<std::int16_t>(digitValue(m_weekTable.at(position)));
}

QString cSettings::CartGroupRangeName(int index) const {
    // Ranges are numbered from 1, so 0 or 21 gives an empty name.
    return index >= 1 && index <= kNumberRanges ? m_rangeNames[index - 1] : QString();
}

void cSettings::SetCartGroupRangeName(int index, const QString& name) {
    if (index >= 1 && index <= kNumberRanges)
        m_rangeNames[index - 1] = name;
}

std::shared_ptr<cCartGroup> cSettings::CartGroup(int index) const {
    // Null outside 1 to 400, or before the first readCartGroups.
    return index >= 1 && index <= kNumberCartGroups ? m_cartGroups[index - 1] : nullptr;
}

// Profiles made before CartGroups.ini existed keep their groups in Settings.ini.
bool cSettings::readCartGroups() {
    // A CartGroups.ini that is missing or has length 0 sends the read to Settings.ini. The next
    // write then puts the groups into CartGroups.ini.
    const QString source =
        IFileUtility::FileLength(m_iniFileCG) > 0 ? m_iniFileCG : m_iniFileGeneral;
    IniFile ini(source);
    if (!ini.load()) {
        bwGeneral::WriteDebugLog(QStringLiteral("The cart groups could not be read from ") +
                                 source);
        return false;
    }
    for (int i = 1; i <= kNumberRanges; ++i)
        m_rangeNames[i - 1] = ini.readString(
            kCartGroupRanges, QStringLiteral("Name") + QString::number(i), defaultRangeName(i));
    // Each read makes 400 new objects, so shared pointers handed out earlier keep the old values.
    for (int g = 1; g <= kNumberCartGroups; ++g) {
        const QString section = cartGroupSection(g);
        auto group = std::make_shared<cCartGroup>();
        // Missing keys give an empty name and 0 for mute, selection mode and required length.
        group->SetGroupName(ini.readString(section, QStringLiteral("Name")));
        group->SetMute(ProfileIni::ClampToInt16(ini.readInt(section, QStringLiteral("Mute"), 0)));
        group->SetSelectionMode(ini.readInt(section, QStringLiteral("SelectionMode"), 0));
        group->SetRequiredLengthms(ini.readInt(section, QStringLiteral("RequiredLengthms"), 0));
        m_cartGroups[g - 1] = std::move(group);
    }
    return true;
}

void cSettings::writeCartGroups(IniFile& ini) const {
    // Saving clears the flag that CheckForCGUpdates looks for, so the groups just written are not
    // read back as a change.
    ini.writeString(kGeneral, kReloadNeeded, QStringLiteral("0"));
    for (int i = 1; i <= kNumberRanges; ++i)
        ProfileIni::WriteValue(ini, kCartGroupRanges, QStringLiteral("Name") + QString::number(i),
                               m_rangeNames[i - 1], defaultRangeName(i));
    for (int g = 1; g <= kNumberCartGroups; ++g) {
        const QString section = cartGroupSection(g);
        // The section is cleared first, so a value set back to its default leaves no key behind.
        // Absent keys read back as the defaults used in readCartGroups.
        ini.deleteSection(section);
        const cCartGroup* group = m_cartGroups[g - 1].get();
        if (!group->GroupName().isEmpty())
            ini.writeString(section, QStringLiteral("Name"), group->GroupName());
        if (group->Mute() != 0)
            ini.writeString(section, QStringLiteral("Mute"), QString::number(group->Mute()));
        if (group->SelectionMode() == 1)
            ini.writeString(section, QStringLiteral("SelectionMode"), QStringLiteral("1"));
        ProfileIni::WriteValue(ini, section, QStringLiteral("RequiredLengthms"),
                               QString::number(group->RequiredLengthms()), QStringLiteral("0"));
    }
}

bool cSettings::CheckForCGUpdates() {
    // No profile has been read yet, so there is no file to check.
    if (m_iniFileCG.isEmpty())
        return false;
    // A missing flag or a 0 means there is nothing to reload.
    if (PrivateProfile::readInt(kGeneral, kReloadNeeded, 0, m_iniFileCG) == 0)
        return false;
    bwGeneral::WriteDebugLog(QStringLiteral("Cart groups changed elsewhere: reading them again"));
    // When the read fails, the flag stays set, so the next call tries again.
    if (!readCartGroups())
        return false;
    // The flag is cleared only after a successful read, written straight into the file.
    PrivateProfile::writeString(kGeneral, kReloadNeeded, QStringLiteral("0"), m_iniFileCG);
    return true;
}
