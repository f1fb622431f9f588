/*
 * Judges each commanded start of a bench case from its HeardSound, tallying when it was heard,
 * whether it was whole, and what the sink's own record says, then prints a report. Add counts
 * every start and records how early the sink's record dated starts heard whole. It judges most
 * starts at once into m_tally against HeardSound::kDatingAccuracyNs, but keeps those with an
 * unknown onset and a known wholeness in m_datedEarly. settled() judges those kept starts on a
 * copy of the tally, using the accuracy measured over all starts added, so Ms, NotWhole,
 * CannotMeasure and Print reflect every Add made so far.
 */
#include "HeardStarts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace {

// Converts nanoseconds to fractional milliseconds, so 1'500'000 ns gives 1.5.
double ms(qint64 ns) {
    return double(ns) / 1e6;
}

// What the monitor heard of it.
QString heardAtTheMonitor(const HeardSound& heard, qint64 onsetNs, qint64 endNs, qint64 commandNs) {
    // Times are taken from the command. For a command at 0, an onset at 12 ms and an end at 112
    // ms, this reads "from 12.00 ms … to 112.0 ms (100.0 ms)".
    return QStringLiteral("heard at the monitor from %1 ms after its command to %2 ms (%3 ms), "
                          "%4 ms silent where it began")
        .arg(ms(onsetNs - commandNs), 0, 'f', 2)
        .arg(ms(endNs - commandNs), 0, 'f', 1)
        .arg(ms(endNs - onsetNs), 0, 'f', 1)
        .arg(ms(heard.SilenceNs), 0, 'f', 1);
}

// What the sink's own record holds of it.
QString rendered(const HeardSound& heard, qint64 commandNs) {
    // An empty string tells judge to add no "lost" clause, so starts with no record or an unread
    // record blame nobody. Whole gets one sentence, and the two partial cases fall through to the
    // detailed sentence below.
    switch (heard.SinkRendered) {
    case HeardSound::Rendered::NotRecorded:
    case HeardSound::Rendered::NotRead:
        return {};
    case HeardSound::Rendered::Nothing:
        return QStringLiteral("the sink rendered none of it");
    case HeardSound::Rendered::Whole:
        return QStringLiteral("the sink rendered it whole, %1 ms of sound from about %2 ms after "
                              "its command")
            .arg(ms(heard.RenderedNs), 0, 'f', 2)
            .arg(ms(heard.RenderedOnsetNs - commandNs), 0, 'f', 1);
    case HeardSound::Rendered::WithinARendering:
    case HeardSound::Rendered::Short:
        break;
    }
    QString said = QStringLiteral("the sink rendered %1 ms of its %2 ms from about %3 ms after its "
                                  "command")
                       .arg(ms(heard.RenderedNs), 0, 'f', 2)
                       .arg(ms(heard.LengthNs), 0, 'f', 0)
                       .arg(ms(heard.RenderedOnsetNs - commandNs), 0, 'f', 1);
    // The shortfall and the silent gaps are named only when positive, so a partial rendering with
    // neither keeps just the base sentence.
    if (heard.RenderedShortNs > 0)
        said += QStringLiteral(", short by %1 ms").arg(ms(heard.RenderedShortNs), 0, 'f', 2);
    if (heard.RenderedGapsNs > 0)
        said += QStringLiteral(", with %1 ms of silence within it")
                    .arg(ms(heard.RenderedGapsNs), 0, 'f', 2);
    return said;
}

// The sink's record of it, where its sounds lie from the command on, and the engine's own date
// of its first frame: what shows whether its beginning, a stretch within it or its end was lost.
QString record(const HeardSound& heard, qint64 commandNs, qint64 engineNs) {
    // Lists at most the first four rendered spans, each as start-end in ms after the command.
    constexpr size_t kShown = 4;
    QStringList spans;
    for (size_t n = 0; n < std::min(heard.RenderedSpans.size(), kShown); ++n)
        spans << QStringLiteral("%1-%2")
                     .arg(ms(heard.RenderedSpans[n].StartNs - commandNs), 0, 'f', 2)
                     .arg(ms(heard.RenderedSpans[n].EndNs - commandNs), 0, 'f', 2);
    QString said = spans.isEmpty() ? QString()
                                   : QStringLiteral("the sink rendered sound at %1 ms after its "
                                                    "command")
                                         .arg(spans.join(QStringLiteral(", ")));
    // An engineNs of 0 means the engine gave no date, so no engine span is added. When there is
    // one, the span runs from engineNs to engineNs plus the start's length, joined with "; " only
    // after spans text.
    if (engineNs != 0)
        said += (said.isEmpty() ? QString() : QStringLiteral("; ")) +
                QStringLiteral("the engine puts it at %1-%2 ms")
                    .arg(ms(engineNs - commandNs), 0, 'f', 2)
                    .arg(ms(engineNs + heard.LengthNs - commandNs), 0, 'f', 2);
    return said;
}

} // namespace

