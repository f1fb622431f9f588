#pragma once

#include <QLabel>

// A caption that shows as much of its text as fits its width, cut with an ellipsis where it
// does not fit; a cut caption shows its whole text as its tooltip. Wrapped, it shows its whole
// text over as many lines as its width needs.
class uElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit uElidedLabel(const QString& text = QString(), QWidget* parent = nullptr);

    void SetText(const QString& text);
    // The whole text, whatever is shown of it.
    const QString& Text() const { return m_text; }
    bool IsCut() const { return text() != m_text; }
    void SetWrapped(bool wrapped);
    // The width the whole text takes on one line, margins included.
    int WholeWidth() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showFitting();

    QString m_text;
};
