#pragma once

#include "HeardSound.h"

#include <QString>
#include <QStringList>

#include <vector>

// The starts of one case of a bench as the recorder heard them. Every start counts: one heard
// short at its first frame heard, which is late; one not heard within the limit as never heard.
// Where the sink's own output is recorded too, each start the monitor did not hear whole is said
// to be lost by the monitor alone (rendered whole: counted so) or by the program or the server
// (rendered short or not at all: a miss).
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
    // Not heard, or not heard whole.
    int NotWhole() const { return int(m_notWhole.size()); }

    // How many were heard, and whole, and how each was dated; then each not heard whole.
    void Print(const char* indent) const;

private:
    std::vector<double> m_ms;
    int m_heard = 0;
    int m_datedFromEnd = 0;
    qint64 m_mostUnheardNs = 0;
    QStringList m_notWhole;
    QStringList m_lostByTheMonitor;
    int m_renderedShort = 0; // though heard whole
    qint64 m_mostRenderedShortNs = 0;
    QStringList m_renderedShortSaid; // beyond the sink's rendering
    int m_rendered = 0;              // judged by the sink's own record
};
