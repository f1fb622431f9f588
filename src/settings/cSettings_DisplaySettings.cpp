#include "cSettings.h"

#include "IFileUtility.h"
#include "MessageBox.h"
#include "bwGeneral.h"
#include "cNetworkControl.h"
#include "frmSettings.h"

bool cSettings::DisplaySettings() {
    bwGeneral::WriteDebugLog(QStringLiteral("Loading Settings Window"), bwGeneral::dbmNormal);
    frmSettings dialog(*this, m_dialogServices.Parent);
    for (;;) {
        dialog.exec();
        if (dialog.Cancelled())
            return false;
        QString profileName; // the profile of the last reading
        QString error;
        if (WriteSettings(profileName, &error))
            break;
        // The files are as they were: so are the settings, and the edits wait in the dialog.
        readStoredKeys();
        MessageBox::show(QStringLiteral("The settings were not saved, and nothing was "
                                        "changed:\n\n") +
                             error,
                         MessageBox::Buttons::Ok, MessageBox::Icon::Exclamation);
    }
    if (!m_networkControl->SerialProfileName().isEmpty())
        m_networkControl->ReadSerialProfile(IFileUtility::GetFolderPart(m_iniFileGeneral) +
                                            QLatin1Char('/') +
                                            m_networkControl->SerialProfileName());
    return true;
}
