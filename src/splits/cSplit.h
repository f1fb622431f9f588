#pragma once

#include "ErrorLogBacklog.h"
#include "FileStamp.h"
#include "ILogItems.h"
#include "IPlayLogEntry.h"
#include "MadeFolder.h"
#include "SDDateTime.h"
#include "StartDisplayHold.h"
#include "cBreakList.h"
#include "cCartGroupSplit.h"

#include <QObject>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class FileReplacement;
class IItemList;
class IPlayer;
class IniFile;
class LogBreakReader;
class LogTextLines;
class QDate;
class QDateTime;
class QFile;
class QIODevice;
struct LogSourceCopy;
class cSplits;

// One regional variant of the station's advert log: its settings (Split<n>.ini), its cart-group
// states (SplitCartGroups<n>.ini), its log files (a local copy of each day's source log, the
// reconcile file and the error log) and one day of breaks read from the local copy.
//
// The members are implemented by area: settings and cart groups in cSplit.cpp, log files in
// cSplit_LogFiles.cpp, the day's breaks and the file readers in cSplit_Breaks.cpp.
class cSplit : public QObject {
    Q_OBJECT
public:
    static constexpr int kNumberCartGroups = 400;

    explicit cSplit(cSplits& owner);
    ~cSplit() override;

    // Settings kept in Split<n>.ini
    const QString& SplitName() const { return m_splitName; }
    // The name a split has until it is given one: "Split n".
    static QString DefaultName(int splitNumber);
    // How messages name the split: "Split n", with its name in brackets when it has one of its
    // own.
    QString NumberedName() const;
    void SetSplitName(const QString& name) { m_splitName = name; }
    // Empty: the split is not configured.
    const QString& LogSourceDirectory() const { return m_logSourceDirectory; }
    void SetLogSourceDirectory(const QString& folder) { m_logSourceDirectory = folder; }
    const QString& LogDestinationDirectory() const { return m_logDestinationDirectory; }
    void SetLogDestinationDirectory(const QString& folder) { m_logDestinationDirectory = folder; }
    // The two folders as this computer reaches them (a Windows path mapped under the data root);
    // empty while the setting is. Every use of a folder goes through these.
    QString LocalLogSourceFolder() const;
    QString LocalLogDestinationFolder() const;
    const QString& LogFileExtension() const { return m_logFileExtension; }
    void SetLogFileExtension(const QString& extension) { m_logFileExtension = extension; }
    const QString& LogFileDateFormat() const { return m_logFileDateFormat; }
    void SetLogFileDateFormat(const QString& format) { m_logFileDateFormat = format; }
    const QString& LogFileSuffix() const { return m_logFileSuffix; }
    void SetLogFileSuffix(const QString& suffix) { m_logFileSuffix = suffix; }
    const QString& LogFilePrefix() const { return m_logFilePrefix; }
    void SetLogFilePrefix(const QString& prefix) { m_logFilePrefix = prefix; }
    const QString& LogFileRecExtension() const { return m_logFileRecExtension; }
    void SetLogFileRecExtension(const QString& extension) { m_logFileRecExtension = extension; }
    // Empty: every line of the log belongs to the split.
    const QString& LogTXChainCode() const { return m_logTXChainCode; }
    void SetLogTXChainCode(const QString& chainCode) { m_logTXChainCode = chainCode; }
    // Added to numeric carts read from the log; may be negative.
    std::int32_t AudioHDOffset() const { return m_audioHDOffset; }
    void SetAudioHDOffset(std::int32_t offset) { m_audioHDOffset = offset; }
    const QString& QVTServerName() const { return m_qvtServerName; }
    void SetQVTServerName(const QString& name) { m_qvtServerName = name; }
    std::int16_t QVTControlPort() const { return m_qvtControlPort; }
    void SetQVTControlPort(std::int16_t port) { m_qvtControlPort = port; }
    std::int16_t LogPlayer() const { return m_logPlayer; }
    void SetLogPlayer(std::int16_t player) { m_logPlayer = player; }
    // The second cart-group player is the one after it.
    std::int16_t CartGroupPrimaryPlayer() const { return m_cartGroupPrimaryPlayer; }
    void SetCartGroupPrimaryPlayer(std::int16_t player) { m_cartGroupPrimaryPlayer = player; }

