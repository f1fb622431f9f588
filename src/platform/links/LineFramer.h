#pragma once

#include <QList>
#include <QString>

// Cuts received characters into lines, for every line link. A line ends at CR; CR LF and a lone
// LF count as one CR, also when the CR and the LF arrive in different pieces. A backspace deletes
// itself and the character before it, a line end that came in the same piece included: lines
// are cut only once the piece's backspaces are carried out. A line longer than the limit is
// dropped whole (reported, never cut into pieces), and the link goes on with the next line.
class LineFramer {
public:
    static constexpr qsizetype kDefaultMaxLine = 64 * 1024;

    struct Piece {
        QString text;           // the line; for a dropped line its first characters
        bool discarded = false; // the line was over the limit
        qsizetype length = 0;   // characters of a dropped line
    };

    LineFramer() = default;
    explicit LineFramer(qsizetype maxLine) : m_maxLine(maxLine) {}

    // What a reply or a log shows of a line it refuses: the line, or its first characters and
    // "..." when it is longer.
    static QString Shown(const QString& line);
    // The log entry of a dropped line: "DISCARD:", the link and its peer as a drop names them
    // ("[F:Slave 127.0.0.1:40000]"), the line's length and its first characters.
    static QString DiscardEntry(const QString& link, const QString& peer, const Piece& dropped);

    // Takes the next piece of received text and gives the lines it completes, in order.
    QList<Piece> append(const QString& data);
    // The characters of the line not yet ended.
    const QString& pending() const { return m_buffer; }
    void clear();

private:
    void endLine(QList<Piece>& out);

    qsizetype m_maxLine = kDefaultMaxLine;
    QString m_buffer;
    bool m_lastWasCR = false;
    bool m_discarding = false;
    qsizetype m_discardedLength = 0;
    QString m_discardedHead;
};
