#pragma once

#include <QTabBar>

// The main window's cart-group tab strip: a fixed number of tabs down the right edge, each an
// equal share of the strip's height, so that the lowest share is always the last tab. The
// window reads a press anywhere on the strip by its position (MouseDown), as well as the tab
// that the press selected. A caption too long for its tab takes a second line, and a smaller
// size where it needs one; one too long for that is cut, and shown whole as the tab's tooltip.
class uCartGroupTabs : public QTabBar {
    Q_OBJECT
public:
    explicit uCartGroupTabs(QWidget* parent = nullptr);

    // Exactly count tabs; new ones are empty, captions of those kept stay.
    void SetTabCount(int count);
    // The whole caption (without access keys) of a tab whose caption is cut to fit; empty when
    // the caption fits.
    QString CutCaption(int index) const;
    // Where a tab's caption is drawn, along the tab, and the font it is drawn in.
    QSize CaptionPlace(int index) const;
    QFont CaptionFont(int index) const;
    static constexpr int kCaptionFlags = Qt::AlignCenter | Qt::TextWordWrap | Qt::TextShowMnemonic;

signals:
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, const QPoint& position);

protected:
    bool event(QEvent* event) override;
    QSize tabSizeHint(int index) const override;
    QSize minimumTabSizeHint(int index) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};
