#pragma once

#include <QObject>

class QPainter;
class QRect;

// A family of colours derived from one base colour, and the drawing of a panel in them.
// Windows share renderers (the main window lends its own to the others), so a renderer is
// held through std::shared_ptr; FactorsChanged tells its users to colour themselves again.
// Colours are 32-bit values, 0x00BBGGRR (see ColourValue).
class IGraphicsRenderer : public QObject {
    Q_OBJECT
public:
    IGraphicsRenderer();

    quint32 BaseColour() const { return m_baseColour; }
    void SetBaseColour(quint32 colour);

    // A scheme picks one of the built-in base colours; 0 is the standard one. A number
    // outside the built-in schemes changes nothing.
    int ColourScheme() const { return m_colourScheme; }
    void SetColourScheme(int scheme);
    static int SchemeCount();

    quint32 BackgroundColour() const { return m_palette.background; }
    quint32 SecondBackgroundColour() const { return m_palette.secondBackground; }
    quint32 ThirdBackgroundColour() const { return m_palette.thirdBackground; }
    quint32 PanelColour() const { return m_palette.panel; }
    quint32 PanelTextColour() const { return m_palette.panelText; }
    quint32 DisplayColour() const { return m_palette.display; }
    quint32 WindowColour() const { return m_palette.window; }

    // Paints the renderer's panel into the rectangle (pixels); colour is the background
    // around the panel, which shows at its rounded corners.
    void DrawPanel(QPainter& painter, const QRect& rectangle, quint32 colour) const;

signals:
    void FactorsChanged();

private:
    struct Palette {
        quint32 background = 0;
        quint32 secondBackground = 0;
        quint32 thirdBackground = 0;
        quint32 panel = 0;
        quint32 panelText = 0;
        quint32 display = 0;
        quint32 window = 0;
    };

    static Palette PaletteFor(quint32 baseColour);
    void ApplyBaseColour(quint32 colour);

    quint32 m_baseColour;
    int m_colourScheme = 0;
    Palette m_palette;
};
