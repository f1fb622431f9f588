// The collection's writer of the daily communication log.
#include "cSplits.h"

#include "CommunicationLog_FN.h"
#include "IPlayoutGeneral.h"
#include "bwGeneral.h"

void cSplits::WriteToLogFile(const QString& strComLog) {
    bwGeneral::WriteDebugLog(QStringLiteral("WriteToLogFile:") + strComLog);
    if (!m_profileLoaded || !m_links.PlayoutGeneral)
        return;
    // The date of this moment: a line just after midnight starts the new day's file.
    const QString fileName = CommunicationLog_FN::TodaysFileName(
        m_links.PlayoutGeneral->BaseFolder(IPlayoutGeneral::kFolderData));
    if (!CommunicationLog_FN::AppendLine(fileName, strComLog))
        bwGeneral::WriteDebugLog(QStringLiteral("WriteToLogFile: cannot write ") + fileName);
}