    // Play-out state shared with the collection
    const QString& CurrentLogFileName() const { return m_currentLogFileName; }
    void SetCurrentLogFileName(const QString& fileName) { m_currentLogFileName = fileName; }
    std::int16_t CurrentAdvert() const { return m_currentAdvert; }
    void SetCurrentAdvert(std::int16_t advert) { m_currentAdvert = advert; }
    bool CorrectBreak() const { return m_correctBreak; }
    void SetCorrectBreak(bool value) { m_correctBreak = value; }
    bool NearEnd() const { return m_nearEnd; }
    void SetNearEnd(bool value) { m_nearEnd = value; }
    bool ReachedExtro() const { return m_reachedExtro; }
    void SetReachedExtro(bool value) { m_reachedExtro = value; }
    bool AudioCompleted() const { return m_audioCompleted; }
    void SetAudioCompleted(bool value) { m_audioCompleted = value; }
    // True while a log copy runs; the log check, the main tick and break saves hold back.
    bool LogCopyInProgress() const { return m_logCopyInProgress; }
    void SetLogCopyInProgress(bool value) { m_logCopyInProgress = value; }
    bool SetBreakInProgress() const { return m_setBreakInProgress; }
    void SetSetBreakInProgress(bool value) { m_setBreakInProgress = value; }

    // Split<n>.ini
    bool ReadSettings(const QString& profileName, std::int16_t splitNumber);
    bool WriteSettings(const QString& profileName, std::int16_t splitNumber);
    // With openLogFile, today's log is read and none of its breaks is current until the caller
    // cues the one it wants, which loads it: at a large catalogue that cue waits for the item
    // store, and a break named meanwhile would be one whose items nobody holds.
    void UpdateSettings(bool openLogFile);
    // While a break plays, a split that holds a log keeps its day and break through a change of
    // settings: opening the log again or cueing would take the break off air.
    bool KeepsPlayingBreak() const;
    // True when the breaks held were read with another cart offset, transmitter code or log
    // file than the settings name now: settings changed while a break played.
    bool HoldsBreaksOfOtherSettings() const;
    // Once the break has ended, a split that kept its breaks through a change of settings reads
    // its log again with them and takes up the network's break where it stands.
    void TakeUpHeldSettings();
    bool DisplaySettings();
    // A split whose load was refused (its settings cancelled) leaves nothing its last
    // ReadSettings made: the folders it made, newest first, while each is still the folder made
    // and holds nothing. The debug log says what went and what stayed.
    void TakeBackMadeFolders();
    std::int16_t SplitNumber() const { return m_splitNumber; }

    // SplitCartGroups<n>.ini and the 400 cart-group states
    // False when the file could not be read or written, or a cart cannot be stored in it;
    // nothing is then changed on disk.
    bool WriteCartGroups();
    // The same as one of several files replaced together: written beside the file now, put in
    // place by the caller's commit(); why it could not be goes to error when given.
    bool WriteCartGroupsInto(FileReplacement& files, QString* error = nullptr) const;
    // SplitCartGroups<n>.ini, once the split has read its cart groups.
    const QString& CartGroupFile() const { return m_cartGroupFile; }
    // The live state of group 1 to 400; nothing for any other number.
    std::shared_ptr<cCartGroupSplit> GetCartGroupSplit(int groupNumber) const;
    // The player is this split's log player or one of its two cart-group players.
    bool IsPlayerAssigned(int player) const;
    // Which of the players that split splitNumber would take (its log player and its first
    // cart-group player, the second following it) this split uses already, as the user is told:
    // "The Log Player for Split 2 is already in use by Split 1"; empty when none.
    QString PlayerClash(int splitNumber, int logPlayer, int cartGroupPlayer) const;

    // Log file names, the update check and the copy
    // The name of a day's log from the parts the settings give.
    static QString LogFileNameOf(const QString& prefix, const QString& dateFormat,
                                 const QString& suffix, const QString& extension,
                                 const QDate& date);
    QString GetLogFileName(std::int32_t logDate, bool reconciliation) const;
    QString GetSourceLogFileName(std::int32_t logDate, bool reconciliation) const;
    QString GetDestLogFileName(std::int32_t logDate, bool reconciliation) const;
    // The as-run file of the day: beside the local copy or beside the source log, as the
    // profile settings keep it.
    QString GetReconcileFileName(std::int32_t logDate) const;
    bool CheckForUpdatedLogFile(bool importAndRead, bool updateDisplay);

