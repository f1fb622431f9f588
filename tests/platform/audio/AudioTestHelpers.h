#pragma once

#include "Clock.h"
#include "IPlayers.h"
#include "PlayerCodes.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

// Waits, running the event loop, until the condition holds or the time is up. The limit is
// generous because the decoding thread may get little CPU on a loaded machine.
inline bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = 30000) {
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Waits until the player has played up to seconds (or is empty), then delivers the events raised
// on the way: they reach the player queued, after its position has moved on.
inline bool PlayedUpTo(const IPlayer& player, double seconds) {
    const bool reached = WaitUntil([&] {
        return player.Status() == PlayerCodes::kStatusEmpty || player.Position() >= seconds - 1e-4;
    });
    QCoreApplication::sendPostedEvents();
    return reached;
}

// Every event the players raise, in order.
class PlayerEventLog : public QObject {
public:
    struct Entry {
        int Player;
        int Code;
        QString Reference;
        float Value1;
        float Value2;
        QString Text;
    };

    explicit PlayerEventLog(IPlayers& players) {
        connect(&players, &IPlayers::PlayerEvent, this,
                [this](int player, int code, const QString& reference, float value1, float value2,
                       const QString& text, const QString&) {
                    m_entries.append({player, code, reference, value1, value2, text});
                });
    }

    const QList<Entry>& Entries() const { return m_entries; }
    // The codes in order, without time reports and volume changes.
    QList<int> Codes(int player = 0) const {
        QList<int> codes;
        for (const Entry& entry : m_entries) {
            if (entry.Code != 111 && entry.Code != 102 && (player == 0 || entry.Player == player))
                codes.append(entry.Code);
        }
        return codes;
    }
    bool Has(int code, int player = 0) const { return Codes(player).contains(code); }
    int Count(int code) const {
        return int(std::count_if(m_entries.cbegin(), m_entries.cend(),
                                 [code](const Entry& entry) { return entry.Code == code; }));
    }
    void Clear() { m_entries.clear(); }

private:
    QList<Entry> m_entries;
};

// Moves the manual clock on in small steps, letting the silent output catch up after each.
inline void RunClock(qint64 milliseconds, qint64 stepMs = 20) {
    for (qint64 done = 0; done < milliseconds; done += stepMs) {
        Clock::advance(std::min(stepMs, milliseconds - done));
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}
