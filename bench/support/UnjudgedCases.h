#pragma once

#include "BenchSupport.h"
#include "HeardStarts.h"

#include <QStringList>

#include <cstdio>

// The cases of a bench of heard starts whose starts could not all be judged. Each is said where it
// ends and the bench goes on to its other cases, judging each on the starts it could judge; at the
// end a miss anywhere is a miss, whatever could not be judged, and otherwise a case not judged
// leaves the run unmeasured.
class UnjudgedCases {
public:
    // Where the case's starts could not all be judged, says why and how many, and notes the case.
    // toPipeSinks: see HeardStarts::WhyNotJudged.
    void Note(const QString& name, const HeardStarts& starts, bool toPipeSinks,
              const char* indent) {
        const char* why = starts.WhyNotJudged(toPipeSinks);
        if (!why)
            return;
        const int unjudged = why == HeardStarts::kNotHeldToRecord ? starts.NotHeldToRecord()
                                                                  : starts.CannotMeasure();
        std::printf("%scannot judge %d of %d starts (%s): %s\n", indent, unjudged, starts.Count(),
                    qPrintable(name), why);
        m_cases << QStringLiteral("%1 (%2 of its starts)").arg(name).arg(unjudged);
    }

    // Where no start of a case could be judged there is nothing to hold to its goal: no verdict,
    // neither met nor missed (the case is noted by Note).
    static bool NoneJudged(const HeardStarts& starts) {
        return starts.Ms().empty() && starts.CannotMeasure() > 0;
    }

    // A case's goal as BenchSupport::goal says it, or no verdict where none of its starts could be
    // judged; whether it was not missed.
    static bool Goal(const HeardStarts& starts, bool met, const char* text) {
        if (!NoneJudged(starts))
            return BenchSupport::goal(met, text);
        std::printf("  goal %s: not judged, none of the starts could be judged\n", text);
        return true;
    }

    // Each case noted, with how many of its starts could not be judged.
    QStringList Said() const { return m_cases; }

    // "cases whose starts could not all be judged: <n>[: <each>]".
    void Print() const {
        std::printf("cases whose starts could not all be judged: %lld%s%s\n",
                    static_cast<long long>(m_cases.size()), m_cases.isEmpty() ? "" : ": ",
                    qPrintable(m_cases.join(QStringLiteral("; "))));
    }

    // The run's exit status (see BenchSupport): a miss anywhere is a miss; otherwise a case not
    // judged, or stoppedBecause, why the run could not go on, leaves it unmeasured. Each is said.
    int Status(bool met, const char* stoppedBecause = nullptr) const {
        int unmeasured = 0;
        if (!m_cases.isEmpty()) {
            const QByteArray said = "the starts of these cases could not all be judged: " +
                                    m_cases.join(QStringLiteral("; ")).toUtf8();
            unmeasured = BenchSupport::cannotMeasure(said.constData());
        }
        if (stoppedBecause)
            unmeasured = BenchSupport::cannotMeasure(stoppedBecause);
        return BenchSupport::combinedStatus(BenchSupport::exitStatus(met), unmeasured);
    }

private:
    QStringList m_cases;
};
