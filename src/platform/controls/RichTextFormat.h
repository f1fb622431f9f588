#pragma once

#include <QByteArray>

#include <limits>

class QTextDocument;

// The rich text format of the rich text box's files, which Qt does not read: the text with its
// paragraphs, line breaks, tabs, bold, italic and underline, and the characters of an 8-bit
// code page or Unicode. Tables of fonts, colours and styles, document information, pictures and
// every destination marked as ignorable are skipped; what else a file holds is dropped, not
// refused.
namespace RichTextFormat {

// True when the data starts as a rich text file does ("{\rtf").
bool IsRichText(const QByteArray& data);

// Replaces the document's contents with the file's text; false (the document untouched) when
// the data is not rich text. Only the first maxCharacters characters are read; cut, when given,
// says whether there were more. A paragraph of very many format runs or line breaks is held in
// several blocks, so that laying it out takes time in proportion to its size.
bool Read(const QByteArray& data, QTextDocument& document, bool* cut = nullptr,
          qsizetype maxCharacters = std::numeric_limits<qsizetype>::max());

// The document as a rich text file: one paragraph per block, bold, italic and underline, the
// characters of code page 1252 as 8-bit escapes and every other one as a Unicode escape.
QByteArray Write(const QTextDocument& document);

} // namespace RichTextFormat
