#pragma once

#include "HeardSound.h"

#include <QMetaObject>
#include <QString>
#include <QtGlobal>

#include <optional>

class cPlayers;
class TemporaryCartStore;

// Plays on a sound device whose sink a recorder hears at its monitor, as the tests and the
// sound-device bench drive them: short starts of player 1 with the device in a given state, and
// dumps of a break while it plays. A start is timed from its onset at the monitor and must be
// heard its whole length (see HeardSound).
class HeardPlays {
public:
    enum class Device { Suspended, AfterAGap, Busy };

    static constexpr double kItemSeconds = 0.15;

    // One start, on Clock::steadyNs.
    struct Start {
        qint64 PlayNs = 0;   // the play command
        qint64 EngineNs = 0; // when the engine says its first frame played
        qint64 EmptyNs = 0;  // when its player said it was empty
        HeardSound Heard;    // at the monitor
    };

    // The carts the plays use.
    static bool AddCarts(TemporaryCartStore& carts);

    // players: two players on the sound device.
    HeardPlays(cPlayers& players, TemporaryCartStore& carts, MonitorRecorder& recorder);
    ~HeardPlays();
    HeardPlays(const HeardPlays&) = delete;
    HeardPlays& operator=(const HeardPlays&) = delete;

    // Player 2 plays all along, too quietly for the recorder to count it.
    bool KeepBusy();
    // Cues player 1, waits until the device is as before says (gapMs after the end of the last
    // play), plays it to its end; nullopt, saying why, when that cannot be done.
    std::optional<Start> PlayOnce(Device before, qint64 gapMs, QString& why);
    // Plays a break of two items on player 1 and dumps it at position (in its second item);
    // the time from the dump to the end of its sound at the monitor, less than 0 where the
    // break fell silent before the dump.
    std::optional<qint64> DumpAt(float position, QString& why);

private:
    bool recordedUntil(qint64 ns) const;

    cPlayers& m_players;
    TemporaryCartStore& m_carts;
    MonitorRecorder& m_recorder;
    qint64 m_emptyNs = 0; // when player 1 last said it was empty
    QMetaObject::Connection m_emptied;
};
