/*
 * Keeps each added line's bytes in pieces of kChunkBytes, along with its start, its shown time and
 * whether it was cut, and decodes cells from those bytes only when the view asks. Added rows stay
 * out of the view until Publish reports them. data fills all cells of one row at once and keeps
 * them while the view walks that row's columns. For the Time and Cart columns it notes a row for
 * each digit pattern and the row with the longest text, for measuring widths.
 */
#include "AdLogViewerRows.h"

#include "AdvertLog_FN.h"
#include "IDateTimeUtility.h"

#include <algorithm>

namespace {

// Texts are told apart by their pattern for their width; more patterns than this in one column
// are not worth measuring one by one.
constexpr int kMostShapes = 64;

// Each digit becomes 0, so 12:05 and 09:41 share the pattern 00:00.
QString shapeOf(const QString& text) {
    QString shape = text;
    for (QChar& c : shape) {
        if (c.isDigit())
            c = QLatin1Char('0');
    }
    return shape;
}

} // namespace

AdLogViewerRows::AdLogViewerRows(QStringList headers, QObject* parent)
    : QAbstractTableModel(parent), m_headers(std::move(headers)) {}

void AdLogViewerRows::Reset(std::int32_t hdOffset) {
    beginResetModel();
    m_hdOffset = hdOffset;
    m_chunks = {};
    m_starts = {};
    m_times = {};
    m_cutRows = {};
    m_published = 0;
    m_timeShapes = {};
    m_cartShapes = {};
    // The cached row is forgotten too, so no cells of the old file are shown.
    m_cachedRow = -1;
    endResetModel();
}

void AdLogViewerRows::Add(QByteArrayView line, bool cut, float shownTime) {
    const int row = static_cast<int>(m_starts.size());
    // A start is kept as piece * kChunkBytes + offset, so it has to lie inside its piece: a
    // full piece takes no further line, not even an empty one.
    if (m_chunks.empty() || m_chunks.back().size() >= kChunkBytes ||
        m_chunks.back().size() + line.size() > kChunkBytes) {
        // At 262140 bytes a line of 10 would end at 262150, past the piece, so a new piece starts;
        // a line longer than kChunkBytes gets a piece sized to fit.
        m_chunks.emplace_back();
        m_chunks.back().reserve(std::max(kChunkBytes, line.size()));
    }
    QByteArray& chunk = m_chunks.back();
    // Piece 2 at offset 100 is kept as 2 * 262144 + 100.
    m_starts.push_back(qint64(m_chunks.size() - 1) * kChunkBytes + chunk.size());
    m_times.push_back(shownTime);
    chunk += line;
    // Rows are added in order, so m_cutRows stays sorted for the binary search in cellOf.
    if (cut)
        m_cutRows.push_back(row);
    if (shownTime >= 0.0f)
        noteShape(m_timeShapes, Cell(row, TimeColumn), row);
    noteShape(m_cartShapes, Cell(row, CartColumn), row);
}

void AdLogViewerRows::noteShape(TextShapes& shapes, const QString& text, int row) {
    if (text.isEmpty())
        return;
    // The longest text is kept apart, as its pattern may come after kMostShapes has stopped new
    // patterns.
    if (text.size() > shapes.longest) {
        shapes.longest = text.size();
        shapes.longestRow = row;
    }
    if (shapes.rowOfShape.size() < kMostShapes)
        shapes.rowOfShape.insert(shapeOf(text), row);
}

void AdLogViewerRows::Publish() {
    const int added = static_cast<int>(m_starts.size());
    if (added == m_published)
        return;
    // With 100 published and 350 added, rows 100 to 349 are reported.
    beginInsertRows(QModelIndex(), m_published, added - 1);
    m_published = added;
    endInsertRows();
}

int AdLogViewerRows::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_published;
}

int AdLogViewerRows::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_headers.size());
}

QVariant AdLogViewerRows::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_published)
        return {};
    // All cells of the row are worked out at once, so the line is decoded once while the view asks
    // for each column.
    if (m_cachedRow != index.row()) {
        const QString line = lineText(index.row());
        m_cachedCells.clear();
        for (int column = 0; column < columnCount(); ++column)
            m_cachedCells.append(cellOf(line, column, index.row()));
        m_cachedRow = index.row();
    }
    return m_cachedCells.value(index.column());
}

QVariant AdLogViewerRows::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return m_headers.value(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

QString AdLogViewerRows::lineText(int row) const {
    const auto at = static_cast<std::size_t>(row);
    const qint64 start = m_starts[at];
    const QByteArray& chunk = m_chunks[static_cast<std::size_t>(start / kChunkBytes)];
    const qint64 offset = start % kChunkBytes;
    const bool nextInChunk =
        at + 1 < m_starts.size() && m_starts[at + 1] / kChunkBytes == start / kChunkBytes;
    // The line ends at the next start when that lies in the same piece, else at the end of its
    // piece.
    const qint64 end = nextInChunk ? m_starts[at + 1] % kChunkBytes : chunk.size();
    return QString::fromLatin1(chunk.constData() + offset, end - offset);
}

QString AdLogViewerRows::Cell(int row, int column) const {
    if (row < 0 || static_cast<std::size_t>(row) >= m_starts.size())
        return QString();
    return cellOf(lineText(row), column, row);
}

// An empty line, or one of blanks only, shows no cells at all.
QString AdLogViewerRows::cellOf(const QString& line, int column, int row) const {
    if (line.trimmed().isEmpty())
        return QString();
    const auto at = static_cast<std::size_t>(row);
    switch (column) {
    case TimeColumn:
        return m_times[at] >= 0.0f
                   ? IDateTimeUtility::SecondsToText(m_times[at], IDateTimeUtility::fmtTimeOfDay)
                   : QString();
    case CartColumn:
        return AdvertLog_FN::GetAdLogLineCart(line, m_hdOffset);
    case TitleColumn:
        return AdvertLog_FN::GetAdLogLineTitle(line);
    case SchedulerRefColumn:
        return AdvertLog_FN::GetAdLogLineSchedulerRef(line);
    case NotesColumn: {
        const QString notes = AdvertLog_FN::GetAdLogLineNotes(line);
        // A row cut short shows kCutMark after its notes.
        return std::binary_search(m_cutRows.begin(), m_cutRows.end(), row) ? notes + kCutMark
                                                                           : notes;
    }
    default:
        return QString();
    }
}

QList<int> AdLogViewerRows::WidestTextRows(int column) const {
    // Any column other than Time is looked up in the Cart patterns.
    const TextShapes& shapes = column == TimeColumn ? m_timeShapes : m_cartShapes;
    QList<int> rows = shapes.rowOfShape.values();
    if (shapes.longestRow >= 0 && shapes.longestRow < m_published &&
        !rows.contains(shapes.longestRow))
        rows.append(shapes.longestRow);
    // Rows noted but not yet published are left out, so every row returned is one the view lists.
    rows.removeIf([this](int row) { return row >= m_published; });
    return rows;
}
