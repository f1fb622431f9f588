#pragma once

#include <QString>

#include <cstdint>
#include <map>

// What the links have received and not yet handled, per connection. A flood is taken a piece at
// a time, the connections in turn, so that the event loop has its turn between pieces and no
// connection waits for another's flood.
class ReceivedBacklog {
public:
    void Add(std::int32_t reference, const QString& data);
    void Drop(std::int32_t reference);
    bool IsEmpty() const { return m_waiting.empty(); }
    // The next piece of at most maxChars characters and the connection it came from; false when
    // nothing is waiting.
    bool Take(qsizetype maxChars, std::int32_t& reference, QString& piece);

private:
    struct Waiting {
        QString text;
        qsizetype from = 0; // taken up to here
    };
    std::map<std::int32_t, Waiting> m_waiting;
    std::int32_t m_lastTaken = 0;
};
