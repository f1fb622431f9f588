// Cart groups on all splits together: the slot that every split uses, cue, play and dumps with
// their lines down the network and up to the master, the group's hardware outputs and the
// muted source, and what the main window and the network ask about a group.
#include "cSplits.h"

#include "ICartGroupPanels.h"
#include "IHardwareOutputs.h"
#include "INetworkMaster.h"
#include "IPlayoutAudio.h"
#include "ValueText.h"
#include "bwGeneral.h"
#include "cCartGroup.h"
#include "cDebugTrace.h"
#include "cSettings.h"
#include "cSplit.h"

using bwGeneral::WriteDebugLog;

namespace {

// Panels shown per page; flashCartGroupPanel maps a group into panel 1..kPanels.
constexpr int kPanels = 20;

// Suffix for the trace header, for example ":NotifyNetwork:Yes".
QString notifyText(bool notifyNetwork) {
    return QStringLiteral(":NotifyNetwork:") +
           (notifyNetwork ? QStringLiteral("Yes") : QStringLiteral("No"));
}

// Logs the exit itself, so callers can just return.
bool validGroup(int groupNo) {
    if (groupNo >= 1 && groupNo <= cSplit::kNumberCartGroups)
        return true;
    WriteDebugLog(QStringLiteral("Exit : Invalid GroupNo"));
    return false;
}

// The queries answer only for a loaded profile and a group that exists; a group out of range ends
// the query's trace.
bool groupQueryable(bool loaded, int groupNo, cDebugTrace& trace) {
    // An unloaded profile returns false without ending the trace with a reason.
    if (!loaded)
        return false;
    if (groupNo >= 1 && groupNo <= cSplit::kNumberCartGroups)
        return true;
    trace.Exit(QStringLiteral("Exit : Invalid Group Number"));
    return false;
}

} // namespace

// The first split that has the group cued supplies its slot; 0 means no split has it cued.
std::int16_t cSplits::IsGroupCuedInPlayer(int groupNo) const {
    for (int i = 1; i <= m_numberSplits; ++i) {
        if (const std::int16_t slot = Split(i)->IsCartGroupCued(groupNo))
            return slot;
    }
    return 0;
}

// A slot is free only if no split uses it, and slot 1 is preferred. If any split holds slot 1 and
// none holds slot 2, the answer is 2; if both are held somewhere, it is 0.
std::int16_t cSplits::GetAvailableCartGroupPlayer() const {
    for (int slot = 1; slot <= 2; ++slot) {
        bool free = true;
        for (int i = 1; i <= m_numberSplits && free; ++i)
            free = Split(i)->IsCartGroupPlayerInUse(slot) == 0;
        if (free)
            return static_cast<std::int16_t>(slot);
    }
    return 0;
}

// Reports the group held in the slot by the first split that uses it, or 0.
std::int16_t cSplits::GetCartGroupInPlayer(int slot) const {
    for (int i = 1; i <= m_numberSplits; ++i) {
        if (const std::int16_t group = Split(i)->IsCartGroupPlayerInUse(slot))
            return group;
    }
    return 0;
}

// Reusing the slot where the group is already cued makes a play after a cue use the same player;
// only otherwise is a free slot taken.
std::int16_t cSplits::chooseCartGroupSlot(int groupNo) const {
    std::int16_t slot = IsGroupCuedInPlayer(groupNo);
    if (slot == 0)
        slot = GetAvailableCartGroupPlayer();
    if (slot == 0)
        WriteDebugLog(QStringLiteral("Exit as all group players busy"));
    return slot;
}

// Without a hardware link the output is silently skipped.
void cSplits::setGroupActiveLine(std::int32_t state, int groupNo) {
    if (m_links.Hardware)
        m_links.Hardware->SetHardwareItem(IHardwareOutputs::hwaGroupActive, state, groupNo,
                                          IHardwareOutputs::kAnyData, IHardwareOutputs::kAnyData,
                                          IHardwareOutputs::kAnyData, false);
}

