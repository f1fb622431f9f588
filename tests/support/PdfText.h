#pragma once

#include <QString>
#include <QStringList>

// The text of a PDF file as poppler's pdftotext reads it, laid out as printed.
namespace PdfText {

// One entry per page, each a list of its non-blank lines with blanks at both ends trimmed;
// empty when the file cannot be read.
QList<QStringList> pages(const QString& pdfPath);

// A word where it is printed, in points from the page's top left corner.
struct Word {
    QString text;
    int page = 0; // from 1
    double left = 0.0;
    double right = 0.0;
    double top = 0.0;
};
// Every word of the file in the order pdftotext reads them; empty when it cannot be read.
QList<Word> words(const QString& pdfPath);

} // namespace PdfText
