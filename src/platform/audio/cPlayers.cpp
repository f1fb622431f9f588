/*
 * Builds one audio engine with players numbered from 1, a recorder, and the connections between
 * them, either from audio settings or from a given count. Each rebuild first drops the old engine
 * and players. Engine stream events reach the players through m_engineReports, and player events
 * go out as PlayerEvent, either at once or held until CommitStarts or the next pass of the event
 * loop. The engine's time reports are on only while PlayerEvent has a listener. Recorder events
 * are passed on as RecorderEvent.
 */
#include "cPlayers.h"

#include "LogSink.h"
#include "PlayerCodes.h"
#include "cPlayer.h"
#include "cRecorder.h"

#include <QMetaMethod>

// Passing null settings builds an engine with no players; SetAudioSettings can build them later.
cPlayers::cPlayers(QObject* parent) : cPlayers(static_cast<IAudioSettings*>(nullptr), parent) {}

cPlayers::cPlayers(IAudioSettings* settings, QObject* parent)
    : IPlayers(parent), m_audioSettings(settings) {
    // Without settings there are zero players, and m_audioSettings stays null.
    if (settings)
        buildFor(*settings);
    else
        build(0, [](int) { return 0; });
}

// m_mode is set before build reads it, and every player here plays on device 0.
cPlayers::cPlayers(int playerCount, cAudioEngine::OutputMode mode, QObject* parent)
    : IPlayers(parent), m_mode(mode) {
    build(playerCount, [](int) { return 0; });
}

cPlayers::~cPlayers() {
    // Close shuts the engine down and then drops everything, so the players never outlive their
    // engine.
    Close();
}

void cPlayers::build(int playerCount, const std::function<int(int)>& deviceOfPlayer) {
    // The old players are abandoned before the new engine exists, so a rebuild never has two
    // engines at once.
    dropPlayers();
    m_engine = std::make_unique<cAudioEngine>(playerCount, deviceOfPlayer, m_mode);
    // This context object owns the engine connections below, so resetting it cuts off whatever the
    // engine still has queued.
    m_engineReports = std::make_unique<QObject>();
    connect(m_engine.get(), &cAudioEngine::StreamEventRaised, m_engineReports.get(),
            [this](const StreamEvent& event) { handleStreamEvent(event); });
    // A listener that connected before this engine existed is caught here; later connections
    // switch the reports on through connectNotify.
    m_engine->SetTimeReportsWanted(hasEventListeners());
    // After the players heard of it: one message for the failure, however many players it hit.
    // The program hears of it first, so what it shows is true while the message waits.
    connect(
        m_engine.get(), &cAudioEngine::OutputFailed, m_engineReports.get(),
        [this](const QString& text) {
            // This is emitted before the log report, so listeners have already heard of the
            // failure while the error message waits.
            emit OutputFailed(text);
            if (m_showErrors)
                LogSink::ReportError(QStringLiteral("playing audio"), text);
        },
        Qt::QueuedConnection);
    // Every player reports through report(), so holding reports applies to all of them alike.
    const auto raise = [this](int player, const cPlayer::Event& event) { report(player, event); };
    // Players are numbered from 1 to playerCount, matching the number - 1 index in PlayerAt.
    for (int number = 1; number <= playerCount; ++number)
        m_players.push_back(
            std::make_unique<cPlayer>(number, *m_engine, raise, [this] { return m_showErrors; }));
    m_recorder = std::make_unique<cRecorder>(
        m_engine->IsSilent(),
        [this](int code, const QString& reference, float value1, const QString& text) {
            // The recorder gives one value and one text, so the second value is 0 and the second
            // text is empty.
            emit RecorderEvent(code, reference, value1, 0.0f, text, QString());
        });
    // A store set before the rebuild carries over to the new recorder.
    m_recorder->SetItemStore(m_itemStore);
}

void cPlayers::SetItemStore(IPlayoutAudio* store) {
    m_itemStore = store;
    // Without a recorder, the store is only kept and is handed over at the next build.
    if (m_recorder)
        m_recorder->SetItemStore(store);
}

// Players are abandoned first, while the engine they use still exists.
void cPlayers::dropPlayers() {
    for (const auto& player : m_players)
        player->Abandon();
    m_recorder.reset();
    m_players.clear();
    m_heldReports.clear();
    // The report context goes before the engine, so queued engine events are discarded, not
    // delivered.
    m_engineReports.reset();
    m_engine.reset();
}

void cPlayers::SetAudioSettings(IAudioSettings* settings) {
    // Null settings are stored, but the current players are kept.
    m_audioSettings = settings;
    if (settings)
        buildFor(*settings);
}