    // Reconcile file and error log
    bool AppendToReconcile(const PlayLogEntryPtr& playLog);
    // Lines the disk refused wait in memory and go in first once it takes them again.
    void WriteToErrorLog(const QString& errorDesc);
    qsizetype WaitingErrorLogLines() const { return m_errorLogBacklog.Waiting(); }

    // The day's breaks
    // Makes that day the loaded day, its first break current and held whole.
    bool OpenLogFileByDate(std::int32_t logDate);
    bool HasLogItems() const;
    std::int16_t GetBreakIndexByTime(float breakTime) const;
    // Both write the found break's time back.
    std::int16_t GetFirstBreakIndexByTime(float& earliestTime) const;
    std::int16_t GetLastBreakIndexByTime(float& latestTime) const;
    void AddBreak(const LogItemsPtr& logItems);
    // readHDItems 0 attaches no audio items, -1 looks every one up again, any other value only
    // missing ones and those older than 5 seconds. The original is the stored break itself.
    LogItemsPtr GetBreak(std::int16_t index, std::int32_t readHDItems, bool returnOriginalItems);
    float GetBreakTime(std::int16_t index) const;
    float GetBreakLength(float breakTime);
    // The key a break is stored under, "HH:MM:SS-NNN-001"; empty outside 1 to the count.
    QString GetBreakKey(std::int16_t index) const { return m_breaks.Key(index); }

    // Reading breaks straight from a log file. File positions count from 1.
    qint64 GetFirstBreakFromFileNo(QIODevice& logFile, float& adBreakTime) const;
    LogItemsPtr GetFirstBreakFromFile(std::int32_t breakDate, float& breakTime);
    // returnEndFilePos receives where the next break begins; it stays 0 when the read failed.
    LogItemsPtr ReadBreakFromFile(std::int32_t breakDate, QIODevice& file, qint64 filePos,
                                  qint64& returnEndFilePos, bool readHDItem) const;
    LogItemPtr GetLogItemFromLogLine(const QString& line, bool readHDItem) const;
    float GetBreakLengthFromFile(const SDDateTime& sdBreakDate) const;
    LogItemsPtr GetBreakFromFile(const SDDateTime& sdBreakDate) const;

    const LogItemsPtr& CurrentBreak() const { return m_currentBreak; }
    SDDateTime GetCurrentBreakDate() const { return m_currentBreakDate; }
    std::int16_t GetCurrentBreakIndex() const { return m_currentBreakIndex; }

    // The log player's status; 0 while the engine has no players.
    std::int32_t LogStatus() const;

    // Break play-out in the log player
    // Makes the break at that date and time current (with exactTime false: the first at or
    // after it), opening its day first when needed.
    bool BreakCueSD(const SDDateTime& sdBreakDate, bool exactTime, bool forceSet,
                    bool updateDisplay);
    // Whether BreakCueSD would find the break: in the day's breaks when that day is read, else
    // in the day's log file. Nothing is read into the split, and no audio item is looked up.
    bool WouldFindBreak(const SDDateTime& sdBreakDate, bool exactTime) const;
    // Loads the current break afresh: its audio items looked up again, the play-out flags clear.
    void BreakLoadCurrent(bool updateDisplay);
    // Puts the current break's audio into the log player, time-stretched when asked, and cues it.
    bool BreakCueCurrentIntoPlayer();
    void BreakClear(bool ejectCurrentAudio, bool updateDisplay);
    bool BreakPlay(bool updateDisplay);
    // A break just started is not shown yet: the windows wait for the engine to report it heard
    // (StartShown).
    bool DisplayHeldForStart() const { return m_startDisplayHold.Held(); }
    void BreakReCueCurrent(bool updateDisplay);
    void BreakDump(bool updateDisplay);
    // The split's first break at or after the network's break becomes current (the break itself
    // when the split holds it); without one no break is, so that the split never keeps one that
    // the network has left behind. True when a break is current.
    bool FollowNetworkBreak(const SDDateTime& networkBreak, bool forceSet, bool updateDisplay);
    // No break is current: the player is emptied, and the split takes part in no break of the
    // network until one is cued.
    void HoldNoBreak(bool updateDisplay);
    // The log player or a cart-group player of this split really plays.
    bool IsAudioRunning() const;
    // As IsAudioRunning, counting only audio that mutes the source line.
    bool IsMutableAudioRunning() const;
    // The player ratio that makes audio of currentLength last requiredLength: the required
    // length moved by adjustMS above 30 seconds, the ratio kept within maxPercentage of 1.
    static float BreakStretchRatio(float requiredLength, float currentLength, std::int32_t adjustMS,
                                   std::int16_t maxPercentage);

