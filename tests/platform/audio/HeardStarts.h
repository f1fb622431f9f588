#pragma once

#include "HeardSound.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The starts of one case of a bench as the recorder heard them. Every start counts: one heard
// short at its first frame heard, which is late; one not heard within the limit as never heard.
// Where the sink's own output is recorded too, it dates and decides (see HeardSound): a start the
// monitor did not hear whole but the sink rendered whole is said to be lost by the monitor alone
// and counted so; one the sink rendered short, broken or not at all, however the monitor heard
// it, is said to be lost by the program or the server, a miss. A bench that plays to a pipe sink
// cannot judge a start its record did not hold (NotHeldToRecord). A start that nothing can judge
// whole or short, or date (HeardSound::Measured), is no figure and no verdict: it is said, and
// the bench cannot measure (CannotMeasure). A start the record dates before its command by no
// more than the dating strays, measured on the starts heard whole, began at once.
class HeardStarts {
public:
    // A start heard later than this after its command was not heard at all.
    static constexpr qint64 kHeardWithinNs = 500'000'000;

    // The start commanded at commandNs; label names it where it was not heard whole or the sink
    // rendered it short. engineNs: when the engine says its first frame played, 0 if unknown.
    // Gives its milliseconds as Ms() holds them, none where it cannot be measured, or not yet:
    // a start dated before its command by more than HeardSound::kDatingAccuracyNs is judged
    // against the accuracy measured on all the starts added.
    std::optional<double> Add(const HeardSound& heard, qint64 commandNs, const QString& label,
                              qint64 engineNs = 0);

    // Milliseconds from each command to its start heard, of every start measured; infinity for
    // one never heard; 0 for one dated before its command within the dating's accuracy.
    std::vector<double> Ms() const { return settled().Ms; }
    int Count() const { return m_count; }
    // Not heard, or not heard whole; and what is said of each.
    int NotWhole() const { return int(settled().NotWhole.size()); }
    QStringList NotWholeSaid() const { return settled().NotWhole; }
    // Not judged by the sink's own record: it had none, or it was not read up to them in time.
    int NotHeldToRecord() const { return Count() - m_rendered; }
    // Why a bench that plays to a pipe sink cannot judge its starts.
    static constexpr const char* kNotHeldToRecord =
        "a start was not held to the sink's own record: the sink is no pipe sink, or its pipe "
        "was not read up to the start in time";
    // Neither judged whole or short nor dated; and what is said of each.
    int CannotMeasure() const { return int(settled().CannotMeasure.size()); }
    QStringList CannotMeasureSaid() const { return settled().CannotMeasure; }
    static constexpr const char* kCannotMeasure =
        "a start could not be judged whole or short, or dated: nothing but the monitor heard a "
        "start from a sink that resumed for it, or the sink's record dates it before its command "
        "by more than the dating's accuracy";
    // Why the bench cannot judge its starts, or nothing; a bench that plays to pipe sinks holds
    // every start to their record.
    const char* WhyNotJudged(bool toPipeSinks) const;
    // How far before its command a start may be dated and still have begun at once: the larger
    // of HeardSound::kDatingAccuracyNs and the most any start heard whole from its onset was
    // dated before that onset by the sink's record.
    qint64 DatingAccuracyNs() const;

    // How many were heard, and whole, and how each was dated; then each not heard whole.
    void Print(const char* indent) const;

private:
    // All that the starts judged add up to.
    struct Tally {
        std::vector<double> Ms;
        QStringList CannotMeasure;
        int Heard = 0;
        int DatedFromEnd = 0;
        int DatedBySink = 0;
        qint64 MostUnheardNs = 0;
        QStringList NotWhole;
        QStringList LostByTheMonitor;
        // Rendered short or broken within by no more than a rendering: how many, and by how much.
        int WithinARendering = 0;
        qint64 MostRenderedShortNs = 0;
        qint64 MostRenderedGapsNs = 0;
        // Dated before the command within the dating's accuracy, counted at once.
        int DatedEarly = 0;
        qint64 MostDatedEarlyNs = 0;
    };
    // A start dated before its command by more than the accuracy taken before measuring.
    struct DatedEarly {
        HeardSound Heard;
        qint64 CommandNs;
        QString Label;
        qint64 EngineNs;
    };

    static std::optional<double> judge(const HeardSound& heard, qint64 commandNs,
                                       const QString& label, qint64 engineNs, qint64 accuracyNs,
                                       Tally& tally);
    // The tally with every start dated early judged against the accuracy measured.
    Tally settled() const;

    int m_count = 0;
    int m_rendered = 0;   // judged by the sink's own record
    int m_recordLate = 0; // its record not read up to them in time
    Tally m_tally;
    std::vector<DatedEarly> m_datedEarly;
    // How far before the onset heard each dating of the record put a start heard whole.
    std::vector<double> m_endDatedEarlyMs;
    std::vector<double> m_sinkDatedEarlyMs;
};
