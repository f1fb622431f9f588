#pragma once

#include <QStringList>

class QAbstractButton;

// What a key does on a focused button: the object names of the buttons of its window that it
// clicked, in the order they fired.
namespace ButtonKeys {

QStringList ClickedByKey(QAbstractButton& focused, int key);

} // namespace ButtonKeys
