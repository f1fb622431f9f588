/*
 * Shows the settings dialog through SettingsControls::ShowUntilSaved, handing it a test for
 * cancelling, a save that writes the settings and reports any error text, and a step that rereads
 * the stored keys. Once a save succeeds, a serial profile named by the network control is reread
 * from the general INI file's folder.
 */
#include "cSettings.h"

#include "IFileUtility.h"
#include "SettingsControls.h"
#include "bwGeneral.h"
#include "cNetworkControl.h"
#include "frmSettings.h"

bool cSettings::DisplaySettings() {
    bwGeneral::WriteDebugLog(QStringLiteral("Loading Settings Window"), bwGeneral::dbmNormal);
    frmSettings dialog(*this, m_dialogServices.Parent);
    const bool saved = SettingsControls::ShowUntilSaved(
        dialog, [&dialog] { return dialog.Cancelled(); },
        [this](QString& error) {
            QString profileName; // the profile of the last reading
            return WriteSettings(profileName, &error);
        },
        [this] { readStoredKeys(); });
    if (saved && !m_networkControl->SerialProfileName().isEmpty())
        m_networkControl->ReadSerialProfile(IFileUtility::GetFolderPart(m_iniFileGeneral) +
                                            QLatin1Char('/') +
                                            m_networkControl->SerialProfileName());
    return saved;
}
