// The controller's QVT link: connecting, the once-a-second control-source check and the items.
#include "frmMain.h"

#include "Clock.h"
#include "NetQVTController3_FN.h"
#include "cControllerQVTLink.h"
#include "cNetworkControl.h"
#include "cQVTFileSource.h"
#include "cSettings.h"

#include <QTreeWidget>

namespace controller {

using NetQVTController3_FN::gSettings;

// Disconnects first, even when there are no settings, so no old link survives a reconnect. With an
// empty server name, the history still records the attempt, but only the status strip is
// refreshed.
void frmMain::ConnectToQVT() {
    m_qvt->Disconnect();
    if (!gSettings)
        return;
    AddToHistory(Clock::now(), QStringLiteral("Connecting to QVT"));
    if (gSettings->QVTServerName().isEmpty()) {
        UpdateStatusDisplay();
        return;
    }
    m_qvt->Connect(gSettings->QVTServerName(), gSettings->QVTControlPort());
}

bool frmMain::SendCurrentInfoToQVT() {
    if (!gSettings)
        return false;
    return m_qvt->SendItems(gSettings->GetCurrentQVTItems());
}

// Items are numbered from 1: the first row is Current and the later ones Next 1, Next 2 and so on.
// A null item is skipped, but the labels still follow the item's index.
void frmMain::UpdateCurrentInfoDisplay() {
    m_lvwCurrentInfo->clear();
    if (!gSettings || !gSettings->GetCurrentQVTItems())
        return;
    const LogItemsPtr& items = gSettings->GetCurrentQVTItems();
    for (int i = 1; i <= items->Count(); ++i) {
        const LogItemPtr item = items->Item(i);
        if (!item)
            continue;
        const QString label =
            i == 1 ? QStringLiteral("Current") : QStringLiteral("Next ") + QString::number(i - 1);
        new QTreeWidgetItem(m_lvwCurrentInfo, {label, item->Title(), item->Artist(),
                                               item->ItemType(), item->CartReference()});
    }
}

// Runs every 100 ms but checks at most once per kCheckIntervalMs. m_lastCheckMs moves only when a
// check runs, so ticks with no source location never delay the first real check.
void frmMain::Tick() {
    if (!gSettings || gSettings->NetworkControl().QVTFileSource().SourceLocation().isEmpty())
        return;
    const qint64 now = Clock::monotonicMs();
    if (m_lastCheckMs >= 0 && now - m_lastCheckMs < kCheckIntervalMs)
        return;
    if (gSettings->CheckQVTSource()) {
        AddToHistory(Clock::now(), QStringLiteral("QVT Information Updated"));
        UpdateCurrentInfoDisplay();
        SendCurrentInfoToQVT();
    }
    m_lastCheckMs = now;
}

} // namespace controller
