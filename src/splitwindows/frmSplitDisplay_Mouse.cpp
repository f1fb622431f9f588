// The split log's mouse actions: the break menu on a right click, and carts dropped on a break.
#include "frmSplitDisplay.h"

#include "IPlayoutAudio.h"
#include "ISplitWindowHost.h"
#include "MessageBox.h"
#include "bwGeneral.h"
#include "cSplit.h"
#include "cSplits.h"
#include "uLogPicture.h"

#include <QStringList>

namespace {

const QString kCartDragWord = QStringLiteral("!BWHardDiskItem");
constexpr int kLookupMode = 3;
constexpr int kAdvertCode1 = 2;
constexpr int kAdvertCode2 = 4;
constexpr int kFurtherValue = 50;

// The cart named by dragged text: its first word must be the cart word; the cart is the value
// of its "Reference" parameter. Empty when the text names none.
QString draggedCart(const QString& text, bool& isCartText) {
    isCartText = text.section(QLatin1Char(' '), 0, 0) == kCartDragWord;
    return isCartText
               ? bwGeneral::GetParameterValue(text, QStringLiteral("Reference"),
                                              QStringLiteral("="), false, QStringLiteral(" "))
               : QString();
}

} // namespace

bool frmSplitDisplay::isDropTarget(int block) const {
    return block >= 1 && block <= m_breakBlocks.size() && m_breakBlocks[block - 1].BreakIndex > 0;
}

void frmSplitDisplay::LogMouseDown(Qt::MouseButton button, double y, const QPoint& globalPosition) {
    if (!m_breakBlocksCreated || !m_split)
        return;
    const int block = FindBreakBlock(y);
    if (!isDropTarget(block) || button != Qt::RightButton)
        return;
    const LogDisplay::Block& found = m_breakBlocks[block - 1];
    m_picLog->InvertBox(15, found.StartY, m_picLog->ScaleWidth() - 20, found.EndY);
    m_host.ShowBreakMenu(m_split->GetBreakTime(found.BreakIndex), globalPosition);
    UpdateLogDisplay(false);
}

void frmSplitDisplay::eraseDropMarker() {
    if (m_dropMarkerBlock > 0 && m_dropMarkerBlock <= m_breakBlocks.size())
        m_picLog->InvertLine(15, m_picLog->ScaleWidth() - 20,
                             m_breakBlocks[m_dropMarkerBlock - 1].StartY);
    m_dropMarkerBlock = 0;
}

bool frmSplitDisplay::LogDragOver(const QString& text, double y, int state) {
    if (!m_breakBlocksCreated)
        return false;
    bool take = false;
    if (state != 1) {
        bool isCartText = false;
        const QString cart = draggedCart(text, isCartText);
        if (!isCartText)
            return false;
        take = cart.toDouble() > 0.0;
    }
    if (state == 1) {
        eraseDropMarker();
        return take;
    }
    const int block = FindBreakBlock(y);
    if (block == m_dropMarkerBlock || block == 0)
        return take;
    eraseDropMarker();
    if (isDropTarget(block)) {
        m_dropMarkerBlock = block;
        m_picLog->InvertLine(15, m_picLog->ScaleWidth() - 20, m_breakBlocks[block - 1].StartY);
    }
    return take;
}

bool frmSplitDisplay::LogDrop(const QString& text, double y) {
    if (!m_breakBlocksCreated || !m_split)
        return false;
    const int block = FindBreakBlock(y);
    if (!isDropTarget(block))
        return false;
    eraseDropMarker();
    m_dropMarkerBlock = -1;

    bool isCartText = false;
    const QString reference = draggedCart(text, isCartText);
    const IPlayoutAudio* store = m_splits.Engine().PlayoutAudio;
    if (!isCartText || reference.isEmpty() || !store)
        return false;
    const HDItemPtr cart = store->GetItem(reference, kLookupMode);
    if (!cart)
        return false;
    // A cart without a length of its own stands for the carts its list names.
    QList<HDItemPtr> carts;
    if (cart->Length() > 0.0f) {
        carts.append(cart);
    } else if (const ItemListPtr list = m_host.GetDroppedAudioItems(cart)) {
        for (int i = 1; i <= list->Count(); ++i)
            carts.append(list->Item(i));
    }
    if (carts.isEmpty())
        return false;
    // Only the carts dropped go in, never others in their place: a cart the log cannot hold
    // keeps the whole drop out, and is named.
    for (const HDItemPtr& each : carts) {
        if (const QString refusal = m_split->LogCartRefusal(each->Reference());
            !refusal.isEmpty()) {
            MessageBox::show(QStringLiteral("Cart %1 cannot go into the break: %2.")
                                 .arg(each->Reference(), refusal),
                             MessageBox::Buttons::Ok, MessageBox::Icon::Exclamation);
            return false;
        }
    }
    const LogItemsPtr items = m_split->GetBreak(m_breakBlocks[block - 1].BreakIndex, 1, false);
    if (!items || items->Count() == 0)
        return false;

    // Each cart goes in front, so several end up before the old items in reverse list order.
    for (const HDItemPtr& each : carts) {
        LogItemPtr item = ILogItem::Create();
        item->SetFilePosition(0);
        item->SetScheduledTime(items->Item(1)->ScheduledTime());
        item->SetBreakDate(items->Item(1)->BreakDate());
        item->SetSchedulerReference(QString());
        item->SetEngineCode(1, kAdvertCode1);
        item->SetEngineCode(2, kAdvertCode2);
        item->SetEngineValue(1, kFurtherValue);
        item->SetEngineValue(2, kFurtherValue);
        item->SetTitle(each->Title());
        item->SetCartReference(each->Reference());
        item->SetAudioLength(each->GetLength());
        item->SetLength(each->GetLength());
        item->SetHDItem(each);
        items->Insert(item, 1);
    }

    // A refused save is told to the user, and the master hears of no edit that did not happen.
    // A save that failed otherwise has said why itself.
    const float breakTime = items->Item(1)->ScheduledTime();
    if (!m_split->SaveBreakIntoLog(breakTime, items)) {
        if (!m_split->CanSaveBreak(breakTime, items))
            MessageBox::show(QStringLiteral("The carts could not be saved into the break. The "
                                            "log cannot be changed while it plays or is being "
                                            "copied."),
                             MessageBox::Buttons::Ok, MessageBox::Icon::Information);
        UpdateLogDisplay(false);
        return false;
    }
    m_splits.NotifyMasterBreaksChanged(m_split->SplitNumber());
    UpdateLogDisplay(false);
    return true;
}
