// What the split's log player reports: the playing item of the current break, the break's near
// end, extro and completion (signalled to the collection), and the reconcile records.
#include "cSplit.h"

#include "IPlayers.h"
#include "PlayerCodes.h"
#include "ValueText.h"
#include "bwGeneral.h"
#include "cSettings.h"
#include "cSplits.h"

#include <cmath>

namespace {

constexpr float kNearEndSeconds = 10.0f;
// Stands for the end of the audio in the near-end notifications.
constexpr float kAtEndSeconds = 0.1f;
const QString kListReference = QStringLiteral("LIST");

} // namespace

void cSplit::HandleLogPlayerEvent(int eventReference, float sValue1) {
    IPlayer* const log = logPlayer();
    if (!log)
        return;
    IPlayerItem* const list = log->ItemList();
    switch (eventReference) {
    case PlayerCodes::kEventListItemStarted:
        m_currentAdvert = static_cast<std::int16_t>(std::lround(sValue1));
        m_startDisplayHold.Release();
        emit CurrentBreakItemChanged();
        break;
    case PlayerCodes::kEventListItemFinished:
        listItemFinished(static_cast<int>(std::lround(sValue1)));
        break;
    case PlayerCodes::kEventTimeReport:
        // Like the other reports, only a break that the network plays is near its end.
        if (m_owner.LogRunning() && log->SecondsRemaining() < kNearEndSeconds && !m_nearEnd)
            emit BreakNearEnd(m_splitNumber, log->SecondsRemaining());
        break;
    case PlayerCodes::kEventExtroReached:
        if (m_owner.LogRunning()) {
            emit BreakNearEnd(m_splitNumber, kAtEndSeconds);
            emit BreakReachedExtro(m_splitNumber);
        }
        // While a further item waits the entry is not finished yet.
        if (list && !log->ItemLoaded())
            reconcileIfDue(list->PlayLogEntry());
        break;
    case PlayerCodes::kEventEmpty: {
        // An item whose extro was handled has been reconciled then.
        const bool first = m_owner.LogRunning() && !m_reachedExtro;
        if (m_owner.LogRunning()) {
            emit BreakNearEnd(m_splitNumber, kAtEndSeconds);
            emit BreakReachedExtro(m_splitNumber);
            emit BreakAudioCompleted(m_splitNumber);
        }
        if (first && list)
            reconcileIfDue(list->PlayLogEntry());
        break;
    }
    default:
        break;
    }
}

void cSplit::listItemFinished(int itemNumber) {
    const QString prefix =
        QStringLiteral("Split %1 : PlayerListItemFinished - Add To Rec").arg(m_splitNumber);
    bwGeneral::WriteDebugLog(prefix);
    IPlayerItem* const list = logPlayer()->ItemList();
    const PlayLogEntryPtr entry = list ? list->PreviousListItemPlayLog() : nullptr;
    const bool generate = m_owner.Settings().GenerateLogFiles();
    if (!entry) {
        bwGeneral::WriteDebugLog(prefix + QStringLiteral(" Fail: PreviousListItemPlayLog"));
    } else if (entry->Duration() > 0.0f && generate) {
        // A record that did not go in is not reported as one that did.
        bwGeneral::WriteDebugLog(prefix + (AppendToReconcile(entry)
                                               ? QStringLiteral(" OK")
                                               : QStringLiteral(" Fail: not recorded")));
    } else {
        bwGeneral::WriteDebugLog(prefix + QStringLiteral(" Fail: GenFiles=%1 Duration=%2")
                                              .arg(TrueFalseText(generate))
                                              .arg(entry->Duration()));
    }
    // The last item of the break has finished.
    if (itemNumber == m_currentBreak->Count() && m_owner.LogRunning()) {
        emit BreakNearEnd(m_splitNumber, kAtEndSeconds);
        emit BreakReachedExtro(m_splitNumber);
    }
}

// A log-player play counts whatever LogCartGroupPlays says.
void cSplit::reconcileIfDue(const PlayLogEntryPtr& entry, bool cartGroupPlay) {
    if (!entry || !(entry->Duration() > 0.0f) || !m_owner.Settings().GenerateLogFiles())
        return;
    if (cartGroupPlay && !m_owner.Settings().LogCartGroupPlays())
        return;
    const HDItemPtr audio = entry->HDItem();
    // The entry of a whole list is not a play of one item.
    if (!audio || audio->Reference().toUpper() == kListReference)
        return;
    AppendToReconcile(entry);
}