    // This split's current items for its QVT link: its playing advert or cart group first
    // (as the link settings ask), then the items received from outside. A new list.
    LogItemsPtr GetCurrentQVTItems() const;

    // Rewrites the local copy with the items as the split's break at that time (replacing the
    // split's lines of that time, or placed in time order among them). False, with the log
    // unchanged, while the log player plays, a copy runs, no day is loaded or a write fails.
    // Several splits are saved as one through cBreakSave.
    bool SaveBreakIntoLog(float breakTime, const LogItemsPtr& breakItems);
    // The split can take an edited break now: a day is loaded from a log and nothing holds it.
    bool CanSaveBreak(float breakTime, const LogItemsPtr& breakItems) const;
    // Why the split's log cannot take the cart chosen, in words ("with a cart offset of -100,
    // the log of Split 1 would hold it as 100000050, and ..."); empty when a line of it holds a
    // number the log can hold that reads back through the offset as the very cart.
    QString LogCartRefusal(const QString& cart) const;
    // The first of the items whose cart the split's log cannot hold, in words; empty when none.
    QString BreakCartRefusal(const LogItemsPtr& breakItems) const;
    // The text of the local copy as read from the file given (the copy itself, or what an
    // earlier split of the same save made of it) with the break at that time replaced by the
    // items; nothing, with the reason in error, when it cannot be read.
    std::optional<QByteArray> LogWithBreak(const QString& log, float breakTime,
                                           const LogItemsPtr& breakItems, QString& error) const;
    // The network's break as it stands, where the split takes up again once its breaks change
    // (cSplits::ResumeFrom).
    std::optional<SDDateTime> ResumeFrom() const;
    // Once an edited log has taken its place: the day read again and the split's first break at
    // or after the network's break as it stood before the save cued again.
    void ReloadEditedLog(const std::optional<SDDateTime>& resumeFrom);
    // The log player plays (or pauses) or a log copy runs: the log cannot be rewritten now.
    bool IsLogBusy() const;

    // What the split's log player reports (the players collection's PlayerEvent); the
    // collection hands each split only its own log player's events.
    void HandleLogPlayerEvent(int eventReference, float sValue1);

