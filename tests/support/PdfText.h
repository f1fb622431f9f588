#pragma once

#include <QString>
#include <QStringList>

// The text of a PDF file as poppler's pdftotext reads it, laid out as printed.
namespace PdfText {

// One entry per page, each a list of its non-blank lines with blanks at both ends trimmed;
// empty when the file cannot be read.
QList<QStringList> pages(const QString& pdfPath);

} // namespace PdfText
