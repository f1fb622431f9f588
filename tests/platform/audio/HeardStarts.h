#pragma once

#include "HeardSound.h"

#include <QString>
#include <QStringList>

#include <vector>

// The starts of one case of a bench as the recorder heard them. Every start counts: one heard
// short at its first frame heard, which is late; one not heard within the limit as never heard.
// Where the sink's own output is recorded too, it dates and decides (see HeardSound): a start the
// monitor did not hear whole but the sink rendered whole is said to be lost by the monitor alone
// and counted so; one the sink rendered short, broken or not at all, however the monitor heard
// it, is said to be lost by the program or the server, a miss. A bench that plays to a pipe sink
// cannot judge a start its record did not hold (NotHeldToRecord).
class HeardStarts {
public:
    // A start heard later than this after its command was not heard at all.
    static constexpr qint64 kHeardWithinNs = 500'000'000;

    // The start commanded at commandNs; label names it where it was not heard whole or the sink
    // rendered it short. engineNs: when the engine says its first frame played, 0 if unknown.
    void Add(const HeardSound& heard, qint64 commandNs, const QString& label, qint64 engineNs = 0);

    // Milliseconds from each command to its start heard; infinity for one never heard.
    const std::vector<double>& Ms() const { return m_ms; }
    int Count() const { return int(m_ms.size()); }
    // Not heard, or not heard whole; and what is said of each.
    int NotWhole() const { return int(m_notWhole.size()); }
    const QStringList& NotWholeSaid() const { return m_notWhole; }
    // Not judged by the sink's own record: it had none, or it was not read up to them in time.
    int NotHeldToRecord() const { return Count() - m_rendered; }
    // Why a bench that plays to a pipe sink cannot judge its starts.
    static constexpr const char* kNotHeldToRecord =
        "a start was not held to the sink's own record: the sink is no pipe sink, or its pipe "
        "was not read up to the start in time";

    // How many were heard, and whole, and how each was dated; then each not heard whole.
    void Print(const char* indent) const;

private:
    std::vector<double> m_ms;
    int m_heard = 0;
    int m_datedFromEnd = 0;
    int m_datedBySink = 0;
    qint64 m_mostUnheardNs = 0;
    QStringList m_notWhole;
    QStringList m_lostByTheMonitor;
    // Rendered short or broken within by no more than a rendering: how many, and by how much.
    int m_withinARendering = 0;
    qint64 m_mostRenderedShortNs = 0;
    qint64 m_mostRenderedGapsNs = 0;
    int m_rendered = 0;   // judged by the sink's own record
    int m_recordLate = 0; // its record not read up to them in time
};