// Every split starts the slot's run afresh; those that cue the group take part in it.
void cSplits::cueCartGroupInSplits(int groupNo, int slot) {
    // Clearing the slot's reports resets the PlayEnding, Played and PlayComplete latches, so the
    // new run can report each line once.
    m_groupRunReports[static_cast<size_t>(slot - 1)] = {};
    for (int i = 1; i <= m_numberSplits; ++i) {
        cSplit& split = *Split(i);
        split.ClearCGRun(slot);
        // A non-zero result means this split cued the group, so it joins the run; other splits
        // keep CGActive at 0 after ClearCGRun.
        if (split.CartGroupCue(groupNo, slot) != 0)
            split.SetCGActive(slot, static_cast<std::int16_t>(groupNo));
    }
}

void cSplits::flashCartGroupPanel(int groupNo) {
    ICartGroupPanels* const panels = m_links.CartGroupPanels;
    if (!panels)
        return;
    const int base = panels->DisplayCartGroupRangeBase();
    // Flashes only when the group lies on the displayed page. For example, with base 20, group 27
    // gives (26 % 20) + 1 = panel 7, and group 45 is not shown.
    if (groupNo >= base + 1 && groupNo <= base + kPanels)
        panels->FlashCartGroupPanel((groupNo - 1) % kPanels + 1);
}

bool cSplits::CartGroupPlay(int groupNo, bool notifyNetwork, std::int32_t commReference) {
    // A play that waits answers whether a split holds carts for the group to play.
    if (heldUntilCartsAnswer(QStringLiteral("CartGroupPlay"),
                             [=, this] { CartGroupPlay(groupNo, notifyNetwork, commReference); }))
        return IsCartGroupInUse(groupNo, true);
    // Reached only when the call is not held, whether it runs directly or as the deferred replay.
    cDebugTrace trace(QStringLiteral("CartGroupPlay"),
                      QStringLiteral(":Group:%1").arg(groupNo) + notifyText(notifyNetwork));
    // The play line goes down the network only if a slot was found, and before any output changes.
    const std::int16_t slot =
        slotToSend(groupNo, notifyNetwork, QStringLiteral("CG PLAY %1").arg(groupNo));
    if (slot == 0)
        return false;

    WriteDebugLog(QStringLiteral("Setting Hardware Line : GroupActive"));
    setGroupActiveLine(IHardwareOutputs::hwOn, groupNo);
    WriteDebugLog(QStringLiteral("Setting Hardware Line : TavNetAudioRunning"));
    setHardwareItem(IHardwareOutputs::hwOn, IHardwareOutputs::hwmAudioRunning);
    const auto definition = m_settings->CartGroup(groupNo);
    // The source is muted only for a group defined with Mute and only when a source line is
    // configured.
    if (definition && definition->Mute() != 0 && m_settings->SourceLine() > 0) {
        WriteDebugLog(QStringLiteral("Clearing Source Hardware Line"));
        setSourceLine(IHardwareOutputs::hwOff);
    }

    // Cueing again here also covers a play with no prior cue, and it resets the slot's run flags
    // and reports.
    cueCartGroupInSplits(groupNo, slot);
    bool started = false;
    for (int i = 1; i <= m_numberSplits; ++i) {
        cSplit& split = *Split(i);
        // A split that cued the group but failed to start it leaves the run and is then treated
        // like a split without the group.
        if (split.CGActive(slot) == groupNo && split.CartGroupPlay(groupNo, slot) == 0)
            split.SetCGActive(slot, 0);
        if (split.CGActive(slot) == groupNo) {
            started = true;
            continue;
        }
        // A split without the group counts as finished, so it holds nobody back.
        split.SetCGNearEnd(slot, true);
        split.SetCGReachedExtro(slot, true);
        split.SetCGAudioCompleted(slot, true);
    }
    // Checking at once means that when no split plays the group, every flag is already true:
    // PLAYENDING with 0 seconds, PLAYED and PLAYCOMPLETE go to the master immediately and the
    // outputs set above are cleared again.
    checkAllCartGroupsNearEnd(slot, 0.0f, groupNo);
    CheckAllCartGroupsReachedExtro(slot, groupNo);
    CheckAllCartGroupAudioCompleted(slot, groupNo);
    SendCurrentInfoToQVT();
    flashCartGroupPanel(groupNo);
    // False when no split started the group, even though the lines and outputs above were still
    // handled.
    return started;
}

