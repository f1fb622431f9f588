// The collection's writer of the daily communication log.
#include "cSplits.h"

#include "CommunicationLog_FN.h"
#include "IDateTimeUtility.h"
#include "IPlayoutGeneral.h"
#include "ISystemInfo.h"
#include "bwGeneral.h"

void cSplits::WriteToLogFile(const QString& strComLog) {
    bwGeneral::WriteDebugLog(QStringLiteral("WriteToLogFile:") + strComLog);
    if (!m_profileLoaded || !m_links.PlayoutGeneral)
        return;
    // The date of this moment: a line just after midnight starts the new day's file.
    const QString fileName = CommunicationLog_FN::LogFileName(
        m_links.PlayoutGeneral->BaseFolder(IPlayoutGeneral::kFolderData),
        IDateTimeUtility::NowSD().date(), ISystemInfo::ComputerName());
    if (!CommunicationLog_FN::AppendLine(fileName, strComLog))
        bwGeneral::WriteDebugLog(QStringLiteral("WriteToLogFile: cannot write ") + fileName);
}
