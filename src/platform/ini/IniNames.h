#pragma once

#include <QString>
#include <QStringView>

// Section and key names as the lines of an INI file hold them. What a line cannot carry (a "]"
// in a section name, a "=" in a key, a key that would read as a header or a comment, a line
// break, a character the file's code page cannot hold, blanks at either end that a store keeps)
// is written as "%" and two hexadecimal digits a byte of its UTF-8 form, and so is a "%" that two
// hexadecimal digits follow. Names that hold none of these are written as they are, so files
// written before read the same.
namespace IniNames {

enum class Kind { Section, Key };
// Settings files trim names as they always have; the program's stores keep them as written.
enum class Blanks { Trimmed, Kept };

// The name escaped for a file of the code page or of UTF-8.
QString Escaped(const QString& name, Kind kind, bool codePage, Blanks blanks = Blanks::Trimmed);
// The name a line holds; a "%" without two hexadecimal digits after it stands for itself, and
// escaped bytes that are not UTF-8 stand for the code page's characters.
QString Unescaped(QStringView stored);

} // namespace IniNames
