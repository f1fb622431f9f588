#pragma once

#include <QVariant>

class QWidget;

// Small behaviours shared by the dialogs' controls.
class IFormUtility {
public:
    static void SelectAllText(QWidget* box); // a line edit, spin box or editable combo box
    // Enables or disables the control, with the window colour as background when enabled
    // and the button-face colour when not.
    static void EnableControl(QWidget* control, bool enabled);
    // Index of the first entry of a combo box or list widget whose item data equals the value; -1
    // when none.
    static int FindByItemData(QWidget* list, const QVariant& value);
};
