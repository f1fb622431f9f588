#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QSize>

class ClockGlyphs;
class QString;

// The sixty seconds of a clock face drawn once each, so that a new second is shown by copying
// its pixels: a paint of the whole face goes through much code that is cold again by the next
// second. Holds while the face keeps its look (size, colours, pixel format) and its characters
// stand at the same places whatever the time.
class ClockSeconds {
public:
    struct Look {
        QSize Size;
        QColor Face;
        QColor Text;
        QImage::Format Format = QImage::Format_Invalid;

        bool operator==(const Look&) const = default;
    };

    // Whether the seconds are drawn for this look.
    bool DrawnFor(const Look& look) const;
    // Draws the seconds of text's minute as Draw of the glyphs draws text centred on the face;
    // false, with nothing kept, when the glyphs' characters do not keep their places.
    bool Draw(const Look& look, const ClockGlyphs& glyphs, const QString& text);

    // Where on the face the seconds change: every pixel a new second may change, no more.
    QRect Area() const { return m_area; }
    // Copies the second's pixels into the area of image whose top-left is at. False, with
    // nothing copied, when the area does not fit there or the image has another format.
    bool Copy(int second, QImage& image, const QPoint& at) const;

private:
    // Within one frame of frames, the part where some second's pixels differ from another's.
    static QRect changingPart(const QImage& frames, int frameHeight);
    // Copies part of from into to with its top-left at; both of one pixel format.
    static void copyRows(const QImage& from, const QRect& part, QImage& to, const QPoint& at);

    Look m_look;
    QRect m_area;
    QImage m_frames; // one frame of the area for every second, one below the other
};
