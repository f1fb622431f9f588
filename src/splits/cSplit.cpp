// The split itself: creation and release, Split<n>.ini and the cart-group states.
#include "cSplit.h"

#include "AdvertLog_FN.h"
#include "CodePage.h"
#include "FileReplacement.h"
#include "IAudioSettings.h"
#include "IDateTimeUtility.h"
#include "IFileUtility.h"
#include "IPlayers.h"
#include "ISplitSettingsDialog.h"
#include "IniFile.h"
#include "ProfileIni.h"
#include "StartTrace.h"
#include "WriterLeftovers.h"
#include "bwGeneral.h"
#include "cSplits.h"

#include <QCursor>
#include <QGuiApplication>

#include <algorithm>
#include <limits>

namespace {

// Section names of Split<n>.ini and of the cart-group file.
const QString kGeneral = QStringLiteral("General");
const QString kLogFiles = QStringLiteral("LogFiles");
const QString kAudio = QStringLiteral("Audio");
const QString kQVT = QStringLiteral("QVT");
const QString kAudioSettings = QStringLiteral("AudioSettings");
// Used whenever an empty profile name is given.
const QString kDefaultProfile = QStringLiteral("Profile1");

// "CartGroup1" up to "CartGroup" followed by kNumberCartGroups.
QString cartGroupSection(int group) {
    return QStringLiteral("CartGroup") + QString::number(group);
}

// Clamps into the int16 range rather than wrapping: 40000 becomes 32767 and -40000 becomes -32768.
std::int16_t toInt16(int value) {
    return static_cast<std::int16_t>(std::clamp<int>(
        value, std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max()));
}

// Raises a value below the lower bound, then lowers one above the upper bound; with no upper
// bound (no audio settings yet) only the lower one applies.
std::int16_t limited(int value, int upper) {
    // Worked through: value 0 with upper 6 gives 1, value 9 with upper 6 gives 6, and value 9 with
    // upper 0 stays 9.
    if (upper > 0)
        value = std::min(value, upper);
    return toInt16(std::max(value, 1));
}

// The busy pointer while the cart groups are written.
class BusyCursor {
public:
    // The cursor is only set in a GUI application; under a plain QCoreApplication, or with no
    // application at all, nothing is set and the destructor restores nothing.
    BusyCursor() : m_shown(qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        if (m_shown)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    ~BusyCursor() {
        if (m_shown)
            QGuiApplication::restoreOverrideCursor();
    }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

private:
    bool m_shown;
};

} // namespace

// Each cart-group slot holds an empty state before ReadCartGroups fills it. Releasing the display
// hold emits StartShown with this split's number.
cSplit::cSplit(cSplits& owner) : m_owner(owner), m_currentBreak(ILogItems::Create()) {
    for (auto& group : m_cartGroups)
        group = std::make_shared<cCartGroupSplit>();
    connect(&m_startDisplayHold, &StartDisplayHold::Released, this,
            [this] { emit StartShown(m_splitNumber); });
}

// Writes the groups only once ReadCartGroups has set the file name and a source directory is
// configured.
cSplit::~cSplit() {
    if (!m_cartGroupFile.isEmpty() && !m_logSourceDirectory.isEmpty())
        WriteCartGroups();
}

// Each debug line is prefixed with the split number in parentheses.
void cSplit::debugLine(const QString& text) const {
    bwGeneral::WriteDebugLog(QStringLiteral("(%1) ").arg(m_splitNumber) + text,
                             bwGeneral::dbmNormal);
}

QString cSplit::profileFolder() const {
    return ProfileIni::ProfileFolder(m_profileName);
}

QString cSplit::splitIniFile() const {
    return profileFolder() + QStringLiteral("/Split%1.ini").arg(m_splitNumber);
}

QString cSplit::DefaultName(int splitNumber) {
    return QStringLiteral("Split ") + QString::number(splitNumber);
}

// Split 2 named "News" gives "Split 2 (News)"; a blank name, or one equal to "Split 2", gives just
// "Split 2".
QString cSplit::NumberedName() const {
    const QString numbered = DefaultName(m_splitNumber);
    const QString name = m_splitName.trimmed();
    return name.isEmpty() || name == numbered ? numbered
                                              : numbered + QStringLiteral(" (") + name + u')';
}

// The profile is stored even when the number is refused. The result says whether a source
// directory is configured, not whether the file could be read.
bool cSplit::ReadSettings(const QString& profileName, std::int16_t splitNumber) {
    m_profileName = profileName.isEmpty() ? kDefaultProfile : profileName;
    if (splitNumber <= 0)
        return false;
    m_splitNumber = splitNumber;
    const QString path = splitIniFile();
    // Starts a fresh record of the folders this read creates, so that TakeBackMadeFolders removes
    // only those.
    m_madeFolders.clear();
    makeFolder(IFileUtility::GetFolderPart(path));
    IniFile ini(path);
    ini.load(); // a missing file reads as defaults

    const int n = splitNumber;
    m_splitName = ini.readString(kGeneral, QStringLiteral("SplitName"), DefaultName(n));
    m_logTXChainCode = ini.readString(kGeneral, QStringLiteral("TXChainCode"));
    m_logSourceDirectory = ini.readString(kLogFiles, QStringLiteral("SourceDirectory"));
    m_logDestinationDirectory =
        ini.readString(kLogFiles, QStringLiteral("DestinationDirectory"),
                       profileFolder() + QStringLiteral("/Split %1 LogFiles").arg(n));
    // Leftovers are cleared only while no copy runs, because a running copy's files in the same
    // folder would be removed too.
    if (const QString destination = LocalLogDestinationFolder(); !destination.isEmpty()) {
        makeFolder(destination);
        // Copies of a log, and edited logs, that a stop left halfway; none is being written
        // while no copy runs.
        if (!m_logCopyInProgress) {
            bwGeneral::RemoveTempFiles(destination);
            WriterLeftovers::clearIn(destination);
        }
    }
    m_logFileExtension =
        ini.readString(kLogFiles, QStringLiteral("Extension"), QStringLiteral("log"));
    m_logFileRecExtension =
        ini.readString(kLogFiles, QStringLiteral("ReconcileExtension"), QStringLiteral("rec"));
    m_logFileDateFormat =
        ini.readString(kLogFiles, QStringLiteral("DateFormat"), QStringLiteral("yymmdd"));
    m_logFilePrefix = ini.readString(kLogFiles, QStringLiteral("Prefix"));
    m_logFileSuffix = ini.readString(kLogFiles, QStringLiteral("Suffix"));
    m_audioHDOffset = ini.readInt(kAudio, QStringLiteral("HDOffset"), 0);
    m_qvtServerName = ini.readString(kQVT, QStringLiteral("ServerName"));
    // A port outside the int16 range, such as 70000, is logged and replaced by 1 instead of being
    // clamped.
    const int controlPort = ini.readInt(kQVT, QStringLiteral("ControlPort"), 1);
    if (controlPort != toInt16(controlPort))
        debugLine(QStringLiteral("ControlPort %1 out of range, using 1").arg(controlPort));
    m_qvtControlPort = controlPort == toInt16(controlPort) ? toInt16(controlPort) : 1;

    const IAudioSettings* audioSettings = m_owner.Engine().AudioSettings;
    // Defaults are three players per split: log player 3n-2 and primary cart player 3n-1, so split
    // 1 gets 1 and 2, and split 2 gets 4 and 5. The secondary cart player is primary + 1 (see
    // IsPlayerAssigned). The primary is therefore capped one below the player count: with 6
    // players it is at most 5. Without audio settings only the lower bound of 1 applies.
    const int cartPlayers = audioSettings ? audioSettings->NumberCartPlayers() : 0;
    m_logPlayer =
        limited(ini.readInt(kAudioSettings, QStringLiteral("LogPlayer"), 3 * n - 2), cartPlayers);
    m_cartGroupPrimaryPlayer =
        limited(ini.readInt(kAudioSettings, QStringLiteral("CartGroupPrimaryPlayer"), 3 * n - 1),
                audioSettings ? std::max(cartPlayers - 1, 1) : 0);

    ReadCartGroups();
    // Taken before UpdateSettings(false), which only signals the change and reads no log.
    const bool configured = !m_logSourceDirectory.isEmpty();
    UpdateSettings(false);
    return configured;
}

// MakeFolder reports a folder only when it created one; folders that already existed are not
// recorded.
void cSplit::makeFolder(const QString& path) {
    std::optional<MadeFolder> made;
    StartTrace::MakeFolder(path, &made);
    if (made)
        m_madeFolders.push_back(std::move(*made));
}

void cSplit::TakeBackMadeFolders() {
    // Taken back newest first, so a folder made inside another goes before its parent. Each
    // TakeBack's text goes to the debug log.
    for (auto folder = m_madeFolders.crbegin(); folder != m_madeFolders.crend(); ++folder)
        debugLine(folder->TakeBack());
    m_madeFolders.clear();
}

bool cSplit::WriteSettings(const QString& profileName, std::int16_t splitNumber) {
    m_profileName = profileName.isEmpty() ? kDefaultProfile : profileName;
    if (splitNumber <= 0)
        return false;
    m_splitNumber = splitNumber;
    // The controller writes this file too: a value it saves meanwhile stays.
    return IniFile::change(splitIniFile(), IniFile::Format::PrivateProfile, [this](IniFile& ini) {
        // Every setting is written, including the players as clamped on reading, not as they stood
        // in the file.
        ini.writeString(kGeneral, QStringLiteral("SplitName"), m_splitName);
        ini.writeString(kGeneral, QStringLiteral("TXChainCode"), m_logTXChainCode);
        ini.writeString(kLogFiles, QStringLiteral("SourceDirectory"), m_logSourceDirectory);
        ini.writeString(kLogFiles, QStringLiteral("DestinationDirectory"),
                        m_logDestinationDirectory);
        ini.writeString(kLogFiles, QStringLiteral("Extension"), m_logFileExtension);
        ini.writeString(kLogFiles, QStringLiteral("ReconcileExtension"), m_logFileRecExtension);
        ini.writeString(kLogFiles, QStringLiteral("DateFormat"), m_logFileDateFormat);
        ini.writeString(kLogFiles, QStringLiteral("Prefix"), m_logFilePrefix);
        ini.writeString(kLogFiles, QStringLiteral("Suffix"), m_logFileSuffix);
        ini.writeString(kAudio, QStringLiteral("HDOffset"), QString::number(m_audioHDOffset));
        ini.writeString(kAudioSettings, QStringLiteral("LogPlayer"), QString::number(m_logPlayer));
        ini.writeString(kAudioSettings, QStringLiteral("CartGroupPrimaryPlayer"),
                        QString::number(m_cartGroupPrimaryPlayer));
        ini.writeString(kQVT, QStringLiteral("ServerName"), m_qvtServerName);
        ini.writeString(kQVT, QStringLiteral("ControlPort"), QString::number(m_qvtControlPort));
        return true;
    });
}

void cSplit::UpdateSettings(bool openLogFile) {
    if (openLogFile) {
        // Reads the log of today's day, not of the day of the break held.
        readDay(IDateTimeUtility::NowSD().Day);
        // A log that could not be read again keeps the break it held.
        if (m_currentBreak->Count() == 0) {
            // An empty break leaves no current position: index 0, with seconds -1 marking no break
            // time.
            m_currentBreakIndex = 0;
            m_currentBreakDate.Seconds = -1.0f;
        }
    }
    emit SettingsChanged();
}

// True while the network's log runs and this split holds items; reading its log again then would
// take them off air.
bool cSplit::KeepsPlayingBreak() const {
    return m_owner.LogRunning() && HasLogItems();
}

bool cSplit::HoldsBreaksOfOtherSettings() const {
    if (!HasLogItems())
        return false;
    // Breaks are stale when the HD offset or chain code differ from those they were read with, or
    // when the current break's day now maps to another local log file name.
    return m_breaksReadWith.HDOffset != m_audioHDOffset ||
           m_breaksReadWith.ChainCode != m_logTXChainCode ||
           (m_currentBreakDate.Day > 0 &&
            GetDestLogFileName(m_currentBreakDate.Day, false) != m_currentLogFileName);
}

void cSplit::TakeUpHeldSettings() {
    // Its own player may still be playing or copying: reading again would take that off air.
    if (KeepsPlayingBreak() || IsLogBusy() || !HoldsBreaksOfOtherSettings())
        return;
    debugLine(QStringLiteral("Reading the log again with the settings confirmed during the break"));
    // The resume point is taken before reading again, so the split takes up the break the network
    // stands at now.
    const std::optional<SDDateTime> resumeFrom = m_owner.ResumeFrom();
    UpdateSettings(true);
    resumeAfterChange(resumeFrom, true);
    emit UpdateDisplay(true);
}

bool cSplit::DisplaySettings() {
    ISplitSettingsDialog* dialog = m_owner.GetLinks().SplitSettingsDialog;
    if (!dialog || !dialog->DisplaySettings(*this))
        return false;
    // The network went on while the dialog was open: the split takes up where it stands now.
    // While a break plays the split keeps the breaks it read, and reads again once it ends.
    const std::optional<SDDateTime> resumeFrom = m_owner.ResumeFrom();
    // Saved before reading again. When a break keeps playing, UpdateSettings(false) only signals;
    // the new settings are held until TakeUpHeldSettings reads the log again.
    const bool written = WriteSettings(m_profileName, m_splitNumber);
    const bool keep = KeepsPlayingBreak();
    UpdateSettings(!keep);
    if (!keep)
        resumeAfterChange(resumeFrom, true);
    emit UpdateDisplay(true);
    return written;
}

bool cSplit::ReadCartGroups() {
    m_cartGroupFile = profileFolder() + QStringLiteral("/SplitCartGroups%1.ini").arg(m_splitNumber);
    // Older profiles kept the groups in Split<n>.ini.
    IniFile ini(IFileUtility::FileLength(m_cartGroupFile) > 0 ? m_cartGroupFile : splitIniFile());
    ini.load();
    for (int g = 1; g <= kNumberCartGroups; ++g) {
        const QString section = cartGroupSection(g);
        auto state = std::make_shared<cCartGroupSplit>();
        state->SetLastItemPlayed(
            toInt16(ini.readInt(section, QStringLiteral("LastItemPlayed"), 0)));
        QStringList carts;
        // Reads HDReference1, 2, … and stops at the first key whose value AdvertLog_FN::Value
        // gives 0 or less. With keys 1, 2 and 4 present, only two carts are read.
        for (int j = 1;; ++j) {
            const QString cart =
                ini.readString(section, QStringLiteral("HDReference") + QString::number(j));
            if (AdvertLog_FN::Value(cart) <= 0.0)
                break;
            carts.append(cart);
        }
        state->SetHDReferences(carts);
        // A fresh state per group also drops any random pick that a cue had made but no play had
        // used.
        m_cartGroups[g - 1] = std::move(state);
    }
    return true;
}

bool cSplit::WriteCartGroups() {
    IniFile ini(m_cartGroupFile);
    QString error;
    // The document starts from the file as it stands, so sections other than the cart groups are
    // kept.
    if (!cartGroupsDocument(ini, &error)) {
        debugLine(QStringLiteral("WriteCartGroups: ") + error);
        return false;
    }
    // The whole file is replaced at once, so a crash leaves either the old or the new groups;
    // groups that did not change leave it alone.
    if (!ini.saveIfChanged()) {
        debugLine(QStringLiteral("WriteCartGroups: cannot write ") + m_cartGroupFile);
        return false;
    }
    return true;
}

// The file goes into the caller's FileReplacement, so it takes its place together with the other
// files there or not at all; a save failure reports the replacement's error.
bool cSplit::WriteCartGroupsInto(FileReplacement& files, QString* error) const {
    IniFile ini(m_cartGroupFile);
    if (!cartGroupsDocument(ini, error))
        return false;
    if (ini.saveInto(files))
        return true;
    if (error)
        *error = files.errorString();
    return false;
}

// Every group's carts in a cart that the file's code page cannot hold stops it whole: a key
// left out would be a gap, and a reading stops at the first gap.
bool cSplit::cartGroupsDocument(IniFile& ini, QString* error) const {
    BusyCursor busy;
    const auto failed = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (!ini.load())
        return failed(QStringLiteral("Cannot read '%1'").arg(m_cartGroupFile));
    // ReloadNeeded is reset to 0 on every write.
    ini.writeString(kGeneral, QStringLiteral("ReloadNeeded"), QStringLiteral("0"));
    for (int g = 1; g <= kNumberCartGroups; ++g) {
        const QString section = cartGroupSection(g);
        const cCartGroupSplit& state = *m_cartGroups[g - 1];
        // Deleted first so that a shorter list leaves no HDReference keys beyond its end for the
        // next read to pick up.
        ini.deleteSection(section);
        // Position 0 leaves the key out, which reads back as the default 0.
        if (state.LastItemPlayed() > 0)
            ini.writeString(section, QStringLiteral("LastItemPlayed"),
                            QString::number(state.LastItemPlayed()));
        const QStringList& carts = state.HDReferences();
        for (int j = 1; j <= carts.size(); ++j) {
            // Stops at the first cart that cannot be written, naming the group, the split and why
            // the code page refused it.
            if (!ini.writeString(section, QStringLiteral("HDReference") + QString::number(j),
                                 carts[j - 1]))
                return failed(QStringLiteral("Cart group %1 of split %2: the cart %3")
                                  .arg(g)
                                  .arg(m_splitNumber)
                                  .arg(CodePage::Refusal(carts[j - 1])));
        }
    }
    return true;
}

// Groups are numbered 1 to kNumberCartGroups; any other number gives null.
std::shared_ptr<cCartGroupSplit> cSplit::GetCartGroupSplit(int groupNumber) const {
    return groupNumber >= 1 && groupNumber <= kNumberCartGroups ? m_cartGroups[groupNumber - 1]
                                                                : nullptr;
}

bool cSplit::IsPlayerAssigned(int player) const {
    // A split holds three players: its log player, its primary cart player and the secondary at
    // primary + 1.
    return player == m_logPlayer || player == m_cartGroupPrimaryPlayer ||
           player == m_cartGroupPrimaryPlayer + 1;
}

// Called on the split that may already hold the players, with another split's proposal. It checks
// log, cart group and secondary in that order and names only the first clash, with this split as
// the holder.
QString cSplit::PlayerClash(int splitNumber, int logPlayer, int cartGroupPlayer) const {
    QString player;
    if (IsPlayerAssigned(logPlayer))
        player = QStringLiteral("Log Player");
    else if (IsPlayerAssigned(cartGroupPlayer))
        player = QStringLiteral("Cart Group player");
    else if (IsPlayerAssigned(cartGroupPlayer + 1))
        player = QStringLiteral("Secondary Cart Group player");
    else
        return QString();
    return QStringLiteral("The %1 for Split %2 is already in use by Split %3")
        .arg(player)
        .arg(splitNumber)
        .arg(SplitNumber());
}

std::int32_t cSplit::LogStatus() const {
    // Status of this split's log player; 0 when there is no players object or no such player.
    const IPlayers* players = m_owner.Engine().Players;
    const IPlayer* player = players ? players->Player(m_logPlayer) : nullptr;
    return player ? player->Status() : 0;
}
