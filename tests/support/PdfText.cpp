#include "PdfText.h"

#include <QProcess>

namespace PdfText {

QList<QStringList> pages(const QString& pdfPath) {
    QProcess extractor;
    extractor.start(QStringLiteral("pdftotext"),
                    {QStringLiteral("-layout"), pdfPath, QStringLiteral("-")});
    if (!extractor.waitForFinished(30000) || extractor.exitCode() != 0)
        return {};
    QList<QStringList> result;
    // pdftotext ends every page with a form feed.
    QStringList pageTexts =
        QString::fromUtf8(extractor.readAllStandardOutput()).split(QLatin1Char('\f'));
    if (!pageTexts.isEmpty() && pageTexts.last().trimmed().isEmpty())
        pageTexts.removeLast();
    for (const QString& pageText : pageTexts) {
        QStringList lines;
        for (const QString& line : pageText.split(QLatin1Char('\n'))) {
            if (!line.trimmed().isEmpty())
                lines.append(line.trimmed());
        }
        result.append(lines);
    }
    return result;
}

} // namespace PdfText
