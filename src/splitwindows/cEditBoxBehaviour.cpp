/*
 * Runs one event filter for every line edit handed to Watch. Each box's key filter and focus
 * actions live in a hash keyed by the box. On focus-in the whole text is selected before the box's
 * own action runs.
 */
#include "cEditBoxBehaviour.h"

#include "IFormUtility.h"
#include "IGeneralUtility.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>

cEditBoxBehaviour::cEditBoxBehaviour(QObject* parent) : QObject(parent) {}

void cEditBoxBehaviour::Watch(QLineEdit* box, KeyFilter filter, FocusAction gotFocus,
                              FocusAction lostFocus) {
    m_boxes.insert(box, {std::move(filter), std::move(gotFocus), std::move(lostFocus)});
    box->installEventFilter(this);
    // Dropping the entry when the box is destroyed keeps the hash from holding a dead pointer.
    connect(box, &QObject::destroyed, this, [this, box] { m_boxes.remove(box); });
}

bool cEditBoxBehaviour::NumberKey(QChar character) {
    return IGeneralUtility::FilterKeyPress(character.unicode(), 1) != 0;
}

bool cEditBoxBehaviour::eventFilter(QObject* watched, QEvent* event) {
    const auto found = m_boxes.constFind(watched);
    if (found == m_boxes.constEnd())
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress: {
        const QString text = static_cast<QKeyEvent*>(event)->text();
        // Keys with no text or with a control character, such as Backspace or the arrows, pass;
        // returning false lets the box handle the event itself.
        if (!found->filter || text.size() != 1 || text.at(0).unicode() < 32)
            return false;
        return !found->filter(text.at(0));
    }
    case QEvent::FocusIn:
        IFormUtility::SelectAllText(static_cast<QWidget*>(watched));
        if (found->gotFocus)
            found->gotFocus();
        return false;
    case QEvent::FocusOut:
        if (found->lostFocus)
            found->lostFocus();
        return false;
    default:
        return false;
    }
}
