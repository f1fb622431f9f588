/*
 * Starts and stops the audio engine's players in gPlayers and fills in play-log entries.
 * InitialiseAudio builds the engine from gAudioSettings, records each player's volume in
 * gPlayerStates, then sets every player to the settings' volume. TerminateAudio gives those
 * recorded volumes back before releasing the engine, so it depends on InitialiseAudio having sized
 * gPlayerStates. Both always return true.
 */
#include "AudioPlayer_FN.h"

#include "IGeneralUtility.h"
#include "NestedEvents.h"
#include "PlayerCodes.h"
#include "ShellGlobals.h"
#include "ThreadPriority.h"
#include "VelmarSettings.h"
#include "bwGeneral.h"
#include "cDebugTrace.h"
#include "cPlayers.h"

#include <algorithm>

std::vector<PlayerStateRecord> gPlayerStates;

namespace AudioPlayer_FN {

namespace {

void log(const QString& text) {
    bwGeneral::WriteDebugLog(text);
}

void setEngineDebugMode() {
    log(QStringLiteral("Creating VelmarSettings Object"));
    VelmarSettings settings;
    const int level = IGeneralUtility::DebugLevel();
    log(QStringLiteral("Setting VelmarSettings DebugMode to %1").arg(level));
    settings.SetDebugMode(level);
}

// The vector is sized count + 1 and never below 2, so index n is player n: 6 players give 7
// records. A player the engine does not return keeps a volume of 0.
void rememberVolumes(int playerCount) {
    gPlayerStates.assign(static_cast<size_t>(std::max(1, playerCount) + 1), PlayerStateRecord{});
    for (int i = 1; i <= playerCount; ++i) {
        log(QStringLiteral("Initialise player %1").arg(i));
        if (const IPlayer* player = gPlayers->Player(i))
            gPlayerStates[static_cast<size_t>(i)].SavedVolume = qint16(player->Volume());
    }
}

// Every player gets the same volume, or 100 when there are no settings.
void setVolumesFromSettings() {
    const IAudioSettings* settings = gPlayers->AudioSettings();
    for (int j = 1; j <= gPlayers->Count(); ++j) {
        const int volume = settings ? settings->Volume() : 100;
        log(QStringLiteral("Set player volume %1 to %2").arg(j).arg(volume));
        if (IPlayer* player = gPlayers->Player(j))
            player->SetVolume(volume);
    }
}

// The order matters. Loaded players are ejected and given back their recorded volume, and players
// past the record keep theirs. A recorder that is not idle is closed asking to save. Then the
// engine is closed and its pending events run, and only then is it destroyed.
void releasePlayers() {
    for (int i = 1; i <= gPlayers->Count(); ++i) {
        IPlayer* player = gPlayers->Player(i);
        if (!player)
            continue;
        if (player->Status() != PlayerCodes::kStatusEmpty)
            player->Eject(0.0f);
        if (static_cast<size_t>(i) < gPlayerStates.size())
            player->SetVolume(gPlayerStates[static_cast<size_t>(i)].SavedVolume);
    }
    if (IRecorder* recorder = gPlayers->Recorder();
        recorder && recorder->Status() != PlayerCodes::kRecorderIdle)
        recorder->Close(PlayerCodes::kSaveAsk);
    gPlayers->Close();
    // The engine's last events are delivered while the players still exist.
    NestedEvents::RunPendingOnce();
    gPlayers.reset();
}

} // namespace

bool InitialiseAudio() {
    const cDebugTrace trace(QStringLiteral("InitialiseAudio"));
    // This thread reads the commands that start the players and hands the starts on: on a busy
    // machine a start waits for it as much as for the engine's threads.
    log(QStringLiteral("Main thread priority: %1").arg(ThreadPriority::RaiseCallingThread()));
    log(QStringLiteral("Session priority: %1").arg(ThreadPriority::RaiseSession()));
    setEngineDebugMode();
    log(QStringLiteral("Creating Main 'Players' Object"));
    log(QStringLiteral("Setting in Audio Settings Object"));
    // Made with the settings: one engine, its sound devices opened once.
    gPlayers = std::make_unique<cPlayers>(gAudioSettings);
    const int playerCount = gPlayers->Count();
    log(QStringLiteral("Total number players %1").arg(playerCount));
    rememberVolumes(playerCount);
    gPlayers->SetShowErrors(false);
    setVolumesFromSettings();
    return true;
}

bool TerminateAudio() {
    const cDebugTrace trace(QStringLiteral("TerminateAudio"));
    if (gPlayers)
        releasePlayers();
    return true;
}

QByteArray HardwareStateText(const IHardwareLineTable* lines) {
    QByteArray state(kHardwareStateBytes, '\0');
    if (!lines)
        return state;
    for (int n = 1; n <= kHardwareLineCount; ++n) {
        const int card = (n - 1) / 100 + 1;
        const int line = (n - 1) % 100 + 1;
        if (line <= lines->NumberLines(card) && lines->GetLine(card, line).State)
            state[(n - 1) / 8] = char(quint8(state[(n - 1) / 8]) | (1u << ((n - 1) % 8)));
    }
    return state;
}

// The location needs the play-out interface, and the item value needs both the flag and an item.
// The user and the hardware state are always set.
void CompletePlayerLogEvent(IPlayLogEntry* entry) {
    if (!entry)
        return;
    if (gPlayoutGeneral)
        entry->SetLocation(gPlayoutGeneral->LocationNumber());
    if ((entry->Flags() & kFlagItemValue) && entry->HDItem())
        entry->SetItemValue(entry->HDItem()->RealValue(1));
    // This program has no user accounts and no on-air host, so no user name or on-air
    // details are ever known.
    entry->SetCurrentUser(kUnknownUser);
    entry->SetHardwareState(HardwareStateText(gHardwareLines));
}

} // namespace AudioPlayer_FN
