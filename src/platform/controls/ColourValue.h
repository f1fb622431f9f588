#pragma once

#include <QColor>

// Colours travel as 32-bit values laid out 0x00BBGGRR (255 is red, 65280 green, 65535 yellow).
// A value with the top bit set names a system colour by the index in its low byte:
// 0x8000000F is the button face.
namespace ColourValue {

constexpr quint32 kSystemColour = 0x80000000;
constexpr quint32 kWindowBackground = 0x80000005;
constexpr quint32 kButtonFace = 0x8000000F;

constexpr quint32 FromRgb(int red, int green, int blue) {
    return quint32(red & 0xFF) | (quint32(green & 0xFF) << 8) | (quint32(blue & 0xFF) << 16);
}

// System colours come from the application's palette.
QColor ToQColor(quint32 value);
quint32 FromQColor(const QColor& colour);

} // namespace ColourValue
