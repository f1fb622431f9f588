#pragma once

#include "IHDItem.h"
#include "ILogItems.h"
#include "LogSourceCopy.h"
#include "SDDateTime.h"
#include "cWhenCartsAnswer.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class BreakLengthsRange;
class cDebugTrace;
class IAudioSettings;
class ICartGroupPanels;
class IHardwareOutputs;
class INetworkMaster;
class IPlayers;
class IPlayoutAudio;
class IPlayoutGeneral;
class ISplitDisplay;
class ISplitSettingsDialog;
class cSettings;
class cSplit;

// The splits of the loaded profile (one to four) and the profile settings. The only way from
// the rest of the program to the splits; created once at start-up.
class cSplits : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxSplits = 4;

    // What the splits use of the audio engine and the play-out system's item store. The
    // program hands them over once the engine runs; until then the splits see no players.
    struct AudioEngine {
        IPlayers* Players = nullptr;
        IAudioSettings* AudioSettings = nullptr;
        IPlayoutAudio* PlayoutAudio = nullptr;
    };

    cSplits();
    ~cSplits() override;

    bool LogRunning() const { return m_logRunning; }
    void SetLogRunning(bool running) { m_logRunning = running; }

    // Creates and configures the profile's splits, refusing two splits that share a player.
    // False when the user cancels a split settings dialog.
    bool LoadProfile(const QString& profileName);
    // Why the last LoadProfile returned false, in words for the user; empty after a load that
    // went through.
    const QString& LoadRefusal() const { return m_loadRefusal; }
    cSettings& Settings() const { return *m_settings; }
    std::int16_t NumberSplits() const { return m_numberSplits; }
    // Split 1 to NumberSplits; nothing for any other index.
    cSplit* Split(int index) const;
    // Why the cart may not play on the player, in words: the player is a split's, whose as-run
    // record names what its players play, and no record could name the cart. Empty when it may.
    QString PlayRecordRefusal(int player, const QString& cart) const;

    void CheckForFutureLogFiles();
    // The lowest log-player status over the splits; 18 with no splits.
    std::int32_t LogStatus() const;
    bool LogCopyInProgress() const;

    // The earliest break time at or after the time over all splits, or over those whose loaded
    // day is onDay (the mirror: the latest at or before it); -1 when none.
    float GetFirstBreakTimeByTime(float earliestTime,
                                  std::optional<std::int32_t> onDay = std::nullopt) const;
    float GetLastBreakTimeByTime(float latestTime,
                                 std::optional<std::int32_t> onDay = std::nullopt) const;
    // The network's current break: the earliest current break of the splits that hold a day's
    // breaks and have one of them current; Day 0 and Seconds -1 when none has one.
    SDDateTime GetCurrentBreakDate() const;
    // Whether a split holds that day's log read, whether or not one of its breaks is current.
    bool HoldsLogOfDay(std::int32_t day) const;
    // Where a split whose breaks changed (a re-read, a save, new settings) takes up the network
    // again: the network's current break, as it stood when the check of the logs that runs
    // began; nothing when the network has none.
    std::optional<SDDateTime> ResumeFrom() const;
    // Without a break of the network, the clock's place in that day: the start of a later day.
    static SDDateTime ClockBreak(std::int32_t day);

    const AudioEngine& Engine() const { return m_engine; }
    void SetEngine(const AudioEngine& engine) {
        m_engine = engine;
        listenToPlayers();
    }

    // Work that asks the item store about single carts, run once the store answers such
    // questions at once, in turn with the commands held until then (see heldUntilCartsAnswer):
    // at a large catalogue the store's first read goes on for a while after the start.
    void WhenCartsAnswer(std::function<void()> work);
    // As WhenCartsAnswer, but while the work that waited runs, in a turn of its own behind it.
    void WhenCartsAnswerInATurnOfItsOwn(std::function<void()> work);
    // Whether work given now would wait for the store.
    bool CartsWait() const;
    // What still waits for the store is dropped, and nothing waits from now on: the program is
    // letting the splits go.
    void DropWorkWaitingForCarts() { m_whenCartsAnswer.Drop(); }

    // Where the collection's lines and output changes go: the network master window, the
    // hardware lines and the play-out system (the communication log's folder); and the split
    // windows by split number (SplitDisplays[0] is split 1's) and the split settings dialog.
    // Each may be absent: nothing then goes there, a split without a window is passed over and
    // a settings request without a dialog counts as cancelled. Set by the program's composition
    // root only.
    struct Links {
        INetworkMaster* NetworkMaster = nullptr;
        IHardwareOutputs* Hardware = nullptr;
        IPlayoutGeneral* PlayoutGeneral = nullptr;
        std::array<ISplitDisplay*, kMaxSplits> SplitDisplays{};
        ISplitSettingsDialog* SplitSettingsDialog = nullptr;
        // The main window's cart-group panels, which show a group's play.
        ICartGroupPanels* CartGroupPanels = nullptr;
    };
    const Links& GetLinks() const { return m_links; }
    void SetLinks(const Links& links) { m_links = links; }
    // The window of split 1 to 4; nothing for any other number or a split without a window.
    ISplitDisplay* SplitDisplay(int splitNumber) const;

    // Break transport on all splits. commReference names the connection a command came from.
    // A command that waits for the item store (heldUntilCartsAnswer) answers true; a cue by
    // date answers whether it will find the break.
    bool BreakCueInPlayers(bool notifyNetwork, std::int32_t commReference);
    // True when a split started the break.
    bool BreakPlay(bool notifyNetwork, std::int32_t commReference);
    bool BreakReCueCurrent(bool notifyNetwork, std::int32_t commReference);
    bool BreakDump(bool notifyNetwork, bool cueNextBreak, std::int32_t commReference);
    bool BreakCueNext(bool notifyNetwork);
    bool BreakCuePrevious(bool notifyNetwork, std::int32_t commReference);
    bool KillAllOutput(bool notifyNetwork, std::int32_t commReference);
    // True when queued, or when at least one split cued the break.
    bool BreakCueSD(const SDDateTime& sdBreak, bool exactTime, bool forceSet, bool notifyNetwork,
                    bool updateDisplay, std::int32_t commReference, bool queueIfLogRunning);
    bool OpenLogFileByDate(std::int32_t logDate);
    // The day's first break becomes current on every split and is held whole, as after the last
    // break of the day before; the windows show it. False when no split has a break that day.
    bool BreakCueFirstOfDay(std::int32_t day, bool notifyNetwork);
    // True when the check ran: no log player plays and no split copies a log.
    bool CheckForUpdatedLogFile(bool importAndRead);
    SDDateTime GetLastLogFileCheckSD() const { return m_lastLogFileCheck; }
    // A source log already converted during the check that runs, when the file is still the one
    // converted; nothing outside a check.
    const LogSourceCopy* SharedLogSource(const QString& path, const FileStamp& source) const;
    void ShareLogSource(const LogSourceCopy& copy);

    // Break progress, reported up to the network master once every playing split got there.
    bool NotifyMasterBreaksChanged(std::int16_t splitNumber);
    void NotifyBreakNearEnd(std::int16_t splitNumber, float secondsRemaining);
    void NotifyBreakReachedExtro(std::int16_t splitNumber);
    void CheckAllBreaksReachedExtro();
    void NotifyBreakAudioCompleted(std::int16_t splitNumber);
    // Any split holds the break that the network plays.
    bool CorrectBreak() const;
    // Every split has that flag (taking part or not); true with no splits.
    bool NearEnd() const;
    bool ReachedExtro() const;
    bool AudioCompleted() const;

    // Cart groups on all splits, always in the same slot (1 or 2) of every split. The
    // transport members return false before a profile is loaded and for a group outside 1..400.
    // Play is true when the group started in at least one split. A command that waits for
    // the item store (heldUntilCartsAnswer) answers what it can tell already: a play whether a
    // split holds carts for the group, a cue or dump whether the group exists.
    bool CartGroupPlay(int groupNo, bool notifyNetwork, std::int32_t commReference);
    bool CartGroupCue(int groupNo, bool notifyNetwork, std::int32_t commReference);
    // The dumps always report to the master.
    bool CartGroupDump(int groupNo, bool bNotifyNetwork, std::int32_t commReference);
    bool CartGroupDumpAll(bool notifyNetwork, std::int32_t commReference);
    bool CartGroupDumpAllCued(bool notifyNetwork, std::int32_t commReference);
    // The slot in which the first split holding the group cued has it; 0 when none.
    std::int16_t IsGroupCuedInPlayer(int groupNo) const;
    // The first slot that is free in every split; 0 when none.
    std::int16_t GetAvailableCartGroupPlayer() const;
    // The group (or -1 for something else) that the first split using the slot holds there.
    std::int16_t GetCartGroupInPlayer(int slot) const;
    // Named, or (mustHaveHDRefs) holding carts in some split.
    bool IsCartGroupInUse(int groupNo, bool mustHaveHDRefs) const;
    // The first cart of the group that the item store has, from the first split holding one.
    HDItemPtr GetCartGroupFirstHD(int groupNo) const;
    // The required length when stretching applies (unless the actual lengths are asked for),
    // else the shortest and longest next-cart lengths over the splits; the shortest is 0 when
    // any split has no cart to play.
    bool GetCartGroupLength(int groupNo, float& shortestLength, float& longestLength,
                            bool returnActualLengths);

    // Cart-group progress from the splits' cart-group players, reported up once every split
    // that plays the group got there. Reports about a slot that no run holds are ignored.
    void NotifyCartGroupNearEnd(std::int16_t splitNumber, std::int16_t slot,
                                float secondsRemaining);
    void NotifyCartGroupReachedExtro(std::int16_t splitNumber, std::int16_t slot);
    void NotifyCartGroupAudioCompleted(std::int16_t splitNumber, std::int16_t slot);
    // A dump ends the slot's run in that split.
    void ClearGroupNotifications(std::int16_t splitNumber, std::int16_t slot);
    // Summaries over the splits for a slot (1 or 2; any other reads 0 / false): the first
    // active group; whether every split has the flag; 5 or 11 from the first split playing or
    // cued, else 18.
    std::int16_t CGActive(int slot) const;
    bool CGNearEnd(int slot) const;
    bool CGReachedExtro(int slot) const;
    bool CGAudioCompleted(int slot) const;
    std::int32_t CGStatus(int slot) const;

    // Break lengths across splits (seconds). A break's length in a split comes from its loaded
    // day when the split has that day loaded, else from that day's log file.
    struct BreakLengths {
        SDDateTime Break;
        float ShortestLength = 0.0f; // 0 when any split lacks the break
        float LongestLength = 0.0f;
        // Days since the date origin plus the fraction of the day.
        double DateValue() const { return Break.Day + Break.Seconds / 86400.0; }
    };
    // The shortest non-zero and the longest length of the break over the splits; false, with
    // the lengths untouched, before a profile is loaded or for a day of 0 or less.
    bool GetBreakLengths(const SDDateTime& sdBreak, float& shortestLength, float& longestLength);
    // Every break from sdStart to sdEnd (both included) in time order, to be read step by step;
    // nothing for an invalid range, a range that spans more than kMostRangeDays days (its first
    // and last day counted; the debug log says so) or before a profile is loaded.
    static constexpr std::int32_t kMostRangeDays = 366;
    std::unique_ptr<BreakLengthsRange> GetBreakLengthsRange(const SDDateTime& sdStart,
                                                            const SDDateTime& sdEnd);
    // Kinds of log file that GetLogFiles lists; any mix of them.
    enum AdLogFileKind : std::int32_t {
        kSourceLogFile = 1,
        kLocalLogCopy = 2,
        kReconcileFile = 4,
    };
    // The existing log files of every day from startDate to endDate (date values, rounded to
    // whole days) of the kinds in the mask: day by day, split by split, each split's source
    // log, local copy and reconcile file in that order. Empty before a profile is loaded.
    QStringList GetLogFiles(double startDate, double endDate, std::int32_t adLogFileType) const;
    // A log file of GetLogFiles and the name that tells support its split and kind, as
    // "Split 1 North - Local Log - AD101115.log": the splits' files often share their names.
    struct NamedLogFile {
        QString path;
        QString entryName;
    };
    QList<NamedLogFile> GetNamedLogFiles(double startDate, double endDate,
                                         std::int32_t adLogFileType) const;
    // Of the splits' loaded breaks at that time, the one with the most items (the first
    // split's on a tie); the split's own list, to be read only. Nothing when none has one.
    // Given a day, only the splits whose loaded day it is count.
    LogItemsPtr GetLargestBreak(float breakTime,
                                std::optional<std::int32_t> onDay = std::nullopt) const;

    // Current items for the QVT links: what the network master or the control-source file
    // says is on air now and next. Each split puts its own on-air item in front.
    LogItemsPtr GetCurrentQVTItems() const { return m_currentQVTItems; }
    // The text after "SET LOG " of a received current-items line: the keyword, then one
    // serialised item a field. The controlling QVT links send the new items on.
    bool SetCurrentQVTItems(const QString& logItemInformation);
    QString GetCurrentQVTItemsSerialisation() const;
    // One item's text on the QVT link: its text form, and its audio item's intro end and end
    // type when it has one.
    static QString QVTItemText(const ILogItem& item);
    // Sends the text over every split's QVT link that holds control.
    void SendToQVT(const QString& message);
    // Every split window sends its split's current items over its QVT link.
    void SendCurrentInfoToQVT();
    // In control-source mode, with nothing playing, reads the QVT source file again and sends
    // what changed.
    void CheckQVTSource();

    // Appends a line to the day's communication log once the profile is loaded.
    void WriteToLogFile(const QString& strComLog);

    // Why the last reconcile record of a split could not be written; empty once one was. The
    // problem of the first split that has one; empty when none has.
    void SetRecordProblem(std::int16_t splitNumber, const QString& problem);
    QString RecordProblem() const;
    // How many lines of a split's error log wait in memory for the disk; all splits together.
    void SetWaitingErrorLogLines(std::int16_t splitNumber, qsizetype waiting);
    qsizetype WaitingErrorLogLines() const;

