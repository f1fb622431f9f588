/*
 * Records the network as it stands when a question opens: the splits' current break and the day
 * the question is about. It also listens to the splits' BreakStarted signal and collects every
 * break that starts while the question waits. When the answer comes, CueRefusal and BreakRefusal
 * compare the splits' break now against that record. Each returns a message ending in "Nothing was
 * changed.", or an empty string when the answer may go ahead. The list of started breaks sits
 * behind a shared_ptr that the signal's lambda also holds, and the destructor breaks that
 * connection.
 */
#include "cNetworkMoment.h"

#include "IDateTimeUtility.h"
#include "cSplit.h"
#include "cSplits.h"

#include <QLocale>

#include <cmath>

namespace {

// Appended to every refusal text.
const QString kNothingChanged = QStringLiteral(".\nNothing was changed.");

// Break times are kept as floats: the same break read twice may differ in its last bits.
bool sameBreak(const SDDateTime& a, const SDDateTime& b) {
    // Half a second of slack on the same day: 43200.0 and 43200.3 count as one break, 43200.0 and
    // 43201.0 do not.
    return a.Day == b.Day && std::fabs(a.Seconds - b.Seconds) < 0.5f;
}

QString dayText(std::int32_t day) {
    // Day 0 or below reads "no day"; any other day is turned into a date and always formatted in
    // English, whatever the system locale.
    return day > 0
               ? QLocale(QLocale::English)
                     .toString(SDDateTime{day, 0.0f}.date(), QStringLiteral("dddd, d MMMM yyyy"))
               : QStringLiteral("no day");
}

} // namespace

// Delegates with the day of the splits' current break, or with today's day from NowSD when that
// break carries no day (Day 0 or less).
cNetworkMoment::cNetworkMoment(cSplits& splits)
    : cNetworkMoment(splits, splits.GetCurrentBreakDate().Day > 0 ? splits.GetCurrentBreakDate().Day
                                                                  : IDateTimeUtility::NowSD().Day) {
}

cNetworkMoment::cNetworkMoment(cSplits& splits, std::int32_t day)
    : m_splits(&splits), m_networkBreak(splits.GetCurrentBreakDate()), m_day(day) {
    // The lambda captures the shared list rather than this, so each start it records lands in the
    // same list that PlayedSince and CueRefusal read.
    m_listening =
        QObject::connect(&splits, &cSplits::BreakStarted,
                         [started = m_started](const SDDateTime& at) { started->append(at); });
    // A break that plays as the question opens plays on while it waits.
    if (splits.LogRunning())
        m_started->append(m_networkBreak);
}

cNetworkMoment::~cNetworkMoment() {
    QObject::disconnect(m_listening);
}

bool cNetworkMoment::PlayedSince(const SDDateTime& named) const {
    for (const SDDateTime& started : *m_started) {
        if (sameBreak(started, named))
            return true;
    }
    return false;
}

cSplit* cNetworkMoment::SplitOffItsDay(const std::function<bool(const cSplit&)>& counts) const {
    if (!m_splits)
        return nullptr;
    // Splits are numbered 1 to NumberSplits; null splits and those the filter rejects are skipped,
    // and an empty filter lets every split count.
    for (int n = 1; n <= m_splits->NumberSplits(); ++n) {
        cSplit* split = m_splits->Split(n);
        if (split && (!counts || counts(*split)) && split->GetCurrentBreakDate().Day != m_day)
            return split;
    }
    return nullptr;
}

QString cNetworkMoment::BreakText(const SDDateTime& at) {
    // Seconds of the day rounded to the millisecond as a time of day, e.g. 46260.4 gives
    // "12:51:00".
    const QTime time = QTime(0, 0).addMSecs(std::lround(double(at.Seconds) * 1000.0));
    return time.toString(QStringLiteral("HH:mm:ss")) + QStringLiteral(" on ") + dayText(at.Day);
}

QString cNetworkMoment::dayRefusal(const QString& what) const {
    // With the splits gone, the day moved to reads "no day".
    const std::int32_t now = m_splits ? m_splits->GetCurrentBreakDate().Day : 0;
    return QStringLiteral("The splits moved from %1 to %2 while %3 was open")
               .arg(dayText(m_day), dayText(now), what) +
           kNothingChanged;
}

QString cNetworkMoment::CueRefusal(const QString& what) const {
    if (!m_splits)
        return QString();
    const SDDateTime now = m_splits->GetCurrentBreakDate();
    // Checked in this order, and only the first that applies is reported: day changed, a break
    // started, network's break differs. A current break with no day skips the day check.
    if (now.Day > 0 && now.Day != m_day)
        return dayRefusal(what);
    // Names the break that started last.
    if (!m_started->isEmpty())
        return QStringLiteral("The break of %1 went on air while %2 was open")
                   .arg(BreakText(m_started->last()), what) +
               kNothingChanged;
    if (!sameBreak(now, m_networkBreak))
        return QStringLiteral("The network's break changed to %1 while %2 was open")
                   .arg(now.Day > 0 ? BreakText(now) : QStringLiteral("none"), what) +
               kNothingChanged;
    return QString();
}

QString cNetworkMoment::BreakRefusal(const SDDateTime& named, const QString& what) const {
    if (!m_splits)
        return QString();
    const SDDateTime now = m_splits->GetCurrentBreakDate();
    // The named break's own day is compared here, not the question's day.
    if (now.Day > 0 && now.Day != named.Day)
        return dayRefusal(what);
    if (PlayedSince(named))
        return QStringLiteral("The break of %1 went on air while %2 was open")
                   .arg(BreakText(named), what) +
               kNothingChanged;
    return QString();
}
