#pragma once

#include "IGraphicsRenderer.h"

#include <QMargins>
#include <QPixmap>
#include <QWidget>

#include <memory>

// A drawn panel: a frame for other controls, a caption bar, or a button with a picture.
// Its renderer supplies the look; a panel starts with a renderer of its own, which
// windows read for their colours or replace with a shared one.
class uPanel3 : public QWidget {
    Q_OBJECT
public:
    explicit uPanel3(QWidget* parent = nullptr);

    QString Caption() const { return m_caption; }
    void SetCaption(const QString& caption);

    // Room along the edges that the caption keeps clear of, for a control laid on the panel.
    void SetCaptionMargins(const QMargins& margins);
    // Where the caption is drawn, centred and wrapped at its blanks, and the font it is drawn
    // in: the panel's own, or a smaller size where the caption would not fit whole.
    QRect CaptionRect() const;
    QFont CaptionFont() const;
    static constexpr int kCaptionFlags = Qt::AlignCenter | Qt::TextWordWrap;

    QPixmap Picture() const { return m_picture; }
    void SetPicture(const QPixmap& picture);

    // Non-zero while the panel is lit up (a cart-group panel whose group has just played).
    int Highlight() const { return m_highlight; }
    void SetHighlight(int highlight);

    std::shared_ptr<IGraphicsRenderer> Renderer() const { return m_renderer; }
    // A panel is never without a renderer: an empty one is refused.
    void SetRenderer(std::shared_ptr<IGraphicsRenderer> renderer);

signals:
    // On release of the left button over the panel it was pressed on; Click comes before
    // MouseUp, so a handler of MouseUp can tell a click that ends a hold.
    void Click();
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, const QPoint& position);
    void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, const QPoint& position);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    quint32 SurroundingColour() const;

    struct FittedCaption {
        QString caption;
        QSize place;
        QFont font;
        QFont fitted;
    };

    QString m_caption;
    QMargins m_captionMargins;
    mutable FittedCaption m_fitted;
    QPixmap m_picture;
    std::shared_ptr<IGraphicsRenderer> m_renderer;
    QMetaObject::Connection m_rendererConnection;
    bool m_leftPressed = false;
    int m_highlight = 0;
};