// Every call bumps m_count, and the counters below feed NotHeldToRecord and Print. Early-dating
// samples are kept even for starts deferred below, because they are what DatingAccuracyNs
// measures.
std::optional<double> HeardStarts::Add(const HeardSound& heard, qint64 commandNs,
                                       const QString& label, qint64 engineNs) {
    ++m_count;
    if (heard.HeldToRecord())
        ++m_rendered;
    if (heard.SinkRendered == HeardSound::Rendered::NotRead)
        ++m_recordLate;
    if (heard.EndDatedEarlyNs)
        m_endDatedEarlyMs.push_back(ms(*heard.EndDatedEarlyNs));
    if (heard.SinkDatedEarlyNs)
        m_sinkDatedEarlyMs.push_back(ms(*heard.SinkDatedEarlyNs));
    // Whether it began at once waits for the accuracy that all the starts measure.
    if (heard.OnsetUnknown && !heard.WholeUnknown) {
        // A deferred start stays out of m_tally, and nullopt here means "not yet", not "cannot
        // measure". settled() judges it later.
        m_datedEarly.push_back({heard, commandNs, label, engineNs});
        return std::nullopt;
    }
    // Judged now against the fixed default accuracy, and the result stays in m_tally for good.
    return judge(heard, commandNs, label, engineNs, HeardSound::kDatingAccuracyNs, m_tally);
}

