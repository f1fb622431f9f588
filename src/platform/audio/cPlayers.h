#pragma once

#include "IPlayers.h"
#include "IPlayoutAudio.h"
#include "cAudioEngine.h"
#include "cPlayer.h"

#include <memory>
#include <utility>
#include <vector>

class cRecorder;

// The engine's players collection. Its players come from the audio settings handed to it
// (their number and output devices), or from the count given when it is made without them.
class cPlayers : public IPlayers {
    Q_OBJECT
public:
    explicit cPlayers(QObject* parent = nullptr);
    // Made with its audio settings, the engine is built once, for their players.
    explicit cPlayers(IAudioSettings* settings, QObject* parent = nullptr);
    cPlayers(int playerCount, cAudioEngine::OutputMode mode, QObject* parent = nullptr);
    ~cPlayers() override;

    int Count() const override { return static_cast<int>(m_players.size()); }
    IPlayer* Player(int number) const override;
    IRecorder* Recorder() const override;
    IAudioSettings* AudioSettings() const override { return m_audioSettings; }
    void SetAudioSettings(IAudioSettings* settings) override;
    int FindPlayerWithItem(const QString& reference, int startAfter) const override;
    int FindPlayerByStatus(int status, int firstPlayer, int lastPlayer,
                           int startAfter) const override;
    bool IsItemInPlayer(const QString& reference, int startAfter) const override;
    bool ShowErrors() const override { return m_showErrors; }
    void SetShowErrors(bool show) override { m_showErrors = show; }
    bool KeyCommand(int player, int command) override;
    void CommitStarts() override;
    void HoldReportsUntilCommit() override;
    void Close() override;

    // Where a kept recording goes.
    void SetItemStore(IPlayoutAudio* store);

    cPlayer* PlayerAt(int number) const;
    const cAudioEngine* Engine() const { return m_engine.get(); }

signals:
    // A sound device failed; its players go on without sound. Raised once a failure.
    void OutputFailed(const QString& text);

protected:
    // A listener to the player events turns the time reports on.
    void connectNotify(const QMetaMethod& signal) override;

private:
    bool hasEventListeners() const;
    void build(int playerCount, const std::function<int(int)>& deviceOfPlayer);
    void buildFor(IAudioSettings& settings);
    void dropPlayers();
    void handleStreamEvent(const StreamEvent& event);
    void report(int player, const cPlayer::Event& event);
    void passOnHeldReports();

    cAudioEngine::OutputMode m_mode = cAudioEngine::OutputMode::Automatic;
    IAudioSettings* m_audioSettings = nullptr;
    // What an engine reports reaches the players through this, made and let go with the engine:
    // what is still on its way when the engine goes is let go with it, so nothing an engine
    // raised ever reaches players that came after it, or none at all.
    std::unique_ptr<QObject> m_engineReports;
    std::unique_ptr<cAudioEngine> m_engine;
    std::vector<std::unique_ptr<cPlayer>> m_players;
    std::unique_ptr<cRecorder> m_recorder;
    IPlayoutAudio* m_itemStore = nullptr;
    bool m_showErrors = false;
    bool m_holdingReports = false;
    std::vector<std::pair<int, cPlayer::Event>> m_heldReports;
};
