/*
 * Records which buttons a single key press clicks: a clicked handler on every button of the
 * focused button's window adds that button's object name to a shared list. The handlers are
 * removed again before the list is returned.
 */
#include "ButtonKeys.h"

#include <QAbstractButton>
#include <QTest>

#include <memory>
#include <vector>

namespace ButtonKeys {

QStringList ClickedByKey(QAbstractButton& focused, int key) {
    auto clicked = std::make_shared<QStringList>();
    std::vector<QMetaObject::Connection> connections;
    // Each name is captured when the handler connects, and the handler's context is its own
    // button.
    for (QAbstractButton* button : focused.window()->findChildren<QAbstractButton*>()) {
        connections.push_back(
            QObject::connect(button, &QAbstractButton::clicked, button,
                             [clicked, name = button->objectName()] { clicked->append(name); }));
    }
    focused.setFocus(Qt::TabFocusReason);
    QTest::keyClick(&focused, Qt::Key(key));
    // Disconnecting keeps later clicks out of the returned list.
    for (const QMetaObject::Connection& connection : connections)
        QObject::disconnect(connection);
    return *clicked;
}

} // namespace ButtonKeys
