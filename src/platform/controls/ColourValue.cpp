#include "ColourValue.h"

#include <QGuiApplication>
#include <QPalette>

namespace ColourValue {

namespace {

QColor SystemColour(quint32 index) {
    const QPalette palette = QGuiApplication::palette();
    switch (index) {
    case 0x05: // window background
        return palette.color(QPalette::Base);
    case 0x08: // window text
        return palette.color(QPalette::Text);
    case 0x0D: // highlight
        return palette.color(QPalette::Highlight);
    case 0x0E: // highlighted text
        return palette.color(QPalette::HighlightedText);
    case 0x10: // button shadow
        return palette.color(QPalette::Dark);
    case 0x11: // grey text
        return palette.color(QPalette::Disabled, QPalette::Text);
    case 0x12: // button text
        return palette.color(QPalette::ButtonText);
    case 0x14: // button highlight
        return palette.color(QPalette::Light);
    default: // the button face, and the face for any index without a counterpart here
        return palette.color(QPalette::Button);
    }
}

} // namespace

QColor ToQColor(quint32 value) {
    if (value & kSystemColour)
        return SystemColour(value & 0xFF);
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

quint32 FromQColor(const QColor& colour) {
    const QColor rgb = colour.toRgb();
    return FromRgb(rgb.red(), rgb.green(), rgb.blue());
}

} // namespace ColourValue
