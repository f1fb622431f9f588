#pragma once

#include <QLabel>

// A caption that shows as much of its text as fits its width, cut with an ellipsis where it
// does not fit; a cut caption shows its whole text as its tooltip.
class uElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit uElidedLabel(const QString& text = QString(), QWidget* parent = nullptr);

    void SetText(const QString& text);
    // The whole text, whatever is shown of it.
    const QString& Text() const { return m_text; }
    bool IsCut() const { return text() != m_text; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showFitting();

    QString m_text;
};
