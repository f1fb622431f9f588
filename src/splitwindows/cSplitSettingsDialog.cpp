/*
 * Builds a fresh settings window for each request, loads the split into it and writes the window's
 * values back only when it was not cancelled.
 */
#include "cSplitSettingsDialog.h"

#include "cSplit.h"

cSplitSettingsDialog::cSplitSettingsDialog(cSplits& splits, frmSplitSettings::Services services,
                                           std::function<QWidget*()> owner)
    : m_splits(splits), m_services(std::move(services)), m_owner(std::move(owner)) {}

bool cSplitSettingsDialog::DisplaySettings(cSplit& split) {
    frmSplitSettings window(m_splits, m_services, m_owner ? m_owner() : nullptr);
    window.LoadSplit(split);
    window.exec();
    // A cancel leaves the split untouched and reports false.
    if (window.Cancelled())
        return false;
    window.StoreSplit(split);
    return true;
}
