/*
 * Draws a split's log into an offscreen image measured in twips, and paints that image onto the
 * widget over the background colour. ShowBlocks compares a snapshot of its inputs with what it
 * last drew. When they differ, it stores them as a pending draw, which drawPending clears and
 * draws the next time the picture is painted, read or drawn on. DrawBlocks and the invert calls
 * flush that pending draw first and then drop the snapshot, so the next ShowBlocks draws again.
 * Mouse presses and text drags reach the window's callbacks with y converted to twips.
 */
#include "uLogPicture.h"

#include "ColourValue.h"
#include "IGeneralUtility.h"
#include "IGraphicsRenderer.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

constexpr quint32 kRed = 255;
constexpr quint32 kYellow = 65535;
constexpr quint32 kBlack = 0;
// The system's button-text colour.
constexpr quint32 kButtonText = ColourValue::kSystemColour + 18;

// Truncates rather than rounds: 1600 twips gives 106 pixels, not 107.
int px(double twips) {
    return static_cast<int>(twips / uLogPicture::kTwips);
}

QColor colour(quint32 value) {
    return ColourValue::ToQColor(value);
}

} // namespace

uLogPicture::uLogPicture(QWidget* parent) : QWidget(parent) {
    setAcceptDrops(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Gives paintEvent a non-null image before the first Clear sizes it to the widget.
    m_image = QImage(1, 1, QImage::Format_RGB32);
    m_image.fill(Qt::white);
}

void uLogPicture::Clear(quint32 colourValue) {
    // Dropping both means a later ShowBlocks with identical inputs is drawn again.
    m_pending.reset();
    m_shown.reset();
    m_background = colourValue;
    // At least 1x1, because a widget not yet laid out has zero size and would give a null image.
    m_image = QImage(std::max(1, width()), std::max(1, height()), QImage::Format_RGB32);
    m_image.fill(colour(colourValue));
    update();
}

uLogPicture::Shown uLogPicture::shownOf(quint32 colour, const QList<LogDisplay::Block>& blocks,
                                        const LogDisplay::Picture& picture,
                                        const Renderers& renderers) {
    // The renderer pointers and their base colours are part of the snapshot, so a swapped or
    // recoloured renderer counts as a change even when the blocks are equal.
    Shown shown{colour, blocks, QSize(picture.ScaleWidth, picture.ScaleHeight), picture.LargeFont};
    const std::array<const IGraphicsRenderer*, 4> all{
        renderers.Main.get(), renderers.Red.get(), renderers.Green.get(), renderers.Yellow.get()};
    for (std::size_t i = 0; i < all.size(); ++i) {
        shown.Renderers[i] = all[i];
        shown.RendererColours[i] = all[i] ? all[i]->BaseColour() : 0;
    }
    return shown;
}

bool uLogPicture::ShowBlocks(quint32 colour, const QList<LogDisplay::Block>& blocks,
                             const LogDisplay::Picture& picture, const Renderers& renderers) {
    Shown shown = shownOf(colour, blocks, picture, renderers);
    // Skips only when the snapshot matches and a draw is still queued or the image already fits
    // the widget; after a resize the same blocks are drawn again at the new size.
    if (m_shown == shown && (m_pending || m_image.size() == size()))
        return false;
    m_background = colour;
    m_shown = std::move(shown);
    m_pending = PendingDraw{blocks, picture, renderers};
    update();
    return true;
}

void uLogPicture::drawPending() {
    if (!m_pending)
        return;
    // Clear resets m_pending and m_shown, and DrawBlocks resets m_shown too, so the draw is moved
    // out and the snapshot saved first. The snapshot is restored at the end so an identical
    // ShowBlocks is then skipped.
    const PendingDraw pending = std::move(*m_pending);
    std::optional<Shown> shown = std::move(m_shown);
    Clear(m_background);
    if (!pending.Blocks.isEmpty())
        DrawBlocks(pending.Blocks, pending.Picture, pending.WithRenderers);
    m_shown = std::move(shown);
}

const QImage& uLogPicture::Image() {
    drawPending();
    return m_image;
}

void uLogPicture::DrawBlocks(const QList<LogDisplay::Block>& blocks,
                             const LogDisplay::Picture& picture, const Renderers& renderers) {
    // Any queued ShowBlocks is drawn first, so these blocks land on top of it instead of being
    // wiped when it runs later.
    drawPending();
    m_shown.reset();
    QPainter painter(&m_image);
    painter.setFont(picture.Font);
    const int width = picture.ScaleWidth;
    const QFontMetrics metrics(picture.Font);
    const int ascent = metrics.ascent();
    const auto text = [&](double x, double y, const QString& value, quint32 colourValue) {
        painter.setPen(colour(colourValue));
        // The y given is the text's top; adding the ascent turns it into the baseline drawText
        // expects.
        painter.drawText(px(x), px(y) + ascent, value);
    };
    const auto line = [&](double x1, double y, double x2, quint32 colourValue) {
        painter.setPen(colour(colourValue));
        painter.drawLine(px(x1), px(y), px(x2), px(y));
    };
    const auto box = [&](double x1, double y1, double x2, double y2, const QColor& fill) {
        painter.fillRect(QRect(QPoint(px(x1), px(y1)), QPoint(px(x2), px(y2))), fill);
    };
    // The font's line height in twips, for example 16 pixels gives 240, used as the height of the
    // no-audio box.
    const int wgHeight = metrics.height() * kTwips;

    for (const LogDisplay::Block& block : blocks) {
        std::shared_ptr<IGraphicsRenderer> renderer;
        quint32 around = 0;
        switch (block.State) {
        case LogDisplay::BlockState::Mismatch:
            renderer = renderers.Red;
            // A mismatched block is drawn by the red renderer but is surrounded by the yellow
            // renderer's background; every other state takes its own renderer's background below.
            around = renderers.Yellow ? renderers.Yellow->BackgroundColour() : 0;
            break;
        case LogDisplay::BlockState::Playing:
            renderer = renderers.Green;
            break;
        case LogDisplay::BlockState::Current:
            renderer = renderers.Main;
            break;
        case LogDisplay::BlockState::Normal:
            renderer = renderers.Yellow;
            break;
        }
        if (renderer && block.State != LogDisplay::BlockState::Mismatch)
            around = renderer->BackgroundColour();
        // Rounded to the nearest pixel, for example Top 1000 twips gives 67; the panel is inset 2
        // pixels at each side.
        const int top = static_cast<int>(std::nearbyint(block.Top / double(kTwips)));
        const QRect panel(
            QPoint(2, top),
            QPoint(static_cast<int>(std::nearbyint(width / double(kTwips))) - 2,
                   static_cast<int>(std::nearbyint(block.Height / double(kTwips))) + top));
        if (renderer)
            renderer->DrawPanel(painter, panel, around);

        text(60, block.StartY, block.TimeText, kRed);
        const quint32 separator = renderers.Yellow ? renderers.Yellow->DisplayColour() : kBlack;
        for (qsizetype i = 0; i < block.Rows.size(); ++i) {
            const LogDisplay::Row& row = block.Rows[i];
            text(row.TitleX, row.TitleTop, row.Title, kButtonText);
            const int cartWidth = LogDisplay::TextWidth(picture.Font, row.Cart);
            // For width 4500 and a cart text 600 wide, the cart starts at 2700 twips, or at 2300
            // with the large font.
            text(width - cartWidth - (picture.LargeFont ? 1600 : 1200), row.Top, row.Cart,
                 kButtonText);
            const int lengthX = width - LogDisplay::TextWidth(picture.Font, row.LengthText) - 120;
            if (row.NoAudio)
                box(lengthX - 15, row.Top + 15, width - 120, row.Top + wgHeight - 15,
                    IGeneralUtility::ShadeColour(colour(kRed)));
            text(lengthX, row.Top, row.LengthText, kRed);
            // A separator is drawn only while another row follows within RowCount; the totals line
            // after the loop closes the block.
            if (i + 1 < block.RowCount)
                line(block.LineLeft, row.Bottom, width - 120, separator);
        }
        line(block.LineLeft, block.TotalsTop, width - 120, separator);
        const bool red = block.State == LogDisplay::BlockState::Mismatch;
        // The totals area of a mismatched block is filled with the red renderer's background, and
        // its totals are then written in yellow.
        if (red && renderers.Red)
            box(75, block.TotalsTop, width - 90, block.Top + block.Height - 60,
                colour(renderers.Red->BackgroundColour()));
        const quint32 totalColour = red ? kYellow : kBlack;
        const int totalX = width - LogDisplay::TextWidth(picture.Font, block.TotalText) - 120;
        const QString label = QStringLiteral("Total:");
        // The label sits 120 twips left of the total but no further right than width-1500 and not
        // left of 0. For width 4500, totalX 3800 and label width 500, this gives min(3000, 3180),
        // which is 3000.
        const double labelX =
            std::max(std::min(double(width - 1500),
                              double(totalX - 120 - LogDisplay::TextWidth(picture.Font, label))),
                     0.0);
        text(labelX, block.TotalsTop, label, totalColour);
        text(totalX, block.TotalsTop, block.TotalText, totalColour);
    }
    update();
}

void uLogPicture::InvertBox(int left, int top, int right, int bottom) {
    drawPending();
    m_shown.reset();
    QPainter painter(&m_image);
    // XOR with white flips every colour bit, so applying the same rectangle twice restores the
    // pixels.
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.fillRect(QRect(QPoint(px(left), px(top)), QPoint(px(right), px(bottom))), Qt::white);
    update();
}

void uLogPicture::InvertLine(int left, int right, int y) {
    drawPending();
    m_shown.reset();
    QPainter painter(&m_image);
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    // A band 3 pixels tall centred on y's pixel row.
    painter.fillRect(QRect(px(left), px(y) - 1, px(right) - px(left), 3), Qt::white);
    update();
}

void uLogPicture::paintEvent(QPaintEvent*) {
    drawPending();
    QPainter painter(this);
    // With WA_OpaquePaintEvent Qt does not clear the widget, so the area outside a smaller image
    // is filled here.
    painter.fillRect(rect(), colour(m_background));
    painter.drawImage(0, 0, m_image);
}

void uLogPicture::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The image keeps its old size; the size check in ShowBlocks makes the next request redraw.
    emit Resized();
}

