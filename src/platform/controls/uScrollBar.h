#pragma once

#include <QWidget>

// A horizontal bar whose thumb stands for a whole number between two limits: the lower
// limit at the left end, the upper limit at the right (either may be the larger). The
// value always lies between the limits; Change reports every change of it, whether the
// user or the program made it.
class uScrollBar : public QWidget {
    Q_OBJECT
public:
    explicit uScrollBar(QWidget* parent = nullptr);

    int LowerLimit() const { return m_lowerLimit; }
    void SetLowerLimit(int limit);
    int UpperLimit() const { return m_upperLimit; }
    void SetUpperLimit(int limit);

    int Value() const { return m_value; }
    void SetValue(int value);

    quint32 Colour() const { return m_colour; }
    void SetColour(quint32 colour);

    // The value that pixel column x of the bar stands for.
    int ValueAt(int x) const;

    QSize sizeHint() const override;

signals:
    void Change();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int Clamped(int value) const;
    int Span() const { return m_upperLimit - m_lowerLimit; }
    void Step(int steps); // towards the upper limit when positive
    QRect ThumbRect() const;

    int m_lowerLimit = 0;
    int m_upperLimit = 32767;
    int m_value = 0;
    quint32 m_colour;
};
