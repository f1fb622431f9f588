// Current items: what is on air now and next, kept for the splits' QVT links.
#include "cSplits.h"

#include "IGeneralUtility.h"
#include "IPlayers.h"
#include "ISplitDisplay.h"
#include "PlayerCodes.h"
#include "bwGeneral.h"
#include "cNetworkControl.h"
#include "cQVTFileSource.h"
#include "cSettings.h"
#include "cSplit.h"

#include <cmath>

namespace {

// Prefix cut from a cart-group player's tag before the rest is read as the group number: a tag
// "GRP: 4" gives " 4", trimmed to "4", so group 4.
const QString kGroupTag = QStringLiteral("GRP:");
constexpr int kCartGroupItemCode = 3;
constexpr int kAdvertCode = 2;

} // namespace

// Builds the list for this split's QVT link. At most one on-air item of its own comes first: the
// current advert of the playing break, or else the audio of a playing cart-group player. The
// owner's received items follow.
LogItemsPtr cSplit::GetCurrentQVTItems() const {
    LogItemsPtr items = ILogItems::Create();
    const LogItemsPtr received = m_owner.GetCurrentQVTItems();
    const cNetworkControl& links = m_owner.Settings().NetworkControl();
    bool onAir = false;

    // The advert counts only while this split's log plays, the link shows adverts, and an advert
    // index above 0 is set within a current break.
    if (LogStatus() == PlayerCodes::kStatusPlaying && links.QVTOnAirShowAdvertsNow() &&
        m_currentAdvert > 0 && m_currentBreak) {
        if (const LogItemPtr advert = m_currentBreak->Item(m_currentAdvert))
            onAir = items->Add(advert);
    }

    if (!onAir && links.QVTOnAirShowGroupsNow()) {
        // Slot 1 is checked before slot 2, and 0 means neither plays. With a slot found, the
        // player is the primary group player plus slot - 1, so slot 2 is the player after the
        // primary.
        const int slot = isCartGroupSlotPlaying(1, false)   ? 1
                         : isCartGroupSlotPlaying(2, false) ? 2
                                                            : 0;
        const IPlayer* const groupPlayer =
            slot > 0 ? player(m_cartGroupPrimaryPlayer + slot - 1) : nullptr;
        const HDItemPtr audio = groupPlayer ? groupPlayer->CurrentItem() : nullptr;
        if (audio) {
            // A tag whose rest is not a number reads as 0, and 0.5 or more rounds up. Any group
            // below 1 skips the definition lookup, so the title, artist and description then come
            // from the audio itself.
            const int group = static_cast<int>(
                std::lround(groupPlayer->Tag().mid(kGroupTag.size()).trimmed().toDouble()));
            LogItemPtr item = ILogItem::Create();
            item->SetEngineCode(2, kCartGroupItemCode);
            item->SetHDItem(audio);
            item->SetCartReference(groupPlayer->CurrentItemReference());
            const auto definition = group >= 1 ? m_owner.Settings().CartGroup(group) : nullptr;
            // A known group shows the group's name in place of the cart's own title.
            if (definition) {
                item->SetTitle(definition->GroupName());
            } else {
                item->SetTitle(audio->Title());
                item->SetArtist(audio->ExtraText(1));
                item->SetDescription(audio->ExtraText(2));
            }
            item->SetAudioLength(audio->GetLength());
            item->SetLength(audio->GetLength());
            // Engine codes are set at two positions on the made-up item: position 2 holds the
            // cart-group code and position 1 the advert code.
            item->SetEngineCode(1, kAdvertCode);
            onAir = items->Add(item);
        }
    }

    // The received list's first item is dropped when this split put its own on-air item first. For
    // example, with 3 received items and a local advert, the result is the advert followed by
    // received items 2 and 3; with nothing local, it is all 3.
    if (received) {
        // The first received item stands for what is on air when nothing plays here.
        for (int i = onAir ? 2 : 1; i <= received->Count(); ++i) {
            if (const LogItemPtr item = received->Item(i))
                items->Add(item);
        }
    }
    return items;
}

