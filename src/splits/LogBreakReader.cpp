#include "LogBreakReader.h"

#include "AdvertLog_FN.h"

using AdvertLog_FN::Normalised;
namespace Current = AdvertLog_FN::Current;

LogBreakReader::LogBreakReader(const QString& chainCode, std::int32_t breakDate,
                               std::int32_t hdOffset, cBreakList& breaks)
    : m_chainCode(chainCode), m_ownCode(OwnCode(chainCode)), m_breaks(breaks),
      m_day(std::make_shared<LogDayLines>(breakDate, hdOffset)) {
    m_breaks.SetDayLines(m_day);
}

// A line in an older layout is normalised as often as the readers always have, so that odd
// lines that normalise to another older layout read as they always did; a line in the current
// layout is read as it stands.
std::optional<QStringView> LogBreakReader::OwnAdvertLine(QStringView line, const QString& chainCode,
                                                         const QString& ownCode,
                                                         NormalisedLine& store, float& time) {
    const QStringView first = Normalised(line, store.once);
    const QStringView second = Normalised(first, store.twice);
    const QStringView third = Normalised(second, store.thrice);
    time = Current::Time(second);
    if (!chainCode.isEmpty() && !Current::HasChainCode(second, ownCode))
        return std::nullopt;
    if (first.trimmed().isEmpty())
        return std::nullopt;
    return third;
}

void LogBreakReader::Line(QStringView line, QByteArrayView bytes, qint64 position) {
    if (line.isEmpty())
        return;
    float time = 0.0f;
    const std::optional<QStringView> own =
        OwnAdvertLine(line, m_chainCode, m_ownCode, m_store, time);
    if (m_breakTime >= 0.0f && time != m_breakTime)
        endBreak();
    if (m_breakTime < 0.0f || time != m_breakTime)
        m_breakTime = time;
    if (!own)
        return;
    if (m_day->Count() == m_breakStart)
        m_firstItemTime = Current::Time(*own);
    // Lines are read one byte a character, and normalising keeps them so.
    if (own->data() == line.data() && !bytes.isNull())
        m_day->Append(bytes, position);
    else
        m_day->Append(own->toLatin1(), position);
}

void LogBreakReader::endBreak() {
    if (m_day->Count() > m_breakStart)
        m_breaks.AppendLines(m_firstItemTime, m_breakStart, m_day->Count() - m_breakStart);
    m_breakStart = m_day->Count();
}

void LogBreakReader::Finish() {
    endBreak();
    m_finished = true;
}
