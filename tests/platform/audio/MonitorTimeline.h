#pragma once

#include <QtGlobal>

#include <deque>
#include <vector>

// When each frame of a recording at a sink's monitor played, from the sound server's answers
// about the recording stream rather than from when the frames arrived.
//
// The sink renders a block ahead of what plays and hands each rendering to the monitor at once,
// so a frame arrives up to a block before it plays, or later on a busy server, and renderings
// may arrive in bursts. An answer says up to which frame of the recording the sink has rendered
// and when the end of its rendering plays; the frames of a rendering play up to that end.
//
// A sink that takes audio back to play a change (a rewind) renders again from the moment it
// rewound to, but the monitor keeps what it had already passed on and gets only the part of the
// new rendering that lies past it. The recording from that moment to the end of the earlier
// rendering is then what was replaced, not what played. A rendering is a block long, so one
// that ends less than a block after the last began where it rewound to. A rendering may also be
// short when the streams it mixes hand it less; that one is made once the last has played,
// while a rendering anew is made, and reaches the recording, before.
//
// A sink that suspends drops what it had rendered ahead: the recording holds it, but it never
// played. An answer then says the sink has nothing rendered ahead (its end is when it was
// measured): what the recording got by then played, if at all, before. Without such an answer,
// the sink stopped somewhere in its last rendering before it resumed, and what the recording
// got of that only with the first rendering after the resume (the server hands the rendering
// before that to no monitor) is not known to have played at all.
class MonitorTimeline {
public:
    struct Span {
        qint64 StartNs;
        qint64 EndNs;
    };

    explicit MonitorTimeline(int rate) : m_rate(rate) {}

    // Frames of the recording from firstFrame on arrived at arrivedNs.
    void Arrived(qint64 firstFrame, qint64 arrivedNs);
    // An answer: the sink had rendered the recording up to renderedFrame and its rendering ends
    // at endNs; the server measured at measuredNs. It came answeredInNs after it was asked: a
    // server held up between measuring and stamping its answer says the end is later than it
    // is, by that much at most.
    void Add(qint64 renderedFrame, qint64 endNs, qint64 measuredNs, qint64 answeredInNs);

    // When a frame of the recording played; -1 before the first answer.
    qint64 NsOf(qint64 frame) const;
    // When the frames [firstFrame, endFrame) of the recording played, less what the sink
    // replaced; in order.
    std::vector<Span> SpansOf(qint64 firstFrame, qint64 endFrame) const;
    // Up to when what played is known: a rewind never goes back before the moment it is made.
    qint64 KnownUntilNs() const { return m_knownUntilNs; }
    // What the recording holds of these stretches never played: the sink replaced it, or dropped
    // it as it suspended.
    const std::vector<Span>& Replaced() const { return m_replaced; }

private:
    // The recording up to Frame plays up to EndNs.
    struct Rendered {
        qint64 Frame;
        qint64 EndNs;
        qint64 DoubtNs; // EndNs may be this much late
    };

    // Frames of the recording from Frame on arrived at Ns.
    struct Arrival {
        qint64 Frame;
        qint64 Ns;
    };

    std::vector<Rendered>::const_iterator holderOf(qint64 frame) const;
    qint64 framesNs(qint64 frames) const;
    qint64 blockNs() const;
    void rendered(const Rendered& last, const Rendered& next);
    void nothingAhead(const Rendered& last, const Rendered& now);
    bool stopKnown(const Rendered& last) const;
    void resumed(const Rendered& last, const Rendered& next, qint64 blockNs);
    bool arrivedBefore(qint64 frame, qint64 atNs) const;
    void addPlayed(Span span, std::vector<Span>& spans) const;

    const int m_rate;
    std::vector<Rendered> m_rendered;
    std::vector<Arrival> m_arrived;
    std::deque<qint64> m_blocks; // the lengths of the last renderings
    std::vector<Span> m_replaced;
    qint64 m_knownUntilNs = 0;
};
