#pragma once

#include "IHDItem.h"
#include "cMacroRun.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <list>
#include <memory>

class ICartPad;
class IHardwareLineTable;
class IHardwareOutputs;
class IPlayer;
class IPlayers;
class IPlayoutAudio;
class IPlayoutGeneral;
class cCSVFile;
class cSplits;
struct PlayoutCommand;

// Runs stored commands of the play-out command store and single macro lines: players, recorder,
// cart store, pad, hardware lines, programs, stored commands, waits, conditions and web pages.
// Every line ends with a result code: kSuccess, kFail or kExit (stop the stored macro).
//
// Each macro is a run of its own (cMacroRun): a wait (WAIT, EXECUTE WAIT, PLAYER PLAY with SYNC)
// holds the run, not the event loop, and its result reaches the caller when the run ends. A run
// given an owner ends with it, and Close ends them all: nothing more of an ended run is done.
//
// No wait is refused, however many runs wait: the operator's own runs (hardware lines, hot keys,
// buttons, item starts, stored commands) always have theirs. What a remote client may hold is
// bounded by its connection: one line under way at a time.
//
// Lines that come from remote clients (RunRemote) run with a restricted word set: nothing that
// starts programs, touches files, the debug level, hardware or the web view. The limit is the
// run's own: what else runs meanwhile keeps its word set.
//
// Implemented by family: the dispatcher here, conditions in _Conditions, placeholder tags in
// _Tags, players and recorder in _Player, the cart store in _Carts, the pad in _Pad, programs,
// stored commands, debug, hardware and web in _Actions.
class cCommandProcessor : public QObject {
    Q_OBJECT
public:
    static constexpr std::int32_t kSuccess = -1;
    static constexpr std::int32_t kFail = 0;
    static constexpr std::int32_t kExit = 255;
    // What a run gives back while it waits: its result comes later, through its Done.
    static constexpr std::int32_t kWaiting = 1;
    // Stored commands that run one another stop at this depth.
    static constexpr int kMaxNesting = 16;

    using Done = cMacroRun::Done;

    // What the processor reaches; each may be absent, and its actions then fail.
    struct Services {
        // The engine (players, recorder, cart store), the play-out interface and the hardware
        // outputs, as the split collection holds them.
        cSplits* Splits = nullptr;
        IHardwareLineTable* HardwareLines = nullptr;
        ICartPad* Pad = nullptr;
        // Shows a page or document in the web view (caption, URL); false when not shown.
        std::function<bool(const QString& caption, const QString& url)> ShowWebPage;
        // The profile folder, searched for documents of the web view.
        std::function<QString()> ProfileFolder;
    };

    explicit cCommandProcessor(QObject* parent = nullptr);
    ~cCommandProcessor() override;

    void SetServices(const Services& services) { m_services = services; }
    const Services& GetServices() const { return m_services; }

    // Each starts a run and gives its result, or kWaiting when it waits; done hears the result
    // either way, at once or when the run ends. A run with an owner ends when the owner is
    // destroyed, and done is then not called.
    std::int32_t PerformCommand(const QString& commandReference, const QString& callingReference,
                                bool silentMode, QObject* owner = nullptr, Done done = {});
    std::int32_t ProcessMacro(const QString& commandReference, const QString& fullCommand,
                              bool silentMode, QObject* owner = nullptr, Done done = {});
    // A line of a remote client: refused unless remote macros are allowed, and then run with
    // the restricted word set. connection tells the owner's clients apart: a line that comes
    // while another of the same connection is under way is refused before anything of it runs.
    // done hears true only for kSuccess.
    void RunRemote(const QString& commandReference, const QString& fullCommand, QObject* owner,
                   quint64 connection, std::function<void(bool succeeded)> done);
    QString ProcessQEVTags(const QString& fullCommand) const;

    // Ends every run where it stands, its waits first, and starts none after: what a run would
    // reach is being let go. Nothing more of the ended runs is done and no one hears of them; a
    // run whose line is under a box that the closing program closes ends as that line returns.
    // The program does so as soon as it begins to close.
    void Close();
    int WaitingRuns() const;

    // A run is at work (not waiting), and the line or command it was started with.
    bool Busy() const { return m_busy; }
    const QString& CurrentCommand() const { return m_currentCommand; }

    // The longest a PLAYER PLAY with SYNC, an EXECUTE WAIT or a WAIT may wait (ms).
    void SetMaxWaitMs(qint64 ms) { m_maxWaitMs = ms; }
    qint64 MaxWaitMs() const { return m_maxWaitMs; }

    // Reads a number the way the macro language does: blanks skipped, an optional sign, digits
    // and one decimal point; 0 when the text does not start with a number.
    static double LeadingNumber(const QString& text);
    // Rounds halves to even, as the conversions of the macro language do.
    static std::int32_t RoundToLong(double value);
    // The word from start (1-based) up to the next separator, with separators and blanks
    // before it skipped and blanks around it removed; separatorPos is the separator's 1-based
    // position, 0 when the text ends first.
    static QString NextWord(const QString& text, int start, QChar separator, int& separatorPos);
    // A name that may become part of a file path: no folder separators and no "..".
    static bool IsPlainName(const QString& name);

signals:
    void CommandStarting(const QString& commandReference, const QString& callingReference);
    void CommandFinished(const QString& commandReference, const QString& callingReference,
                         std::int32_t returnCode);

private:
    using Run = cMacroRun;
    // A step of a run at work: the processor is busy with its command meanwhile.
    class Step;

