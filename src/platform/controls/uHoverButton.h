#pragma once

#include <QPushButton>

// A flat button with a caption or a picture that lights up while the pointer is over it.
// Being a push button, it takes the default-button role of its dialog (setDefault).
class uHoverButton : public QPushButton {
    Q_OBJECT
public:
    explicit uHoverButton(QWidget* parent = nullptr);

    QString Caption() const { return text(); }
    void SetCaption(const QString& caption) { setText(caption); }

    QPixmap Picture() const { return m_picture; }
    void SetPicture(const QPixmap& picture);

    quint32 BackColour() const { return m_backColour; }
    void SetBackColour(quint32 colour);

    // The stronger look of the main window's transport buttons: always framed, bold caption.
    bool AlternativeStyle() const { return m_alternativeStyle; }
    void SetAlternativeStyle(bool alternative);

    bool IsHovered() const { return m_hovered; }

signals:
    void Click();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QColor FaceColour() const;
    bool IsFramed() const;

    QPixmap m_picture;
    quint32 m_backColour;
    bool m_alternativeStyle = false;
    bool m_hovered = false;
};