bool cSplits::CartGroupCue(int groupNo, bool notifyNetwork, std::int32_t commReference) {
    if (heldUntilCartsAnswer(QStringLiteral("CartGroupCue"),
                             [=, this] { CartGroupCue(groupNo, notifyNetwork, commReference); }))
        return validGroup(groupNo);
    cDebugTrace trace(QStringLiteral("CartGroupCue"),
                      QStringLiteral(":Group:%1").arg(groupNo) + notifyText(notifyNetwork));
    const std::int16_t slot =
        slotToSend(groupNo, notifyNetwork, QStringLiteral("CG CUE %1").arg(groupNo));
    if (slot == 0)
        return false;
    // A cue touches no hardware outputs and starts no audio; it only marks the splits that hold
    // the group.
    cueCartGroupInSplits(groupNo, slot);
    return true;
}

std::int16_t cSplits::slotToSend(int groupNo, bool notifyNetwork, const QString& command) {
    if (!isLoaded() || !validGroup(groupNo))
        return 0;
    // The slot comes first: a play or cue that cannot happen is not passed on either.
    const std::int16_t slot = chooseCartGroupSlot(groupNo);
    if (slot != 0)
        sendToNetwork(notifyNetwork, command);
    return slot;
}

bool cSplits::CartGroupDump(int groupNo, bool bNotifyNetwork, std::int32_t commReference) {
    if (heldUntilCartsAnswer(QStringLiteral("CartGroupDump"),
                             [=, this] { CartGroupDump(groupNo, bNotifyNetwork, commReference); }))
        return validGroup(groupNo);
    cDebugTrace trace(QStringLiteral("CartGroupDump"),
                      QStringLiteral(":Group:%1").arg(groupNo) + notifyText(bNotifyNetwork));
    // Checked again after the hold, since a replayed call can arrive once the profile state has
    // changed.
    if (!isLoaded() || !validGroup(groupNo))
        return false;
    return dumpCartGroupsInSplits(bNotifyNetwork, QStringLiteral("CG DUMP %1").arg(groupNo),
                                  QStringLiteral("CG DUMPED %1").arg(groupNo),
                                  [groupNo](cSplit& split) { split.CartGroupDump(groupNo); });
}

bool cSplits::CartGroupDumpAll(bool notifyNetwork, std::int32_t commReference) {
    if (heldUntilCartsAnswer(QStringLiteral("CartGroupDumpAll"),
                             [=, this] { CartGroupDumpAll(notifyNetwork, commReference); }))
        return true;
    cDebugTrace trace(QStringLiteral("CartGroupDumpAll"), notifyText(notifyNetwork));
    return dumpCartGroupsInSplits(notifyNetwork, QStringLiteral("CG DUMPALL"),
                                  QStringLiteral("CG DUMPED ALL"),
                                  [](cSplit& split) { split.CartGroupDumpAll(); });
}

