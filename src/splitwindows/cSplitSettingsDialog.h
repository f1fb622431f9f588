#pragma once

#include "ISplitSettingsDialog.h"
#include "frmSplitSettings.h"

#include <functional>

class QWidget;
class cSplits;

// The split settings dialog as the split model asks for it: each request shows a freshly made
// window, modal to the program's main window, and stores the values into the split on OK.
class cSplitSettingsDialog : public ISplitSettingsDialog {
public:
    // owner gives the window the dialog is modal to, when there is one yet.
    cSplitSettingsDialog(cSplits& splits, frmSplitSettings::Services services,
                         std::function<QWidget*()> owner);

    bool DisplaySettings(cSplit& split) override;

private:
    cSplits& m_splits;
    frmSplitSettings::Services m_services;
    std::function<QWidget*()> m_owner;
};