// Replaces the received list wholesale and pushes it to every display whose QVT link it controls.
// Always returns true. The file source's last-modified stamp is cleared.
bool cSplits::SetCurrentQVTItems(const QString& logItemInformation) {
    if (m_settings)
        m_settings->NetworkControl().QVTFileSource().SetSourceLastModified(QDateTime());
    if (!m_currentQVTItems)
        m_currentQVTItems = ILogItems::Create();
    m_currentQVTItems->Clear();
    if (!logItemInformation.isEmpty()) {
        // The first comma field is skipped: "x,A,B" yields the items A and B. A field that fails
        // to deserialise is dropped without a gap.
        const QStringList fields = logItemInformation.split(QLatin1Char(','));
        for (int i = 1; i < fields.size(); ++i) {
            LogItemPtr item = ILogItem::Create();
            if (item->Deserialise(fields[i]))
                m_currentQVTItems->Add(item);
        }
    }
    for (int i = 1; i <= m_numberSplits; ++i) {
        ISplitDisplay* const display = SplitDisplay(i);
        if (display && display->QVTLinkState() == ISplitDisplay::kQVTControlling)
            display->SendCurrentInfoToQVT();
    }
    return true;
}

QString cSplits::QVTItemText(const ILogItem& item) {
    // The text form holds no blank, comma or line end in its values, so a title can neither
    // split the line nor start a new one.
    QString text = item.Serialise();
    // Items with audio carry two extra attributes, the intro end and the end type, beyond their
    // serialised form.
    if (const HDItemPtr audio = item.HDItem()) {
        text = IGeneralUtility::AddAttribute(text, QStringLiteral("HDInEn"),
                                             QString::number(audio->IntroEnd()));
        text = IGeneralUtility::AddAttribute(text, QStringLiteral("HDEnType"),
                                             QString::number(audio->EndType()));
    }
    return text;
}

QString cSplits::GetCurrentQVTItemsSerialisation() const {
    if (!m_currentQVTItems)
        return {};
    QString text;
    // Items are numbered from 1. A missing item still gets its comma, so the positions of the
    // items after it keep their place.
    for (int d = 1; d <= m_currentQVTItems->Count(); ++d) {
        if (d > 1)
            text += QLatin1Char(',');
        if (const LogItemPtr item = m_currentQVTItems->Item(d))
            text += QVTItemText(*item);
    }
    return text;
}

void cSplits::SendToQVT(const QString& message) {
    for (int i = 1; i <= m_numberSplits; ++i) {
        ISplitDisplay* const display = SplitDisplay(i);
        if (!display || display->QVTLinkState() != ISplitDisplay::kQVTControlling)
            continue;
        bwGeneral::WriteDebugLog(QStringLiteral("Split %1-QVTSEND:").arg(i) + message);
        display->SendToQVT(message);
    }
}

void cSplits::SendCurrentInfoToQVT() {
    bwGeneral::WriteDebugLog(QStringLiteral("Splits.SendCurrentInfoToQVT"), 5);
    for (int i = 1; i <= m_numberSplits; ++i) {
        if (ISplitDisplay* display = SplitDisplay(i))
            display->SendCurrentInfoToQVT();
    }
}

// Replaces the received list from the QVT file source. This happens only in serial master mode
// with a source location set, and only while no split runs audio. The list therefore never changes
// under a playing break.
void cSplits::CheckQVTSource() {
    if (!m_settings)
        return;
    for (int i = 1; i <= m_numberSplits; ++i) {
        if (Split(i)->IsAudioRunning())
            return;
    }
    cNetworkControl& links = m_settings->NetworkControl();
    cQVTFileSource& source = links.QVTFileSource();
    if (links.MasterMode() != nmSerial || source.SourceLocation().isEmpty())
        return;
    // A source that reports new content replaces the list and is sent to every display, not only
    // the controlling ones.
    if (source.CheckSource(false)) {
        m_currentQVTItems = source.LogItems();
        SendCurrentInfoToQVT();
    }
}
