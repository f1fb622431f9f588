#include "cTypedLimit.h"

#include <QLineEdit>

#include <algorithm>

cTypedLimit::cTypedLimit(QLineEdit* box, int length) : QObject(box), m_box(box), m_length(length) {
    m_box->setMaxLength(length);
    connect(m_box, &QLineEdit::textChanged, this, &cTypedLimit::fitAgain);
}

void cTypedLimit::SetLength(int length) {
    m_length = length;
    m_box->setMaxLength(std::max<int>(length, int(m_box->text().size())));
}

void cTypedLimit::Show(const QString& text) {
    if (text.size() > m_box->maxLength())
        m_box->setMaxLength(int(text.size()));
    m_box->setText(text);
}

// A shorter limit would cut what the box holds: it waits until the text fits.
void cTypedLimit::fitAgain() {
    if (m_box->maxLength() > m_length && m_box->text().size() <= m_length)
        m_box->setMaxLength(m_length);
}
