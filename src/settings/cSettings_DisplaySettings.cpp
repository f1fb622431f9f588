#include "cSettings.h"

#include "IFileUtility.h"
#include "bwGeneral.h"
#include "cNetworkControl.h"
#include "frmSettings.h"

bool cSettings::DisplaySettings() {
    bwGeneral::WriteDebugLog(QStringLiteral("Loading Settings Window"), bwGeneral::dbmNormal);
    frmSettings dialog(*this, m_dialogServices.Parent);
    dialog.exec();
    if (dialog.Cancelled())
        return false;
    QString profileName; // the profile of the last reading
    const bool written = WriteSettings(profileName);
    if (!m_networkControl->SerialProfileName().isEmpty())
        m_networkControl->ReadSerialProfile(IFileUtility::GetFolderPart(m_iniFileGeneral) +
                                            QLatin1Char('/') +
                                            m_networkControl->SerialProfileName());
    return written;
}
