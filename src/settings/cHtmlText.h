#pragma once

#include <QString>
#include <QStringView>

#include <vector>

// HTML made plain text in one pass, as a browser shows it: tags dropped, the contents of
// script, style and the head left out, entities decoded, runs of blanks and line breaks shown as
// one blank, and a line break between blocks (paragraphs, table rows and cells, list items,
// headings) and at each br. Where each character of the HTML lands in the text is kept, so that the
// text of any stretch of the HTML is found without converting it again.
class cHtmlText {
public:
    explicit cHtmlText(QStringView html);

    const QString& Text() const { return m_text; }
    // The text of the HTML from position from up to (not including) position to.
    QString TextOf(qsizetype from, qsizetype to) const;

    static QString PlainText(QStringView html);

private:
    void convert(QStringView html);
    qsizetype tag(QStringView html, qsizetype at);
    qsizetype entity(QStringView html, qsizetype at);
    void hidden(qsizetype from, qsizetype to);
    void shown(qsizetype from, qsizetype to, QStringView characters);
    void blank();
    void lineBreak(bool always);

    QString m_text;
    // For each position of the HTML (and its end): where the text of a stretch starting there
    // starts, and where the text of one ending there ends.
    std::vector<qsizetype> m_start;
    std::vector<qsizetype> m_end;
    qsizetype m_unstarted = 0; // the first position whose start is not known yet
    bool m_blankPending = false;
    int m_breaksPending = 0;
    QString m_skipUntil; // the tag whose closing ends contents not shown, in lower case
};