signals:
    // A record problem or the number of waiting error log lines changed.
    void RecordProblemChanged();
    // A break began to play on the splits: the network's break as it started.
    void BreakStarted(const SDDateTime& breakDate);

private:
    // Source logs are shared while one runs, and forgotten when the outermost one ends.
    class LogCheck {
    public:
        explicit LogCheck(cSplits& owner);
        ~LogCheck();
        LogCheck(const LogCheck&) = delete;
        LogCheck& operator=(const LogCheck&) = delete;

    private:
        cSplits& m_owner;
    };
    int m_logChecks = 0;
    // The network's break when the outermost check began.
    std::optional<SDDateTime> m_breakBeforeCheck;
    template <typename T>
    void setSplitLoggingState(std::array<T, kMaxSplits>& states, std::int16_t splitNumber,
                              const T& state);

    std::array<QString, kMaxSplits> m_recordProblems;
    std::array<qsizetype, kMaxSplits> m_waitingErrorLogLines{};
    QList<LogSourceCopy> m_sharedLogSources;

    // The time of the break that the search finds in each split that has one (of those whose
    // loaded day is onDay, when given).
    QList<float> breakTimesFound(float time, std::int16_t (cSplit::*find)(float&) const,
                                 std::optional<std::int32_t> onDay) const;
    // The splits of onDay, or all of them.
    QList<cSplit*> splitsOnDay(std::optional<std::int32_t> onDay) const;
    void listenToPlayers();
    void listenToSplit(cSplit& split);
    void mapLogPlayers();
    void CheckAllBreaksAudioCompleted();
    bool isLoaded() const;
    // A command that comes before the item store can answer for a cart, or while commands
    // before it wait, waits for the store too and then runs in turn, so that a break or a cart
    // group plays, cues or dumps with its items loaded, and the main thread never waits for
    // the store meanwhile. True when the command was held.
    bool heldUntilCartsAnswer(const QString& command, std::function<void()> run);
    void sendToNetwork(bool notifyNetwork, const QString& line);
    bool sendToMaster(const QString& line);
    void setHardwareItem(std::int32_t state, std::int32_t actionData1);
    void setSourceLine(std::int32_t state);
    // Whether audio plays in any split: any at all, and any that mutes the source line.
    struct AudioRunning {
        bool Mutable = false;
        bool Any = false;
    };
    AudioRunning audioRunning() const;
    void switchLinesAtRunEnd(const AudioRunning& running);
    // The source line and the audio-running output as they are once the audio has stopped.
    void switchLinesBack(const AudioRunning& running);
    bool isOnAir() const;
    bool cueTakesRunOffAir(const SDDateTime& sdBreak, bool exactTime, bool forceSet) const;
    // Every split cues the break (with exactTime false, its first at or after it); once one has,
    // the others take their first break after it, or none: no split keeps a break that the
    // network left behind. When none could, nothing more is done. True when a split cued it.
    bool cueNetworkBreak(const SDDateTime& target, bool exactTime, bool forceSet);
    // Whether a cue of the break would find it in a split, its day read or not.
    bool anySplitWouldFind(const SDDateTime& sdBreak, bool exactTime) const;
    // The network's current break; nothing when no split has one.
    std::optional<SDDateTime> heldNetworkBreak() const;
    void markSplitsHoldingBreak(const SDDateTime& breakDate);
    void updateDisplays(bool jumpToCurrentBreak);
    // A split's window shows the break that started in it (cSplit::StartShown).
    void showStart(std::int16_t splitNumber);
    void cueQueuedOrNextBreak(bool cueNextBreak);
    // Each split that kept its breaks through a change of settings while the run played.
    void takeUpHeldSettings();
    using SplitFlag = bool (cSplit::*)() const;
    bool everySplitHas(SplitFlag flag) const;
    // Writes each split's state of the flag to the debug log as it goes.
    bool everyCorrectSplitHas(SplitFlag flag, const QString& name) const;

    std::int16_t chooseCartGroupSlot(int groupNo) const;
    // The slot chosen for the group, with the command sent down (when asked) once there is
    // one; 0, and nothing sent, when the group cannot go anywhere.
    std::int16_t slotToSend(int groupNo, bool notifyNetwork, const QString& command);
    void cueCartGroupInSplits(int groupNo, int slot);
    void setGroupActiveLine(std::int32_t state, int groupNo);
    void flashCartGroupPanel(int groupNo);
    // A dump's line down (when asked) and its report up, then the dump in every split; false
    // before a profile is loaded.
    bool dumpCartGroupsInSplits(bool notifyNetwork, const QString& command, const QString& report,
                                const std::function<void(cSplit&)>& dump);
    void checkAllCartGroupsNearEnd(int slot, float secondsRemaining, int groupNo);
    void CheckAllCartGroupsReachedExtro(int slot, int groupNo);
    void CheckAllCartGroupAudioCompleted(int slot, int groupNo);
    bool validSplitAndSlot(std::int16_t splitNumber, std::int16_t slot) const;
    cSplit* splitPlayingGroup(cDebugTrace& trace, std::int16_t splitNumber, std::int16_t slot);
    using SlotFlag = bool (cSplit::*)(int) const;
    using SetSlotFlag = void (cSplit::*)(int, bool);
    cSplit* markGroupProgress(cDebugTrace& trace, std::int16_t splitNumber, std::int16_t slot,
                              SlotFlag has, SetSlotFlag set, const QString& already);
    bool everySplitHasSlotFlag(SlotFlag flag, int slot) const;
    // Whether every split playing the group in the slot has the flag; each split is traced
    // with the format given (split, its group, its flag).
    bool everySplitOfGroupHas(SlotFlag flag, int slot, int groupNo, const QString& format) const;

    bool refusePlayerClashes(int index);

    bool m_logRunning = false;
    bool m_profileLoaded = false;
    std::int16_t m_numberSplits = 0;
    QString m_loadRefusal;
    AudioEngine m_engine;
    Links m_links;
    QMetaObject::Connection m_playerEvents;
    QHash<int, cSplit*> m_splitOfLogPlayer;
    // Engine player -> (split, cart-group slot).
    QHash<int, std::pair<cSplit*, int>> m_splitOfGroupPlayer;
    // Each cart-group line goes up once per run of a slot, even when no split plays it.
    struct GroupRunReports {
        bool PlayEnding = false;
        bool Played = false;
        bool PlayComplete = false;
    };
    std::array<GroupRunReports, 2> m_groupRunReports{};
    SDDateTime m_lastLogFileCheck{0, 0.0f};
    // A cue held back while a break plays; Day 0 when none.
    SDDateTime m_queuedBreak{0, -1.0f};
    // "LOG PLAYENDING" goes up once per break, even when no split holds it.
    bool m_playEndingSent = false;
    std::unique_ptr<cSettings> m_settings;
    LogItemsPtr m_currentQVTItems;
    cWhenCartsAnswer m_whenCartsAnswer;
    std::array<std::unique_ptr<cSplit>, kMaxSplits> m_splitSlots;
};

// The program's one collection; set by the composition root, which owns it.
extern cSplits* gSplits;
