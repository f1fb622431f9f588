/*
 * Keeps a masked line edit's mask matched to the length it holds: the short mask for two minute
 * digits, the long one for three. Show and setDigits choose the mask from the digits, and the
 * event filter switches it as digits are typed.
 */
#include "cMinutesSecondsBox.h"

#include "IDateTimeUtility.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace {

const QString kShortMask = QStringLiteral("99:99;_");
const QString kLongMask = QStringLiteral("999:99;_");
constexpr qsizetype kShortDigits = 4;

QString digitsOf(const QString& text) {
    QString digits;
    for (const QChar c : text) {
        if (c.isDigit())
            digits.append(c);
    }
    return digits;
}

} // namespace

cMinutesSecondsBox::cMinutesSecondsBox(QLineEdit* box) : QObject(box), m_box(box) {
    m_box->setInputMask(kShortMask);
    m_box->installEventFilter(this);
}

void cMinutesSecondsBox::Show(float seconds) {
    const QString text = IDateTimeUtility::SecondsToText(seconds, IDateTimeUtility::fmtMinSec);
    // A colon after the third character means three minute digits, so "125:30" takes the long
    // mask.
    m_box->setInputMask(text.indexOf(QLatin1Char(':')) > 2 ? kLongMask : kShortMask);
    m_box->setText(text);
}

void cMinutesSecondsBox::Clear() {
    m_box->setInputMask(kShortMask);
    m_box->clear();
}

bool cMinutesSecondsBox::isLong() const {
    return m_box->inputMask() == kLongMask;
}

QString cMinutesSecondsBox::digitsKept() const {
    QString text = m_box->displayText();
    if (m_box->hasSelectedText())
        text.remove(m_box->selectionStart(), m_box->selectedText().size());
    return digitsOf(text);
}

// The minutes take every digit but the last two.
void cMinutesSecondsBox::setDigits(const QString& digits) {
    m_box->setInputMask(digits.size() > kShortDigits ? kLongMask : kShortMask);
    // "1200" and a typed 0 give "12000", shown as "120:00".
    m_box->setText(digits.left(digits.size() - 2) + QLatin1Char(':') + digits.right(2));
    m_box->setCursorPosition(m_box->displayText().size());
}

bool cMinutesSecondsBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_box || event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const QString typed = static_cast<QKeyEvent*>(event)->text();
    if (typed.size() != 1 || !typed.at(0).isDigit())
        return false;
    const QString shown = m_box->displayText();
    // A digit typed over every digit of a long box restarts it short. Returning false lets the box
    // then take the digit as usual.
    if (isLong() && digitsKept().isEmpty()) {
        Clear();
        return false;
    }
    const bool full = digitsOf(shown).size() == kShortDigits;
    // Only a short box holding four digits, with nothing selected and the cursor at the end,
    // widens. Returning true drops the event, as setDigits has already placed the digit.
    if (!isLong() && full && !m_box->hasSelectedText() && m_box->cursorPosition() == shown.size()) {
        setDigits(digitsOf(shown) + typed);
        return true;
    }
    return false;
}