// Static and writing only to the tally it is given, so settled() can rerun it on a copy without
// changing m_tally.
std::optional<double> HeardStarts::judge(const HeardSound& heard, qint64 commandNs,
                                         const QString& label, qint64 engineNs, qint64 accuracyNs,
                                         Tally& tally) {
    const QString sink = rendered(heard, commandNs);
    const QString evidence = record(heard, commandNs, engineNs);
    // The sink text and the record evidence are each optional: either one alone still produces a
    // clause, and with neither, lost is empty.
    const QString lost = (sink.isEmpty() ? QString()
                                         : QStringLiteral("; ") + sink +
                                               QStringLiteral(": the program or the server lost "
                                                              "it")) +
                         (evidence.isEmpty() ? QString() : QStringLiteral(" (") + evidence + ')');
    // What the monitor heard of it, where the sink's record or its end dates it instead.
    const bool held = heard.HeldToRecord();
    // When the start was dated from its end, the monitor heard it only from UnheardNs after the
    // dated onset. An onset of 10 ms with 3 ms unheard shows the monitor from 13 ms.
    const qint64 heardOnsetNs = heard.DatedBy == HeardSound::Dated::FromEnd
                                    ? heard.OnsetNs + heard.UnheardNs
                                    : heard.OnsetNs;
    // For a start held to the record, a MonitorOnsetNs of 0 means the monitor heard nothing at
    // all.
    const QString monitor =
        !held || heard.MonitorOnsetNs != 0
            ? heardAtTheMonitor(heard, held ? heard.MonitorOnsetNs : heardOnsetNs,
                                held ? heard.MonitorEndNs : heard.EndNs, commandNs)
            : QStringLiteral("nothing heard at the monitor");
    // An unmeasurable start adds no Ms entry. Its message depends on OnsetUnknown: either it was
    // dated too early to trust, or a resumed sink left its first UnheardNs unheard.
    if (!heard.Measured()) {
        tally.CannotMeasure
            << label + QStringLiteral(": ") + monitor +
                   (heard.OnsetUnknown
                        ? QStringLiteral("; the sink's record dates it %1 ms before its command, "
                                         "more than the dating strays (%2 ms): when it began "
                                         "cannot be told")
                              .arg(ms(heard.DatedEarlyNs), 0, 'f', 2)
                              .arg(ms(accuracyNs), 0, 'f', 2)
                        : QStringLiteral("; the sink resumed for it, and nothing but the monitor, "
                                         "deaf to the sink's first rendering, heard it: whether "
                                         "its first %1 ms played cannot be told")
                              .arg(ms(heard.UnheardNs), 0, 'f', 2));
        return std::nullopt;
    }
    // An OnsetNs of 0 counts as never heard. A command at 1.0 s with an onset at 1.6 s is 600 ms
    // late, over the 500 ms limit, so it is recorded as infinity.
    const bool inTime = heard.OnsetNs != 0 && heard.OnsetNs - commandNs <= kHeardWithinNs;
    tally.Ms.push_back(inTime ? ms(heard.OnsetNs - commandNs)
                              : std::numeric_limits<double>::infinity());
    if (!inTime) {
        tally.NotWhole
            << label + QStringLiteral(": nothing heard within %1 ms").arg(ms(kHeardWithinNs)) +
                   lost;
        // A start never heard goes into NotWhole with infinity and skips every dating count below.
        return tally.Ms.back();
    }
    ++tally.Heard;
    // Only starts heard in time count towards how far before their command the record dated them.
    if (heard.DatedEarlyNs > 0) {
        ++tally.DatedEarly;
        tally.MostDatedEarlyNs = std::max(tally.MostDatedEarlyNs, heard.DatedEarlyNs);
    }
    if (heard.DatedBy == HeardSound::Dated::BySink)
        ++tally.DatedBySink;
    if (heard.DatedBy == HeardSound::Dated::FromEnd) {
        ++tally.DatedFromEnd;
        tally.MostUnheardNs = std::max(tally.MostUnheardNs, heard.UnheardNs);
    }
    // Lists starts the monitor heard short or not at all while the sink rendered them whole,
    // giving the onset they were counted from.
    if (heard.LostByTheMonitor)
        tally.LostByTheMonitor << label + QStringLiteral(": ") + monitor + QStringLiteral("; ") +
                                      sink +
                                      QStringLiteral(": counted from %1 ms after its command")
                                          .arg(ms(heard.OnsetNs - commandNs), 0, 'f', 2);
    // A start cut by no more than one rendering is counted whole, but its shortfall and gaps are
    // kept as maxima for Print.
    if (heard.SinkRendered == HeardSound::Rendered::WithinARendering) {
        ++tally.WithinARendering;
        tally.MostRenderedShortNs = std::max(tally.MostRenderedShortNs, heard.RenderedShortNs);
        tally.MostRenderedGapsNs = std::max(tally.MostRenderedGapsNs, heard.RenderedGapsNs);
    }
    // NotWhole also gathers starts heard in time but not whole. These still return their
    // milliseconds.
    if (!heard.Whole)
        tally.NotWhole << label + QStringLiteral(": ") + monitor + lost;
    return tally.Ms.back();
}

// Takes the largest early dating from both kinds of sample and converts it back to ns, rounding
// up. It never goes below kDatingAccuracyNs: a largest sample of 0.75 ms gives 750000 ns, unless
// the default is larger.
qint64 HeardStarts::DatingAccuracyNs() const {
    double mostMs = 0.0;
    for (const double earlyMs : m_endDatedEarlyMs)
        mostMs = std::max(mostMs, earlyMs);
    for (const double earlyMs : m_sinkDatedEarlyMs)
        mostMs = std::max(mostMs, earlyMs);
    return std::max(HeardSound::kDatingAccuracyNs, qint64(std::ceil(mostMs * 1e6)));
}

// Works on a copy, so repeated calls from the accessors never count a deferred start twice.
HeardStarts::Tally HeardStarts::settled() const {
    Tally tally = m_tally;
    const qint64 accuracyNs = DatingAccuracyNs();
    for (const DatedEarly& early : m_datedEarly) {
        HeardSound heard = early.Heard;
        // Replaces the flag Add saw. A start dated early by no more than the measured accuracy no
        // longer has an unknown onset, and judge then treats it by HeardSound::Measured like any
        // other start.
        heard.OnsetUnknown = heard.DatedEarlyNs > accuracyNs;
        judge(heard, early.CommandNs, early.Label, early.EngineNs, accuracyNs, tally);
    }
    return tally;
}