void cPlayers::buildFor(IAudioSettings& settings) {
    // A negative player count becomes 0; the device lambda reads the settings during the build.
    build(std::max(0, settings.NumberPlayers()),
          [&settings](int player) { return settings.PlayerOutputDevice(player); });
}

IPlayer* cPlayers::Player(int number) const {
    return PlayerAt(number);
}

// Numbers are 1-based. With 3 players, number 3 is index 2, while 0 or 4 gives null.
cPlayer* cPlayers::PlayerAt(int number) const {
    if (number < 1 || number > Count())
        return nullptr;
    return m_players[static_cast<size_t>(number - 1)].get();
}

IRecorder* cPlayers::Recorder() const {
    return m_recorder.get();
}

int cPlayers::FindPlayerWithItem(const QString& reference, int startAfter) const {
    // A negative startAfter counts as 0. The search starts just after it, and 0 means no player
    // holds the item.
    for (int number = std::max(startAfter, 0) + 1; number <= Count(); ++number) {
        if (PlayerAt(number)->HoldsItem(reference))
            return number;
    }
    return 0;
}

int cPlayers::FindPlayerByStatus(int status, int firstPlayer, int lastPlayer,
                                 int startAfter) const {
    // With 5 players, firstPlayer 0 and startAfter 2 start the search at 3; lastPlayer 0 or 9 ends
    // it at 5.
    const int first = std::max({firstPlayer < 1 ? 1 : firstPlayer, startAfter + 1, 1});
    const int last = lastPlayer < 1 ? Count() : std::min(lastPlayer, Count());
    for (int number = first; number <= last; ++number) {
        if (PlayerAt(number)->Status() == status)
            return number;
    }
    return 0;
}

bool cPlayers::IsItemInPlayer(const QString& reference, int startAfter) const {
    return FindPlayerWithItem(reference, startAfter) > 0;
}

bool cPlayers::KeyCommand(int player, int command) {
    // An unknown player number refuses the command without asking any listener.
    IPlayer* target = Player(player);
    if (!target)
        return false;
    bool allow = true;
    // Listeners may set allow to false through the reference argument.
    emit CheckPlayerKeyCommand(player, command, allow);
    // Eject is the only command acted on here; other commands only return the answer.
    if (allow && command == PlayerCodes::kKeyCommandEject)
        target->Eject(0.0f);
    return allow;
}

bool cPlayers::hasEventListeners() const {
    return isSignalConnected(QMetaMethod::fromSignal(&IPlayers::PlayerEvent));
}

// Called with Qt's own locks held: it may only pass the word on.
void cPlayers::connectNotify(const QMetaMethod& signal) {
    // This only switches the reports on; handleStreamEvent switches them off once no listener is
    // left.
    if (m_engine && signal == QMetaMethod::fromSignal(&IPlayers::PlayerEvent))
        m_engine->SetTimeReportsWanted(true);
}

// Time reports are the check point, so the reports stop at the first one after the last listener
// has gone.
void cPlayers::handleStreamEvent(const StreamEvent& event) {
    // The last listener has gone (a listener that is deleted may not say so): the reports stop.
    if (event.Code == PlayerCodes::kEventTimeReport && !hasEventListeners())
        m_engine->SetTimeReportsWanted(false);
    // An event for a player number outside 1 to Count is dropped.
    if (cPlayer* player = PlayerAt(event.Player))
        player->HandleStreamEvent(event);
}

void cPlayers::report(int player, const cPlayer::Event& event) {
    // While holding, reports keep their order in m_heldReports.
    if (m_holdingReports) {
        m_heldReports.emplace_back(player, event);
        return;
    }
    emit PlayerEvent(player, event.Code, event.Reference, event.Value1, event.Value2, event.Text1,
                     event.Text2);
}

// Starts are committed before the held reports go out.
void cPlayers::CommitStarts() {
    if (m_engine)
        m_engine->CommitStarts();
    passOnHeldReports();
}

void cPlayers::HoldReportsUntilCommit() {
    // While already holding, no second queued release is posted.
    if (m_holdingReports)
        return;
    m_holdingReports = true;
    // The queued call releases the reports even if CommitStarts never comes.
    QMetaObject::invokeMethod(this, &cPlayers::passOnHeldReports, Qt::QueuedConnection);
}

// A listener may report again (a player loaded anew on Empty): that goes out at once, after the
// report it answers, as it would have.
void cPlayers::passOnHeldReports() {
    // The flag clears before the loop, so a report raised by a listener goes out at once.
    m_holdingReports = false;
    for (const auto& [player, event] : std::exchange(m_heldReports, {}))
        report(player, event);
}

void cPlayers::Close() {
    // The engine is shut down before its players are dropped.
    if (m_engine)
        m_engine->Shutdown();
    dropPlayers();
}