    // Runs
    std::int32_t startRun(std::unique_ptr<Run> owned, QObject* owner,
                          const std::function<std::int32_t(Run&)>& begin);
    // Carries the run on from the result of what it did last, until it waits or ends; kWaiting
    // or the run's result.
    std::int32_t settle(Run& run, std::int32_t result);
    // The top stored command's next line, or the command's end; kWaiting while it waits.
    std::int32_t nextLine(Run& run);
    // What is left of the line under way once its result is known.
    std::int32_t finishLine(Run& run, std::int32_t result);
    void endRun(Run& run, std::int32_t result);
    void endRuns();
    // Ends the run where it stands; one whose line is under way ends once that line returns.
    void endEarly(Run& run, const QString& why);
    void endNow(Run& run, const QString& why);
    void checkWait(Run& run);
    void checkWaits();
    // Once no step is under way: lets ended runs go and sets the wait timer for the next wait.
    void afterSteps();
    // The line's result, or kWaiting with what is left of it kept for when its result comes.
    static std::int32_t then(Run& run, std::int32_t result, cMacroRun::Finisher finisher);
    // The run waits (kWaiting), unless over() holds already: then afterwards() gives the result.
    std::int32_t waitFor(Run& run, std::function<bool()> over, qint64 boundMs,
                         std::function<std::int32_t(Run&, bool reached)> afterwards);

    std::int32_t startStoredCommand(Run& run, const QString& commandReference,
                                    const QString& callingReference);
    // A line whose family asks the item store about single carts (players, the recorder, the
    // pad, the carts) waits, as a WAIT does, while the store cannot answer yet; false when it
    // need not.
    bool waitsForCarts(const QString& line) const;
    std::int32_t processMacroInternal(Run& run, const QString& commandReference,
                                      const QString& line);
    std::int32_t dispatch(Run& run, const QString& commandReference, const QString& line,
                          const QString& word1, const QString& sub, const QString& params);
    static bool refusedRemotely(const QString& word1, const QString& sub);
    // A line of that connection is under way (at work or waiting).
    bool remoteLineUnderWay(const QObject* owner, quint64 connection) const;

    // Conditions
    std::int32_t processConditionalMacroCommand(Run& run, const QString& commandReference,
                                                const QString& line);

    // Families
    std::int32_t processSolvaneCommand(Run& run, const QString& sub, const QString& params);
    std::int32_t processPadCommand(const QString& sub, const QString& params, bool silentMode,
                                   bool remoteLine);
    std::int32_t processPlayerCommand(Run& run, const QString& sub, const QString& params);
    std::int32_t processRecorderCommand(const QString& sub, const QString& params);
    // A transport word on a player; player 0 chooses one (holding the item, else empty, else
    // cued). playerReference comes back as the player used, -1 when none could be chosen.
    // With waitFlag a play waits (kWaiting) until the player reaches its extro.
    std::int32_t playerAction(Run& run, int& playerReference, const QString& itemReference,
                              int code, bool waitFlag);
    std::int32_t tagPlayingAudio(int playerReference);
    // The records of the players tagged; written() hears each write's result and says whether
    // the tagging may go on.
    void tagPlayers(cCSVFile& csv, int playerReference,
                    const std::function<bool(int result)>& written);
    std::int32_t runExecute(Run& run, const QString& sub, const QString& params);
    std::int32_t runCommandFamily(Run& run, const QString& commandReference, const QString& sub,
                                  const QString& params);
    std::int32_t runDebug(const QString& sub);
    std::int32_t runHardware(const QString& sub, const QString& params);
    std::int32_t runWeb(const QString& params);
    std::int32_t runWait(Run& run, const QString& sub);

    // Starts a program without a shell and apart from this one, so that it runs on when this
    // program closes; with waitToEnd the run waits until the program ends or the wait bound
    // passes. started() hears whether it was started and gives the result.
    std::int32_t runProgram(Run& run, const QString& commandLine, bool waitToEnd,
                            const std::function<std::int32_t(bool started)>& started);

    IPlayers* players() const;
    IPlayoutAudio* playoutAudio() const;
    IPlayoutGeneral* playoutGeneral() const;
    IHardwareOutputs* hardwareOutputs() const;
    HDItemPtr getItem(const QString& reference) const;
    QString computerNameInPlayout() const;

    Services m_services;
    bool m_busy = false;
    QString m_currentCommand;
    std::list<std::unique_ptr<Run>> m_runs;
    bool m_closed = false;
    // Steps of runs under way (one may start another): ended runs are let go when none is.
    int m_steps = 0;
    // Due at the next deadline of a waiting run, or soon for one that waits on a state.
    QTimer m_waitTimer;
    qint64 m_maxWaitMs = 6 * 3600 * 1000;
};

// The program's command processor, set while it exists.
extern cCommandProcessor* gCommandProcessor;