    // Cart groups in this split's two cart-group players (slot 1 is CartGroupPrimaryPlayer,
    // slot 2 the player after it). Slot results are 1 or 2, 0 for none.
    std::int16_t IsCartGroupCued(int groupNumber) const;
    std::int16_t GetAvailableCartGroupPlayer() const;
    // The slot really playing the group (0: any group).
    std::int16_t IsCartGroupActiveInPlayer(int groupNo) const;
    // The group the slot plays (or merely holds), -1 for something that is no group, 0 idle.
    std::int16_t IsCartGroupPlayerActive(int slot) const;
    std::int16_t IsCartGroupPlayerInUse(int slot) const;
    // Cue or play the group's next cart in the slot given, or (slot 0) where it is cued or in
    // the first free slot; the slot used, 0 when nothing happened.
    std::int16_t CartGroupPlay(int groupNumber, int slot);
    std::int16_t CartGroupCue(int groupNumber, int slot);
    bool CartGroupDump(int groupNumber);
    bool CartGroupDumpAll();
    bool CartGroupDumpAllCued();
    // Seconds of the cart the group would cue next, unstretched; 0 when none.
    float GetCartGroupLength(int groupNumber);
    // Per-slot state of the group run that the collection started; slots outside 1..2 read 0.
    std::int16_t CGActive(int slot) const;
    void SetCGActive(int slot, std::int16_t group);
    bool CGNearEnd(int slot) const;
    void SetCGNearEnd(int slot, bool value);
    bool CGReachedExtro(int slot) const;
    void SetCGReachedExtro(int slot, bool value);
    bool CGAudioCompleted(int slot) const;
    void SetCGAudioCompleted(int slot, bool value);
    std::int32_t CGStatus(int slot) const;
    // The slot takes part in no run: no group, no progress.
    void ClearCGRun(int slot);
    // True while this split unloads the slot; reports about it are then ignored.
    bool CGDumped(int slot) const;
    // Re-reads the cart groups when another program set [General] ReloadNeeded.
    bool CheckForCGUpdates();
    // What one of the split's cart-group players reports.
    void HandleCartGroupPlayerEvent(int slot, int eventReference);

signals:
    void CurrentBreakChanged();
    void CurrentBreakItemChanged();
    void UpdateDisplay(bool jumpToCurrentBreak);
    // The windows may show the break's start now: the engine reported it heard, or it never did.
    void StartShown(std::int16_t splitNumber);
    void ImportingLogFileStart();
    void ImportingLogFileProgress(int progress);
    void ImportingLogFileFinish();
    void SettingsChanged();
    // The progress of a break that the network plays, as the log player reaches each point.
    void BreakNearEnd(std::int16_t splitNumber, float secondsRemaining);
    void BreakReachedExtro(std::int16_t splitNumber);
    void BreakAudioCompleted(std::int16_t splitNumber);

private:
    enum class ReadResult { Read, NoFile, Failed };

    QString profileFolder() const;
    QString splitIniFile() const;
    void makeFolder(const QString& path);
    bool ReadCartGroups();
    void debugLine(const QString& text) const;
    bool cartGroupsDocument(IniFile& ini, QString* error) const;
    QString errorLogFileName() const;
    // record: the line holds an as-run record.
    void writeToErrorLog(const QString& errorDesc, bool record);
    // Writes the error log's waiting lines and tells the collection how many still wait.
    void writeWaitingErrorLogLines();

    bool CopyNewLogFile(const QString& sourceFileName, const QString& destFileName);
    // Once the split's breaks changed (a re-read, a save, new settings) it takes up the network
    // again from its break as it stood before the change (the clock, when it had none): its
    // items are loaded when the item store answers, and no break is named meanwhile.
    void resumeAfterChange(const std::optional<SDDateTime>& from, bool updateDisplay);
    // The breaks are read from the lines as they are converted, when a reader is given.
    bool copySource(QFile& source, QFile& destination, const FileStamp& sourceFile,
                    LogSourceCopy& made, LogBreakReader* reader);
    bool convertLines(QFile& source, QIODevice& destination, LogSourceCopy& made,
                      LogBreakReader* reader);
    // The rest of the source from a labelled section's first line on.
    // Progress is raised when it differs from the last percentage raised.
    bool ImportLabelledLogFile(QIODevice& sourceFile, QIODevice& destFile, qint64 length,
                               int lastProgress = -1);
    static bool isLabelledSectionStart(QStringView line);
    QString readLogFolder(const QString& folder) const;

    // One line of a log file; false when the device failed instead of giving a line.
    static bool readNextLine(QIODevice& file, QString& line);
    // Reads the day's log in place of the loaded day; its first break becomes current, named but
    // not yet held. For callers that cue a break of the day at once.
    bool readDay(std::int32_t logDate);
    // The breaks were replaced: their first is current (or none is), and nothing held of the
    // break before stays under the new date.
    void currentBreakToFirst();
    bool LoadLogFile();
    ReadResult ReadLogFile(const QString& fileName, cBreakList& breaks);
    // The breaks of a whole log, as ReadBreakFromFile reads them one after the other.
    // False when the device failed.
    bool readBreaks(LogTextLines& lines, std::int32_t breakDate, cBreakList& breaks) const;
    // The time of one line and, when it is one of this split's adverts, its item.
    LogItemPtr readLogLine(QStringView line, const QString& ownCode, bool readHDItem,
                           float& time) const;
    LogItemPtr itemFromCurrentLine(QStringView current, bool readHDItem) const;
    QString ownChainCode() const;
    bool isOwnLine(const QString& line) const;
    // The cart as a line of the split's log holds it: an item read from the log goes back as
    // its line held it, whatever offset the split reads with since; another cart is written as
    // logLineCartOf says.
    QString logLineCart(const ILogItem& item) const;
    // A cart chosen: a number less the cart offset.
    QString logLineCartOf(const QString& cart) const;
    // The cart that a line holding this cart field reads back as, through the offset.
    QString readBackCart(const QString& written) const;
    void attachAudioItem(ILogItem& item) const;
    QString existingLogOfDay(std::int32_t day) const;

