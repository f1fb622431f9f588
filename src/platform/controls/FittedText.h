#pragma once

#include <QFont>
#include <QSize>
#include <QString>

// Text that has to be read whole in a place of fixed size (a panel's caption, a tab's name):
// drawn wrapped at its blanks in the font given, or where it does not fit there, in the
// largest smaller size in which it does, down to kSmallestPixels.
namespace FittedText {

inline constexpr int kSmallestPixels = 8;

// Whether text, laid out with the drawing flags given, fits place whole in font.
bool Fits(const QFont& font, const QSize& place, const QString& text, int flags);
// The font to draw text in: font itself, a smaller size of it, or when nothing fits, its
// smallest size.
QFont Font(const QFont& font, const QSize& place, const QString& text, int flags);

} // namespace FittedText
