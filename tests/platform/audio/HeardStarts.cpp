#include "HeardStarts.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace {

double ms(qint64 ns) {
    return double(ns) / 1e6;
}

} // namespace

void HeardStarts::Add(const HeardSound& heard, qint64 commandNs, const QString& label) {
    const bool inTime = heard.OnsetNs != 0 && heard.OnsetNs - commandNs <= kHeardWithinNs;
    m_ms.push_back(inTime ? ms(heard.OnsetNs - commandNs)
                          : std::numeric_limits<double>::infinity());
    if (!inTime) {
        m_notWhole << label +
                          QStringLiteral(": nothing heard within %1 ms").arg(ms(kHeardWithinNs));
        return;
    }
    ++m_heard;
    if (heard.DatedBy == HeardSound::Dated::FromEnd) {
        ++m_datedFromEnd;
        m_mostUnheardNs = std::max(m_mostUnheardNs, heard.UnheardNs);
    }
    if (!heard.Whole)
        m_notWhole << label + QStringLiteral(": began %1 ms after its command, %2 ms of it heard "
                                             "whole up to %3 ms after, %4 ms silent where it "
                                             "began")
                                  .arg(ms(heard.OnsetNs - commandNs), 0, 'f', 2)
                                  .arg(ms(heard.EndNs - heard.OnsetNs), 0, 'f', 1)
                                  .arg(ms(heard.EndNs - commandNs), 0, 'f', 1)
                                  .arg(ms(heard.SilenceNs), 0, 'f', 1);
}

void HeardStarts::Print(const char* indent) const {
    std::printf("%sheard within %.0f ms: %d of %d, whole %d; dated by their first frame heard %d, "
                "from their end less their length %d (the sink resumed for them, its first "
                "rendering unheard: at most %.1f ms of a start)\n",
                indent, ms(kHeardWithinNs), m_heard, Count(), Count() - NotWhole(),
                m_heard - m_datedFromEnd, m_datedFromEnd, ms(m_mostUnheardNs));
    for (const QString& said : m_notWhole)
        std::printf("%snot heard whole: %s\n", indent, qPrintable(said));
}