bool cSplits::CartGroupDumpAllCued(bool notifyNetwork, std::int32_t commReference) {
    if (heldUntilCartsAnswer(QStringLiteral("CartGroupDumpAllCued"),
                             [=, this] { CartGroupDumpAllCued(notifyNetwork, commReference); }))
        return true;
    cDebugTrace trace(QStringLiteral("CartGroupDumpAllCued"), notifyText(notifyNetwork));
    return dumpCartGroupsInSplits(notifyNetwork, QStringLiteral("CG DUMPALLCUED"),
                                  QStringLiteral("CG DUMPED ALLCUED"),
                                  [](cSplit& split) { split.CartGroupDumpAllCued(); });
}

bool cSplits::dumpCartGroupsInSplits(bool notifyNetwork, const QString& command,
                                     const QString& report,
                                     const std::function<void(cSplit&)>& dump) {
    if (!isLoaded())
        return false;
    // The network command and the master report both go out before the splits dump. True is
    // returned whatever the individual splits do.
    sendToNetwork(notifyNetwork, command);
    sendToMaster(report);
    for (int i = 1; i <= m_numberSplits; ++i)
        dump(*Split(i));
    return true;
}

bool cSplits::IsCartGroupInUse(int groupNo, bool mustHaveHDRefs) const {
    cDebugTrace trace(QStringLiteral("IsCartGroupInUse"), QStringLiteral(":%1").arg(groupNo));
    // With mustHaveHDRefs false, a group whose definition has a name counts as in use even with no
    // carts on any split.
    if (!groupQueryable(isLoaded(), groupNo, trace))
        return false;
    const auto definition = m_settings->CartGroup(groupNo);
    if (!mustHaveHDRefs && definition && !definition->GroupName().isEmpty())
        return true;
    for (int i = 1; i <= m_numberSplits; ++i) {
        const auto state = Split(i)->GetCartGroupSplit(groupNo);
        if (state && !state->HDReferences().isEmpty())
            return true;
    }
    return false;
}

HDItemPtr cSplits::GetCartGroupFirstHD(int groupNo) const {
    cDebugTrace trace(QStringLiteral("GetCartGroupFirstHD"), QStringLiteral(":%1").arg(groupNo));
    if (!groupQueryable(isLoaded(), groupNo, trace))
        return nullptr;
    HDItemPtr found;
    for (int i = 1; i <= m_numberSplits && !found; ++i) {
        const auto state = Split(i)->GetCartGroupSplit(groupNo);
        // Without a playout-audio link nothing is found, and every split is still visited.
        if (state && !state->HDReferences().isEmpty() && m_engine.PlayoutAudio)
            found = m_engine.PlayoutAudio->GetItem(state->HDReferences().constFirst());
    }
    trace.Exit(QStringLiteral("Finished GetCartGroupFirstHD - Found: ") +
               TrueFalseText(found != nullptr));
    return found;
}

bool cSplits::GetCartGroupLength(int groupNo, float& shortestLength, float& longestLength,
                                 bool returnActualLengths) {
    shortestLength = 0.0f;
    longestLength = 0.0f;
    cDebugTrace trace(QStringLiteral("GetCartGroupLength"), QStringLiteral(":%1").arg(groupNo));
    if (!groupQueryable(isLoaded(), groupNo, trace))
        return false;
    const auto definition = m_settings->CartGroup(groupNo);
    const float required = definition ? definition->RequiredLength() : 0.0f;
    // With time-stretching on, both lengths are the group's required length unless actual lengths
    // are asked for or no required length is set.
    if (m_settings->TimeStretchCartGroups() && !returnActualLengths && required > 0.0f) {
        shortestLength = longestLength = required;
        return true;
    }
    for (int i = 1; i <= m_numberSplits; ++i) {
        WriteDebugLog(QStringLiteral("Requesting Split.GetCartGroupLength %1").arg(i));
        const float length = Split(i)->GetCartGroupLength(groupNo);
        // Zero splits leave both lengths at 0 and still return true.
        longestLength = std::max(longestLength, length);
        // A split with nothing to play makes the shortest 0, wherever it stands.
        shortestLength = i == 1 ? length : std::min(shortestLength, length);
    }
    return true;
}
