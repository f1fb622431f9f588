#pragma once

#include <QObject>

class QLineEdit;

// A length in minutes and seconds in a masked box ("99:99", prompt "_") whose minutes take a
// third digit where the length needs one: a digit typed at the end of a full box widens it
// ("12:00" and a 0 give "120:00"), and a digit typed over all its digits starts it short again.
// So any length up to 999:99 can be typed as it is read, and a box with a prompt left in it is
// still one that was not typed whole.
class cMinutesSecondsBox : public QObject {
    Q_OBJECT
public:
    // Watches box, which owns this.
    explicit cMinutesSecondsBox(QLineEdit* box);

    // The length as minutes and seconds, in the mask it needs.
    void Show(float seconds);
    // Empty, in the short mask.
    void Clear();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool isLong() const;
    // The digits the box keeps when what is selected is typed over.
    QString digitsKept() const;
    void setDigits(const QString& digits);

    QLineEdit* m_box;
};
