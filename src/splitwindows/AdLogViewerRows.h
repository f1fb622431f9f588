#pragma once

#include <QAbstractTableModel>
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <deque>
#include <vector>

// The rows of the advert log viewer, one per line of the log file: each line kept as its bytes
// (one byte a character) and the time its Time cell shows, the cells read from the line when
// the list shows them. A log of any number of lines so costs its text and a few bytes a line.
// Everything is kept in pieces of a fixed size that are never moved: growing never copies what
// is there into fresh memory all at once, which would hold the window up for as long.
class AdLogViewerRows : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { TimeColumn, CartColumn, TitleColumn, SchedulerRefColumn, NotesColumn };
    // Shown at the end of a line that was too long to keep whole.
    static constexpr QChar kCutMark = QChar(0x2026);
    // The size of the pieces the lines are kept in.
    static constexpr qsizetype kChunkBytes = 256 * 1024;

    explicit AdLogViewerRows(QStringList headers, QObject* parent = nullptr);

    // Empties the list; carts are shown with the offset given.
    void Reset(std::int32_t hdOffset);
    // A line of the log, cut short when cut, whose Time cell shows shownTime (none when
    // negative). It is listed from the next Publish.
    void Add(QByteArrayView line, bool cut, float shownTime);
    // The rows added since the last call go into the list.
    void Publish();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    QString Cell(int row, int column) const;
    // Rows that between them hold the widest texts of the column (Time or Cart): one for every
    // pattern of its texts (digits count alike, as they are alike wide).
    QList<int> WidestTextRows(int column) const;

private:
    struct TextShapes {
        QHash<QString, int> rowOfShape;
        int longestRow = -1;
        qsizetype longest = -1;
    };
    QString lineText(int row) const;
    QString cellOf(const QString& line, int column, int row) const;
    void noteShape(TextShapes& shapes, const QString& text, int row);

    QStringList m_headers;
    std::int32_t m_hdOffset = 0;
    // Every line's bytes, one after the other; a line never runs from one piece to the next.
    std::vector<QByteArray> m_chunks;
    std::deque<qint64> m_starts; // where each line starts: piece * kChunkBytes + offset
    std::deque<float> m_times;   // the time each Time cell shows, negative for none
    std::deque<int> m_cutRows;   // rows cut short, in order
    int m_published = 0;
    TextShapes m_timeShapes;
    TextShapes m_cartShapes;
    // The cells of the row last shown, which the list asks for one after the other.
    mutable int m_cachedRow = -1;
    mutable QStringList m_cachedCells;
};