    bool BreakCueIndex(std::int16_t index, bool forceSet, bool updateDisplay);
    IPlayer* player(int number) const;
    // "(<split>) Exit: <why>", the trace line of an early way out.
    QString exitLine(const QString& why) const;
    IPlayer* logPlayer() const { return player(m_logPlayer); }
    float requiredBreakLength(IItemList& list) const;
    void setLogPlayerStretch(IPlayer& player, float requiredLength) const;
    bool isCartGroupSlotPlaying(int slot, bool mutingOnly) const;
    void listItemFinished(int itemNumber);
    void reconcileIfDue(const PlayLogEntryPtr& entry, bool cartGroupPlay = false);
    IPlayer* cartGroupPlayer(int slot) const;
    enum class GroupStart { Cue, Play };
    std::int16_t startCartGroup(int groupNumber, int slot, GroupStart how);
    HDItemPtr nextCartGroupItem(int groupNumber, std::int16_t position, bool& stretched,
                                float& ratio) const;
    void dumpCartGroupSlot(int slot);
    struct CartGroupSlot {
        std::int16_t Active = 0;
        bool NearEnd = false;
        bool ReachedExtro = false;
        bool AudioCompleted = false;
        bool Dumped = false;
        PlayLogEntryPtr Reconciled;
    };
    CartGroupSlot* cgSlot(int slot);
    const CartGroupSlot* cgSlot(int slot) const;

    cSplits& m_owner;

    QString m_splitName;
    QString m_logSourceDirectory;
    QString m_logDestinationDirectory;
    QString m_logFileExtension;
    QString m_logFileDateFormat;
    QString m_logFileSuffix;
    QString m_logFilePrefix;
    QString m_logFileRecExtension;
    QString m_logTXChainCode;
    std::int32_t m_audioHDOffset = 0;
    QString m_qvtServerName;
    std::int16_t m_qvtControlPort = 1;
    std::int16_t m_logPlayer = 0;
    std::int16_t m_cartGroupPrimaryPlayer = 0;

    QString m_currentLogFileName;
    std::int16_t m_currentAdvert = 0;
    bool m_correctBreak = false;
    bool m_nearEnd = false;
    bool m_reachedExtro = false;
    bool m_audioCompleted = false;
    bool m_logCopyInProgress = false;
    ErrorLogBacklog m_errorLogBacklog;
    bool m_setBreakInProgress = false;

    QString m_profileName;
    std::int16_t m_splitNumber = 0;
    std::vector<MadeFolder> m_madeFolders; // by the last ReadSettings
    QString m_cartGroupFile;
    std::array<std::shared_ptr<cCartGroupSplit>, kNumberCartGroups> m_cartGroups;

    std::array<CartGroupSlot, 2> m_cgSlots{};

    // The breaks of a local copy read as it was written, for the read that follows while the
    // copy is still that very file and the split reads its lines as it did.
    struct KeptBreaks {
        QString Path;
        FileStamp File;
        std::int32_t BreakDate = 0;
        QString ChainCode;
        std::int32_t HDOffset = 0;
        cBreakList Breaks;
    };
    std::optional<KeptBreaks> m_keptBreaks;
    cBreakList m_breaks;
    // The settings the breaks held were read with.
    struct BreaksReadWith {
        std::int32_t HDOffset = 0;
        QString ChainCode;
    };
    BreaksReadWith m_breaksReadWith;
    SDDateTime m_currentBreakDate{0, 0.0f};
    std::int16_t m_currentBreakIndex = 0;
    LogItemsPtr m_currentBreak;
    StartDisplayHold m_startDisplayHold;
};