void uLogPicture::mousePressEvent(QMouseEvent* event) {
    if (onMouseDown)
        onMouseDown(event->button(), event->position().y() * kTwips,
                    event->globalPosition().toPoint());
}

void uLogPicture::dragEnterEvent(QDragEnterEvent* event) {
    const bool take = onDragOver && event->mimeData()->hasText() &&
                      onDragOver(event->mimeData()->text(), event->position().y() * kTwips, 0);
    // The drag is followed over the picture whatever the answer, so the marker moves.
    event->accept();
    // Accepting even when refused keeps move events coming; the Ignore action is what shows the
    // drop would be refused.
    event->setDropAction(take ? Qt::CopyAction : Qt::IgnoreAction);
}

void uLogPicture::dragMoveEvent(QDragMoveEvent* event) {
    const bool take = onDragOver && event->mimeData()->hasText() &&
                      onDragOver(event->mimeData()->text(), event->position().y() * kTwips, 2);
    if (take)
        event->acceptProposedAction();
    else
        event->ignore();
}

void uLogPicture::dragLeaveEvent(QDragLeaveEvent*) {
    if (onDragOver)
        onDragOver(QString(), 0.0, 1);
}

void uLogPicture::dropEvent(QDropEvent* event) {
    // Without text the callback is still asked, with an empty string, and decides whether the drop
    // is taken.
    const QString text = event->mimeData()->hasText() ? event->mimeData()->text() : QString();
    if (onDrop && onDrop(text, event->position().y() * kTwips))
        event->acceptProposedAction();
    else
        event->ignore();
}
