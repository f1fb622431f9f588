#pragma once

#include <QObject>
#include <QString>

class QLineEdit;

// The limit of what may be typed into a box. Text that the program puts there (a value read
// back, a cart taken out of a list) shows whole, the limit growing to take it, rather than cut
// to something nobody typed or chose; once what the box holds fits again, the limit is back.
class cTypedLimit : public QObject {
    Q_OBJECT
public:
    cTypedLimit(QLineEdit* box, int length);

    int Length() const { return m_length; }
    void SetLength(int length);
    // Puts the text into the box, whole.
    void Show(const QString& text);

private:
    void fitAgain();

    QLineEdit* m_box;
    int m_length;
};
