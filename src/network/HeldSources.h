#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <map>

class HeldAnswer;
class LinkChannel;

// Sources whose answer takes many turns of the event loop (a long range of break lengths, an
// answer that waits for the item store). While it is made, the source's link reads no further
// and the lines that source had already sent wait here, so that its answers keep the order of
// its questions; other sources are answered meanwhile.
class HeldSources {
public:
    using LineHandler = std::function<void(std::int32_t source, const QString& line)>;

    explicit HeldSources(LineHandler handler);
    ~HeldSources();
    HeldSources(const HeldSources&) = delete;
    HeldSources& operator=(const HeldSources&) = delete;

    bool IsHeld(std::int32_t source) const;
    // Held for that link of the source, not for one that has taken its place.
    bool IsHeldBy(std::int32_t source, const LinkChannel* channel) const;
    // The source's link reads nothing more until Release, which also ends the job. A link whose
    // peer goes meanwhile is released at once: nobody would take the answer, and what the peer
    // sent after its question is still handled.
    void Hold(std::int32_t source, LinkChannel* channel, HeldAnswer* job);
    // A line of a held source, handled once the source is released.
    void Keep(std::int32_t source, const QString& line);
    // The answer went, or nobody waits for it (the source has gone): the job ends, the kept
    // lines are handled in order (one of them may hold the source again, and the rest then wait
    // for that answer), and then the link reads on.
    void Release(std::int32_t source);

private:
    struct Held {
        QPointer<LinkChannel> channel;
        QPointer<HeldAnswer> job;
        QStringList lines;
        QMetaObject::Connection gone;
    };
    static void endJob(const Held& held);

    LineHandler m_handler;
    std::map<std::int32_t, Held> m_held;
};
