/*
 * Reads the file in blocks of kBlockBytes, gathering each line's bytes in m_line until a line feed
 * and then handing them to endLine. endLine works out the line's cut flag, its shown time and the
 * start row before adding the line to the rows. The block, the place in it and the half-read line
 * are kept between calls of ReadFor, so a line may run across blocks and across calls.
 */
#include "AdLogViewerReader.h"

#include "AdLogViewerRows.h"
#include "AdvertLog_FN.h"

namespace {

// The clock is looked at after this many lines, and after every block.
constexpr int kLinesBetweenLooks = 256;

} // namespace

AdLogViewerReader::AdLogViewerReader(const QString& path, float startTime)
    : m_file(path), m_startTime(startTime) {}

bool AdLogViewerReader::Open() {
    return m_file.open(QIODevice::ReadOnly);
}

void AdLogViewerReader::takeIntoLine(qsizetype end) {
    m_lineStarted = m_lineStarted || end > m_at;
    // A line already longer than what is kept takes nothing more.
    while (m_at < end && m_line.size() <= kLongestLine) {
        // One byte beyond kLongestLine is kept so that endLine can tell the line was longer: at
        // 2040 bytes the room is 9.
        const qsizetype room = kLongestLine + 1 - m_line.size();
        const QByteArrayView piece =
            QByteArrayView(m_block).sliced(m_at, std::min(room, end - m_at));
        m_line += piece;
        if (piece.contains('\r'))
            m_line.replace("\r", "");
        m_at += piece.size();
    }
    // Whatever lay beyond the room is passed over here.
    m_at = end;
}

void AdLogViewerReader::endLine(AdLogViewerRows& rows) {
    const bool cut = m_line.size() > kLongestLine;
    if (cut) {
        m_line.truncate(kLongestLine);
        // A cut through an escape of the notes would spoil the decoding of all of them.
        const qsizetype percent = m_line.lastIndexOf('%');
        // A % among the last two bytes starts an escape that the cut split, as with % at 2046 of
        // 2048, so the line ends before it.
        if (percent >= 0 && percent >= m_line.size() - 2)
            m_line.truncate(percent);
    }
    m_text.resize(0);
    m_text.append(QLatin1StringView(m_line));
    float shownTime = -1.0f;
    if (m_text.trimmed().isEmpty()) {
        m_previousTime = -1.0f;
    } else {
        const float time = AdvertLog_FN::GetAdLogLineTime(m_text);
        // Only a time later than the one before is shown: times 10, 10, 12 show 10, nothing, 12.
        if (time > m_previousTime) {
            shownTime = time;
            m_previousTime = time;
            if (m_startRow < 0 && time >= m_startTime)
                m_startRow = m_rows;
        }
    }
    rows.Add(m_line, cut, shownTime);
    ++m_rows;
    m_line.resize(0);
    m_lineStarted = false;
}

AdLogViewerReader::Step AdLogViewerReader::ReadFor(int milliseconds, AdLogViewerRows& rows) {
    QElapsedTimer slice;
    slice.start();
    int lines = 0;
    for (;;) {
        if (m_at >= m_block.size()) {
            if (slice.hasExpired(milliseconds))
                return Step::More;
            m_block.resize(kBlockBytes);
            const qint64 read = m_file.read(m_block.data(), kBlockBytes);
            m_block.resize(std::max<qint64>(read, 0));
            m_at = 0;
            if (read < 0)
                return Step::Failed;
            if (read == 0) {
                // A last line without a line feed is still added.
                if (m_lineStarted)
                    endLine(rows);
                return Step::Done;
            }
        }
        const qsizetype feed = m_block.indexOf('\n', m_at);
        if (feed < 0) {
            takeIntoLine(m_block.size());
            continue;
        }
        takeIntoLine(feed);
        m_at = feed + 1;
        endLine(rows);
        if (++lines % kLinesBetweenLooks == 0 && slice.hasExpired(milliseconds))
            return Step::More;
    }
}
