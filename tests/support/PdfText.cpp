/*
 * Runs poppler's pdftotext as a child process and reshapes its output: pages splits the layout
 * text into trimmed, non-blank lines for each page, and words pulls each word and its box out of
 * the bbox HTML.
 */
#include "PdfText.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTextDocumentFragment>

namespace PdfText {

namespace {

// What pdftotext writes of the file in the layout the option asks for; empty when it fails.
QString extracted(const QString& pdfPath, const QString& layout) {
    QProcess extractor;
    extractor.start(QStringLiteral("pdftotext"), {layout, pdfPath, QStringLiteral("-")});
    // A program that cannot start, runs longer than 30 s or exits non-zero gives empty text.
    if (!extractor.waitForFinished(30000) || extractor.exitCode() != 0)
        return {};
    return QString::fromUtf8(extractor.readAllStandardOutput());
}

} // namespace

QList<QStringList> pages(const QString& pdfPath) {
    QList<QStringList> result;
    // pdftotext ends every page with a form feed.
    QStringList pageTexts = extracted(pdfPath, QStringLiteral("-layout")).split(QLatin1Char('\f'));
    // The piece after the last form feed is dropped when it is blank, so an empty extraction,
    // which splits into one blank piece, yields no pages.
    if (!pageTexts.isEmpty() && pageTexts.last().trimmed().isEmpty())
        pageTexts.removeLast();
    for (const QString& pageText : pageTexts) {
        QStringList lines;
        // A blank page still gives an entry: an empty list.
        for (const QString& line : pageText.split(QLatin1Char('\n'))) {
            if (!line.trimmed().isEmpty())
                lines.append(line.trimmed());
        }
        result.append(lines);
    }
    return result;
}

QList<Word> words(const QString& pdfPath) {
    // Matches either a page tag or a whole word element; yMax is matched but not captured.
    static const QRegularExpression item(QString::fromLatin1(
        R"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="[\d.]+">([^<]*)</word>)re"));
    QList<Word> found;
    int page = 0;
    const QString text = extracted(pdfPath, QStringLiteral("-bbox"));
    for (const QRegularExpressionMatch& match : item.globalMatch(text)) {
        if (match.captured(0).startsWith(QLatin1String("<page"))) {
            // Counting page tags numbers pages from 1 for every word after the first tag.
            ++page;
            continue;
        }
        // fromHtml decodes entities such as &amp; in the word; xMin becomes left, xMax becomes
        // right and yMin becomes top.
        found.append({QTextDocumentFragment::fromHtml(match.captured(4)).toPlainText(), page,
                      match.captured(1).toDouble(), match.captured(3).toDouble(),
                      match.captured(2).toDouble()});
    }
    return found;
}

} // namespace PdfText
