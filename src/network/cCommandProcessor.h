#pragma once

#include "IHDItem.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

class ICartPad;
class IHardwareLineTable;
class IHardwareOutputs;
class IPlayer;
class IPlayers;
class IPlayoutAudio;
class IPlayoutGeneral;
class cSplits;
struct PlayoutCommand;

// Runs stored commands of the play-out command store and single macro lines: players, recorder,
// cart store, pad, hardware lines, programs, stored commands, waits, conditions and web pages.
// Every line ends with a result code: kSuccess, kFail or kExit (stop the stored macro).
//
// Lines that come from remote clients (RunRemote) run with a restricted word set: nothing that
// starts programs, touches files, the debug level, hardware or the web view.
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
    // Stored commands that run one another stop at this depth.
    static constexpr int kMaxNesting = 16;
    // Waits (WAIT, EXECUTE WAIT, PLAYER PLAY with SYNC) nested inside one another.
    static constexpr int kMaxNestedWaits = 8;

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

    std::int32_t PerformCommand(const QString& commandReference, const QString& callingReference,
                                bool silentMode);
    std::int32_t ProcessMacro(const QString& commandReference, const QString& fullCommand,
                              bool silentMode);
    // A line of a remote client: refused unless remote macros are allowed, and then run with
    // the restricted word set. True only for kSuccess.
    bool RunRemote(const QString& commandReference, const QString& fullCommand);
    QString ProcessQEVTags(const QString& fullCommand) const;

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
    std::int32_t performCommandInternal(const QString& commandReference,
                                        const QString& callingReference, bool silentMode,
                                        bool nested);
    std::int32_t processMacroInternal(const QString& commandReference, const QString& line,
                                      bool silentMode, bool nested);
    std::int32_t dispatch(const QString& commandReference, const QString& line,
                          const QString& word1, const QString& sub, const QString& params,
                          bool silentMode);
    bool refusedRemotely(const QString& word1, const QString& sub) const;

    // Conditions
    std::int32_t processConditionalMacroCommand(const QString& commandReference,
                                                const QString& line, bool silentMode);

    // Families
    std::int32_t processSolvaneCommand(const QString& sub, const QString& params, bool silentMode);
    std::int32_t processPadCommand(const QString& sub, const QString& params, bool silentMode);
    std::int32_t processPlayerCommand(const QString& sub, const QString& params, bool silentMode);
    std::int32_t processRecorderCommand(const QString& sub, const QString& params);
    // A transport word on a player; player 0 chooses one (holding the item, else empty, else
    // cued). playerReference comes back as the player used, -1 when none could be chosen.
    std::int32_t playerAction(int& playerReference, const QString& itemReference, int code,
                              bool waitFlag);
    std::int32_t tagPlayingAudio(int playerReference);
    std::int32_t runExecute(const QString& sub, const QString& params, bool silentMode);
    std::int32_t runCommandFamily(const QString& commandReference, const QString& sub,
                                  const QString& params, bool silentMode);
    std::int32_t runDebug(const QString& sub);
    std::int32_t runHardware(const QString& sub, const QString& params);
    std::int32_t runWeb(const QString& params);
    std::int32_t runWait(const QString& sub);

    // Starts a program without a shell; with waitToEnd it waits (events running) until the
    // program ends or the wait bound passes. True when the program was started.
    bool runProgram(const QString& commandLine, bool waitToEnd);
    // Runs events until done() holds or the bound passes; false when the bound passed or too
    // many waits are nested.
    bool waitWhile(const std::function<bool()>& done, qint64 boundMs);

    IPlayers* players() const;
    IPlayoutAudio* playoutAudio() const;
    IPlayoutGeneral* playoutGeneral() const;
    IHardwareOutputs* hardwareOutputs() const;
    HDItemPtr getItem(const QString& reference) const;
    QString computerNameInPlayout() const;

    Services m_services;
    bool m_busy = false;
    QString m_currentCommand;
    bool m_remote = false;
    int m_depth = 0;
    int m_waits = 0;
    qint64 m_maxWaitMs = 6 * 3600 * 1000;
};

// The program's command processor, set while it exists.
extern cCommandProcessor* gCommandProcessor;