// For pipe-sink benches, a start not held to the record outranks any unmeasurable one. nullptr
// means every start could be judged.
const char* HeardStarts::WhyNotJudged(bool toPipeSinks) const {
    if (toPipeSinks && NotHeldToRecord() > 0)
        return kNotHeldToRecord;
    return CannotMeasure() > 0 ? kCannotMeasure : nullptr;
}

void HeardStarts::Print(const char* indent) const {
    // Settles once and reuses that tally, because each accessor call would rerun the deferred
    // judging.
    const Tally tally = settled();
    // Whole is Count less NotWhole less CannotMeasure, so 10 starts with 2 not whole and 1
    // unmeasurable show 7. Starts dated by their first frame are those heard, less those dated
    // from their end or by the sink.
    std::printf("%sheard within %.0f ms: %d of %d, whole %d; dated by their first frame heard %d, "
                "from their end less their length %d (the sink resumed for them, its first "
                "rendering unheard: at most %.1f ms of a start), where the sink rendered them, a "
                "rendering late, the monitor having heard none of them %d\n",
                indent, ms(kHeardWithinNs), tally.Heard, Count(),
                Count() - int(tally.NotWhole.size()) - int(tally.CannotMeasure.size()),
                tally.Heard - tally.DatedFromEnd - tally.DatedBySink, tally.DatedFromEnd,
                ms(tally.MostUnheardNs), tally.DatedBySink);
    // For an even count, the "median" is the upper of the two middle values: with 4 sorted values
    // it is index 2.
    const auto spread = [](const std::vector<double>& values) {
        if (values.empty())
            return QStringLiteral("none");
        std::vector<double> sorted = values;
        std::sort(sorted.begin(), sorted.end());
        return QStringLiteral("%1 starts, min %2 ms, median %3 ms, max %4 ms")
            .arg(sorted.size())
            .arg(sorted.front(), 0, 'f', 2)
            .arg(sorted[sorted.size() / 2], 0, 'f', 2)
            .arg(sorted.back(), 0, 'f', 2);
    };
    std::printf("%sthe dating's accuracy, how far before the onset heard of a start heard whole "
                "its record put it: from its end less what the sink rendered %s; from the sink's "
                "first frame, a rendering late, %s; taken as %.2f ms\n",
                indent, qPrintable(spread(m_endDatedEarlyMs)),
                qPrintable(spread(m_sinkDatedEarlyMs)), ms(DatingAccuracyNs()));
    if (tally.DatedEarly > 0)
        std::printf("%sdated before their command within the dating's accuracy, counted at once: "
                    "%d, at most %.2f ms before it\n",
                    indent, tally.DatedEarly, ms(tally.MostDatedEarlyNs));
    // m_rendered counts every start held to the record, judged or deferred.
    if (m_rendered > 0)
        std::printf("%sheld to the sink's own record of what it rendered: %d; heard short or not "
                    "at all at the monitor alone, rendered whole and counted so: %d\n",
                    indent, m_rendered, int(tally.LostByTheMonitor.size()));
    if (NotHeldToRecord() > 0)
        std::printf("%snot held to the sink's own record: %d, of them %d because it was not read "
                    "up to them in time\n",
                    indent, NotHeldToRecord(), m_recordLate);
    for (const QString& said : tally.LostByTheMonitor)
        std::printf("%slost by the monitor alone: %s\n", indent, qPrintable(said));
    if (tally.WithinARendering > 0)
        std::printf("%srendered short or broken by no more than a rendering, counted whole: %d, "
                    "short by at most %.2f ms, at most %.2f ms silent within (of a start mixed "
                    "into a running stream, what the sink, which cannot rewind, had rendered "
                    "before the change got there)\n",
                    indent, tally.WithinARendering, ms(tally.MostRenderedShortNs),
                    ms(tally.MostRenderedGapsNs));
    // Each line carries its label and what the monitor and the sink saw, as judge composed it.
    for (const QString& said : tally.NotWhole)
        std::printf("%snot heard whole: %s\n", indent, qPrintable(said));
    for (const QString& said : tally.CannotMeasure)
        std::printf("%scannot measure: %s\n", indent, qPrintable(said));
}
