/*
 * Keeps one process-wide pointer to the settings dialog in use, which stays null until SetCurrent
 * is called.
 */
#include "ISplitSettingsDialog.h"

namespace {
ISplitSettingsDialog* currentDialog = nullptr;
}

ISplitSettingsDialog* ISplitSettingsDialog::Current() {
    return currentDialog;
}

void ISplitSettingsDialog::SetCurrent(ISplitSettingsDialog* dialog) {
    currentDialog = dialog;
}
