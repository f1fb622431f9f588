#pragma once

#include "SDDateTime.h"

#include <QObject>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>

class IAudioSettings;
class IPlayers;
class IPlayoutAudio;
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
    cSettings& Settings() const { return *m_settings; }
    std::int16_t NumberSplits() const { return m_numberSplits; }
    // Split 1 to NumberSplits; nothing for any other index.
    cSplit* Split(int index) const;

    void CheckForFutureLogFiles();
    // The lowest log-player status over the splits; 18 with no splits.
    std::int32_t LogStatus() const;
    bool LogCopyInProgress() const;

    // The earliest break time at or after the time over all splits (the mirror: the latest at
    // or before it); -1 when none.
    float GetFirstBreakTimeByTime(float earliestTime) const;
    float GetLastBreakTimeByTime(float latestTime) const;
    // The network's current break: the earliest current break of the splits that hold a day's
    // breaks; Day 0 and Seconds -1 when none has one.
    SDDateTime GetCurrentBreakDate() const;

    const AudioEngine& Engine() const { return m_engine; }
    void SetEngine(const AudioEngine& engine) { m_engine = engine; }

private:
    bool refusePlayerClashes(int index);

    bool m_logRunning = false;
    bool m_profileLoaded = false;
    std::int16_t m_numberSplits = 0;
    AudioEngine m_engine;
    std::unique_ptr<cSettings> m_settings;
    std::array<std::unique_ptr<cSplit>, kMaxSplits> m_splitSlots;
};

// The program's one collection; owned by the main window, which sets this at start-up.
extern cSplits* gSplits;
