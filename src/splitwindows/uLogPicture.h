#pragma once

#include "cLogDisplayLayout.h"

#include <QImage>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class IGraphicsRenderer;

// The picture of a split's log: keeps what was last drawn on it, in twips (15 to a pixel),
// and hands mouse clicks and dragged text to its window.
class uLogPicture : public QWidget {
    Q_OBJECT
public:
    struct Renderers {
        std::shared_ptr<IGraphicsRenderer> Main;
        std::shared_ptr<IGraphicsRenderer> Red;
        std::shared_ptr<IGraphicsRenderer> Green;
        std::shared_ptr<IGraphicsRenderer> Yellow;
    };

    explicit uLogPicture(QWidget* parent = nullptr);

    int ScaleWidth() const { return width() * kTwips; }
    int ScaleHeight() const { return height() * kTwips; }

    // Clears the whole picture to the colour (0x00BBGGRR).
    void Clear(quint32 colour);
    void DrawBlocks(const QList<LogDisplay::Block>& blocks, const LogDisplay::Picture& picture,
                    const Renderers& renderers);
    // Clears the picture to the colour and draws the blocks on it, unless it shows exactly these
    // already, untouched since: the log display is asked again on every cue and player event,
    // mostly with nothing changed. False when nothing changed. The drawing itself waits until
    // the picture is painted or looked at, so that a window laid out and cued several times
    // before it is first painted (as at start-up) draws its picture once.
    bool ShowBlocks(quint32 colour, const QList<LogDisplay::Block>& blocks,
                    const LogDisplay::Picture& picture, const Renderers& renderers);
    // Inverts the box between the two corners (twips); drawing it twice removes it.
    void InvertBox(int left, int top, int right, int bottom);
    // An inverted line three twips wide across the picture at y.
    void InvertLine(int left, int right, int y);
    // Draws what it was asked to show first.
    const QImage& Image();

    // Handed to the window: a press (button, y in twips, global position); a drag of text
    // over the picture (text, y in twips, state 0 enter, 1 leave, 2 over) that answers whether a
    // drop would be taken; a drop that answers whether it was taken.
    std::function<void(Qt::MouseButton, double, const QPoint&)> onMouseDown;
    std::function<bool(const QString&, double, int)> onDragOver;
    std::function<bool(const QString&, double)> onDrop;

    static constexpr int kTwips = 15;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

signals:
    void Resized();

private:
    // What ShowBlocks drew last; anything else drawn on the picture since forgets it.
    struct Shown {
        quint32 Colour = 0;
        QList<LogDisplay::Block> Blocks;
        QSize Size;
        bool LargeFont = false;
        std::array<const IGraphicsRenderer*, 4> Renderers{};
        std::array<quint32, 4> RendererColours{};

        bool operator==(const Shown&) const = default;
    };
    static Shown shownOf(quint32 colour, const QList<LogDisplay::Block>& blocks,
                         const LogDisplay::Picture& picture, const Renderers& renderers);

    // What ShowBlocks was asked to show and has not drawn yet.
    struct PendingDraw {
        QList<LogDisplay::Block> Blocks;
        LogDisplay::Picture Picture;
        Renderers WithRenderers;
    };
    void drawPending();

    QImage m_image;
    quint32 m_background = 0xFFFFFF;
    std::optional<Shown> m_shown;
    std::optional<PendingDraw> m_pending;
};
