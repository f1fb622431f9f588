// The cart-group side of a split: which of its two cart-group players holds or plays a group,
// cueing, playing (stretched to the group's required length) and dumping a group in one slot,
// the length of the cart a group would use next, the per-slot state of the run that the
// collection started, and what the cart-group players report.
#include "cSplit.h"

#include "AdvertLog_FN.h"
#include "IAudioSettings.h"
#include "IPlayers.h"
#include "IPlayoutAudio.h"
#include "IniFile.h"
#include "PlayerCodes.h"
#include "bwGeneral.h"
#include "cCartGroup.h"
#include "cDebugTrace.h"
#include "cSettings.h"
#include "cSplits.h"

#include <algorithm>
#include <cmath>

using bwGeneral::WriteDebugLog;

namespace {

// Player tags of the form GRP:<group> mark which group a cart-group player holds.
const QString kGroupTag = QStringLiteral("GRP:");
// Time reports with less than this many seconds left raise the near-end notification.
constexpr float kNearEndSeconds = 10.0f;
// Stands for the end of the audio in the near-end notifications.
constexpr float kAtEndSeconds = 0.1f;
// Each split has two cart-group players, slots 1 and 2.
constexpr int kSlots = 2;

QString groupTag(int group) {
    return kGroupTag + QString::number(group);
}

// Playing but not yet in its extro counts as active.
bool reallyPlays(const IPlayer& player) {
    return player.Status() == PlayerCodes::kStatusPlaying &&
           player.PlayPhase() < PlayerCodes::kPhaseExtro;
}

// Any status code from kStatusEmpty upward counts as free.
bool isFree(const IPlayer& player) {
    return player.Status() >= PlayerCodes::kStatusEmpty;
}

// The group a tag names: the number after "GRP:" to the nearest integer, -1 for a tag that
// names no group.
std::int16_t groupOfTag(const QString& tag) {
    // Upper-cased, so grp:3 and GRP:3 name the same group.
    const QString upper = tag.toUpper();
    if (!upper.startsWith(kGroupTag))
        return -1;
    const long group = std::lround(AdvertLog_FN::Value(upper.mid(kGroupTag.size())));
    // A group of 0 counts as no group, and values beyond the int16 range are clamped, so GRP:40000
    // gives 32767.
    return group == 0 ? -1 : static_cast<std::int16_t>(std::clamp<long>(group, -32768, 32767));
}

} // namespace

// Slot 1 is the primary player's number and slot 2 the number after it; any other slot gives null.
IPlayer* cSplit::cartGroupPlayer(int slot) const {
    return slot >= 1 && slot <= kSlots ? player(m_cartGroupPrimaryPlayer + slot - 1) : nullptr;
}

// Slots are numbered from 1, while the array starts at 0.
cSplit::CartGroupSlot* cSplit::cgSlot(int slot) {
    return slot >= 1 && slot <= kSlots ? &m_cgSlots[static_cast<size_t>(slot - 1)] : nullptr;
}

const cSplit::CartGroupSlot* cSplit::cgSlot(int slot) const {
    return slot >= 1 && slot <= kSlots ? &m_cgSlots[static_cast<size_t>(slot - 1)] : nullptr;
}

// Returns the slot whose player is cued with this group's tag. Returns 0 when there is no such
// slot, no players, or the group number is out of range. The tag is compared as it stands, without
// upper-casing.
std::int16_t cSplit::IsCartGroupCued(int groupNumber) const {
    if (!m_owner.Engine().Players || groupNumber < 1 || groupNumber > kNumberCartGroups)
        return 0;
    for (int slot = 1; slot <= kSlots; ++slot) {
        const IPlayer* const p = cartGroupPlayer(slot);
        if (p && p->Status() == PlayerCodes::kStatusCued && p->Tag() == groupTag(groupNumber))
            return static_cast<std::int16_t>(slot);
    }
    return 0;
}

// When both slots are free, slot 1 is chosen.
std::int16_t cSplit::GetAvailableCartGroupPlayer() const {
    for (int slot = 1; slot <= kSlots; ++slot) {
        const IPlayer* const p = cartGroupPlayer(slot);
        if (p && isFree(*p))
            return static_cast<std::int16_t>(slot);
    }
    return 0;
}

// groupNo 0 matches any group tag; the first slot really playing a match is returned.
std::int16_t cSplit::IsCartGroupActiveInPlayer(int groupNo) const {
    for (int slot = 1; slot <= kSlots; ++slot) {
        const IPlayer* const p = cartGroupPlayer(slot);
        if (!p || !reallyPlays(*p))
            continue;
        const QString tag = p->Tag().toUpper();
        if (groupNo == 0 ? tag.startsWith(kGroupTag) : tag == groupTag(groupNo))
            return static_cast<std::int16_t>(slot);
    }
    return 0;
}

// Returns the group held by a loaded slot, -1 when its tag names no group, and 0 for a free slot
// or a missing player.
std::int16_t cSplit::IsCartGroupPlayerInUse(int slot) const {
    const IPlayer* const p = cartGroupPlayer(slot);
    return p && !isFree(*p) ? groupOfTag(p->Tag()) : 0;
}

// As IsCartGroupPlayerInUse, but only for a slot that is playing and not yet in its extro.
std::int16_t cSplit::IsCartGroupPlayerActive(int slot) const {
    const IPlayer* const p = cartGroupPlayer(slot);
    return p && reallyPlays(*p) ? groupOfTag(p->Tag()) : 0;
}

// The group's cart at that position from the item store, with the ratio that stretches it to
// the group's required length (1 when no stretching applies).
HDItemPtr cSplit::nextCartGroupItem(int groupNumber, std::int16_t position, bool& stretched,
                                    float& ratio) const {
    stretched = false;
    ratio = 1.0f;
    const std::shared_ptr<cCartGroupSplit> state = GetCartGroupSplit(groupNumber);
    const IPlayoutAudio* const store = m_owner.Engine().PlayoutAudio;
    if (!state || !store || position < 1 || position > state->HDReferences().size())
        return nullptr;
    const QString reference = state->HDReferences().at(position - 1);
    debugLine(QStringLiteral("Retrieving HDItem ") + reference);
    HDItemPtr item = store->GetItem(reference);
    if (!item)
        return nullptr;
    // Reset first, so the item starts unstretched whatever ratio it held before.
    item->SetTimeStretchRatio(1.0f);
    const cSettings& settings = m_owner.Settings();
    const auto definition = settings.CartGroup(groupNumber);
    // A group without a definition has no required length and plays unstretched.
    const float required = definition ? definition->RequiredLength() : 0.0f;
    const float length = item->GetLength();
    // A cart that plays for no time cannot be stretched to a length: it plays as it is.
    if (!settings.TimeStretchCartGroups() || !(required > 0.0f) || !(length > 0.0f))
        return item;
    // A 30 s required length over a 32 s cart gives 0.9375. With a 5 percent maximum the range is
    // 0.95 to 1.05, so the ratio is capped to 0.95.
    ratio = required / length;
    WriteDebugLog(QStringLiteral("TimeStretchRatio %1").arg(ratio));
    const double spread = settings.TimeStretchMaxPercentage() / 100.0;
    if (static_cast<float>(1.0 - spread) > ratio || ratio > static_cast<float>(1.0 + spread)) {
        ratio =
            static_cast<float>(std::clamp(static_cast<double>(ratio), 1.0 - spread, 1.0 + spread));
        WriteDebugLog(QStringLiteral("TimeStretchRatio capped to %1").arg(ratio));
    }
    item->SetTimeStretchRatio(ratio);
    stretched = true;
    return item;
}

// Cues or plays the group's next cart in one slot and returns that slot, or 0 on any failure. Slot
// 0 means: use the slot already cued with this group, else the first free one.
std::int16_t cSplit::startCartGroup(int groupNumber, int slot, GroupStart how) {
    const bool cue = how == GroupStart::Cue;
    auto trace =
        cue ? cDebugTrace::Lines(
                  QStringLiteral("(%1) Start SplitCueCartGroup:GroupNumber:%2:Player:%3")
                      .arg(m_splitNumber)
                      .arg(groupNumber)
                      .arg(slot),
                  QStringLiteral("(%1) Finish SplitCueCartGroup:GroupNumber").arg(m_splitNumber))
            : cDebugTrace::Lines(
                  QStringLiteral("(%1) SplitPlayCartGroup:GroupNumber:%2")
                      .arg(m_splitNumber)
                      .arg(groupNumber),
                  QStringLiteral("(%1) Finish SplitPlayCartGroup").arg(m_splitNumber));
    // Every early exit logs its reason through the trace and returns 0.
    const auto leave = [&](const QString& why) {
        trace.Exit(exitLine(why));
        return std::int16_t{0};
    };
    const std::shared_ptr<cCartGroupSplit> state = GetCartGroupSplit(groupNumber);
    if (!state || slot < 0 || slot > kSlots)
        return leave(QStringLiteral("Invalid Group"));
    const auto definition = m_owner.Settings().CartGroup(groupNumber);
    const std::int32_t mode = definition ? definition->SelectionMode() : 0;
    // Cueing and playing each ask the group state for their own next position under the group's
    // selection mode.
    const std::int16_t position = cue ? state->GetNextToCue(mode) : state->GetNextToPlay(mode);
    debugLine(QStringLiteral("NextToCue:%1").arg(position));
    if (position <= 0)
        return leave(QStringLiteral("Invalid NextToCue"));

    bool existing = false;
    if (slot != 0) {
        // An explicit slot counts as an existing cue only when that slot already holds this group
        // cued.
        existing = IsCartGroupCued(groupNumber) == slot;
    } else {
        slot = IsCartGroupCued(groupNumber);
        debugLine(QStringLiteral("IsCartGroupCued:%1").arg(slot));
        existing = slot != 0;
        if (!existing) {
            slot = GetAvailableCartGroupPlayer();
            debugLine(QStringLiteral("GetAvailableCartGroupPlayer:%1").arg(slot));
        }
    }
    IPlayer* const target = cartGroupPlayer(slot);
    if (!target)
        return leave(QStringLiteral("No Free Player"));

    HDItemPtr item;
    // A reused cue leaves the item null, so the player is called with null rather than a new cart.
    if (existing) {
        debugLine(QStringLiteral("Using Existing HDItem"));
    } else {
        bool stretched = false;
        float ratio = 1.0f;
        item = nextCartGroupItem(groupNumber, position, stretched, ratio);
        if (!item)
            return leave(QStringLiteral("Could not retrieve HDItem"));
        // The ratio goes to the player only when stretching applied.
        if (stretched)
            target->SetTimeStretchRatio(ratio);
    }
    debugLine(QStringLiteral("Cueing into Player %1").arg(target->PlayerNumber()));
    const IAudioSettings* const audioSettings = m_owner.Engine().AudioSettings;
    // Item actions run unless the audio settings turn them off; with no audio settings they run.
    const bool runItemActions = !audioSettings || audioSettings->RunItemActions();
    // Loading over what the slot holds empties it first; that report is not the end of a run.
    CartGroupSlot& slotState = *cgSlot(slot);
    // The slot's earlier flag is put back after the call, so a dump already under way is not
    // cleared by this load.
    const bool wasReplacing = slotState.Dumped;
    slotState.Dumped = item && !isFree(*target);
    const bool ok = cue ? target->Cue(item, runItemActions) : target->Play(item, runItemActions);
    slotState.Dumped = wasReplacing;
    if (!ok)
        return leave(cue ? QStringLiteral("Failed to Cue in Player")
                         : QStringLiteral("Failed to Play in Player"));
    // The tag is written only after a successful load.
    target->SetTag(groupTag(groupNumber));
    // Only a play moves the group's last played position; a cue does not.
    if (!cue)
        state->SetLastGroupItemPlayed(position);
    return static_cast<std::int16_t>(slot);
}

std::int16_t cSplit::CartGroupCue(int groupNumber, int slot) {
    return startCartGroup(groupNumber, slot, GroupStart::Cue);
}

std::int16_t cSplit::CartGroupPlay(int groupNumber, int slot) {
    return startCartGroup(groupNumber, slot, GroupStart::Play);
}

// slot must be 1 or 2, as the slot state is used without a check. Dumped is true only while
// notifications are cleared and the item is closed, so CGDumped reports the dump to anything that
// asks in that time.
void cSplit::dumpCartGroupSlot(int slot) {
    CartGroupSlot& state = *cgSlot(slot);
    state.Dumped = true;
    m_owner.ClearGroupNotifications(m_splitNumber, static_cast<std::int16_t>(slot));
    if (IPlayer* const p = cartGroupPlayer(slot))
        p->CloseItem(0.0f);
    state.Dumped = false;
}

// Dumps every slot tagged with this group, cued or playing, and reports whether any was dumped.
bool cSplit::CartGroupDump(int groupNumber) {
    debugLine(QStringLiteral("CartGroupDump:GroupNumber:%1").arg(groupNumber));
    if (groupNumber < 1 || groupNumber > kNumberCartGroups)
        return false;
    bool dumped = false;
    for (int slot = 1; slot <= kSlots; ++slot) {
        const IPlayer* const p = cartGroupPlayer(slot);
        if (p && p->Tag().toUpper() == groupTag(groupNumber)) {
            dumpCartGroupSlot(slot);
            dumped = true;
        }
    }
    return dumped;
}

// Returns true whatever was found.
bool cSplit::CartGroupDumpAll() {
    for (int slot = 1; slot <= kSlots; ++slot) {
        const IPlayer* const p = cartGroupPlayer(slot);
        if (p && p->Tag().toUpper().startsWith(kGroupTag))
            dumpCartGroupSlot(slot);
    }
    return true;
}

// Playing slots are left alone; only cued group slots are dumped.
bool cSplit::CartGroupDumpAllCued() {
    for (int slot = 1; slot <= kSlots; ++slot) {
        const IPlayer* const p = cartGroupPlayer(slot);
        if (p && p->Tag().toUpper().startsWith(kGroupTag) &&
            p->Status() == PlayerCodes::kStatusCued)
            dumpCartGroupSlot(slot);
    }
    return true;
}

// Returns the unstretched length of the cart the group would cue next, or 0 when the group, the
// position or the audio is missing or the audio has no length.
float cSplit::GetCartGroupLength(int groupNumber) {
    auto trace = cDebugTrace::Lines(
        QStringLiteral("(%1) Start GetCartGroupLength:%2").arg(m_splitNumber).arg(groupNumber),
        QStringLiteral("(%1) Finish GetCartGroupLength").arg(m_splitNumber));
    const std::shared_ptr<cCartGroupSplit> state = GetCartGroupSplit(groupNumber);
    if (!state) {
        trace.Exit(QStringLiteral("(%1) Exit Invalid Group Number").arg(m_splitNumber));
        return 0.0f;
    }
    const auto definition = m_owner.Settings().CartGroup(groupNumber);
    const std::int16_t position = state->GetNextToCue(definition ? definition->SelectionMode() : 0);
    debugLine(QStringLiteral("NextToPlay=%1").arg(position));
    if (position <= 0 || position > state->HDReferences().size()) {
        trace.Exit(QStringLiteral("(%1) Exit No Next To Play").arg(m_splitNumber));
        return 0.0f;
    }
    const QString reference = state->HDReferences().at(position - 1);
    debugLine(QStringLiteral("NextToPlayHDRef=") + reference);
    const IPlayoutAudio* const store = m_owner.Engine().PlayoutAudio;
    const HDItemPtr item = store ? store->GetItem(reference) : nullptr;
    const float seconds = item && item->AudioLength() > 0.0f ? item->GetLength() : 0.0f;
    trace.Exit(QStringLiteral("(%1) Finish GetCartGroupLength %2").arg(m_splitNumber).arg(seconds));
    return seconds;
}

// Out-of-range slots read as 0 or false, and writes to them are ignored.
std::int16_t cSplit::CGActive(int slot) const {
    const CartGroupSlot* const s = cgSlot(slot);
    return s ? s->Active : 0;
}
void cSplit::SetCGActive(int slot, std::int16_t group) {
    if (CartGroupSlot* const s = cgSlot(slot))
        s->Active = group;
}
bool cSplit::CGNearEnd(int slot) const {
    const CartGroupSlot* const s = cgSlot(slot);
    return s && s->NearEnd;
}
void cSplit::SetCGNearEnd(int slot, bool value) {
    if (CartGroupSlot* const s = cgSlot(slot))
        s->NearEnd = value;
}
bool cSplit::CGReachedExtro(int slot) const {
    const CartGroupSlot* const s = cgSlot(slot);
    return s && s->ReachedExtro;
}
void cSplit::SetCGReachedExtro(int slot, bool value) {
    if (CartGroupSlot* const s = cgSlot(slot))
        s->ReachedExtro = value;
}
bool cSplit::CGAudioCompleted(int slot) const {
    const CartGroupSlot* const s = cgSlot(slot);
    return s && s->AudioCompleted;
}
void cSplit::SetCGAudioCompleted(int slot, bool value) {
    if (CartGroupSlot* const s = cgSlot(slot))
        s->AudioCompleted = value;
}
// Clears the four run flags of a slot; the Dumped flag is left as it is.
void cSplit::ClearCGRun(int slot) {
    SetCGActive(slot, 0);
    SetCGNearEnd(slot, false);
    SetCGReachedExtro(slot, false);
    SetCGAudioCompleted(slot, false);
}
// Reads the player directly, giving 0 when the slot has no player.
std::int32_t cSplit::CGStatus(int slot) const {
    const IPlayer* const p = cartGroupPlayer(slot);
    return p ? p->Status() : 0;
}
bool cSplit::CGDumped(int slot) const {
    const CartGroupSlot* const s = cgSlot(slot);
    return s && s->Dumped;
}

// Reloads the cart groups only when General/ReloadNeeded in the file is non-zero, then writes it
// back to 0. Returns true only when both the reload and the write succeed.
bool cSplit::CheckForCGUpdates() {
    if (m_cartGroupFile.isEmpty())
        return false;
    IniFile ini(m_cartGroupFile);
    if (!ini.load() ||
        ini.readInt(QStringLiteral("General"), QStringLiteral("ReloadNeeded"), 0) == 0)
        return false;
    // A failed reload leaves the flag set, so the next check tries again.
    if (!ReadCartGroups())
        return false;
    // Loaded afresh, so the write starts from the file as it is now.
    IniFile again(m_cartGroupFile);
    return again.load() &&
           again.writeString(QStringLiteral("General"), QStringLiteral("ReloadNeeded"),
                             QStringLiteral("0")) &&
           again.save();
}

// Turns a cart-group player's events into the owner's near-end, extro and completion
// notifications, and reconciles each finished play once. Split 0 takes no part.
void cSplit::HandleCartGroupPlayerEvent(int slot, int eventReference) {
    IPlayer* const p = cartGroupPlayer(slot);
    CartGroupSlot* const state = cgSlot(slot);
    if (!p || !state || m_splitNumber == 0)
        return;
    const auto k = static_cast<std::int16_t>(slot);
    // A dump after the extro, or a load over a finished play, reports the same play again.
    const auto reconcileOnce = [&](const PlayLogEntryPtr& entry) {
        // Null entries and the entry reconciled last are skipped.
        if (entry && entry != state->Reconciled) {
            state->Reconciled = entry;
            reconcileIfDue(entry, true);
        }
    };
    switch (eventReference) {
    case PlayerCodes::kEventTimeReport:
        // Repeats on every time report with under 10 s left until the slot's NearEnd flag is set.
        if (p->Status() == PlayerCodes::kStatusPlaying && p->SecondsRemaining() < kNearEndSeconds &&
            !state->NearEnd)
            m_owner.NotifyCartGroupNearEnd(m_splitNumber, k, p->SecondsRemaining());
        break;
    case PlayerCodes::kEventExtroReached:
        if (p->Tag().toUpper().startsWith(kGroupTag)) {
            m_owner.NotifyCartGroupNearEnd(m_splitNumber, k, kAtEndSeconds);
            m_owner.NotifyCartGroupReachedExtro(m_splitNumber, k);
        }
        // With no item left loaded, the play has ended and is reconciled here.
        if (!p->ItemLoaded())
            reconcileOnce(p->PlayLogEntry());
        break;
    case PlayerCodes::kEventEmpty: {
        // A play whose extro was handled has been reconciled then.
        const bool first = !state->ReachedExtro;
        // All three notifications go out on empty, whatever was sent before.
        m_owner.NotifyCartGroupNearEnd(m_splitNumber, k, kAtEndSeconds);
        m_owner.NotifyCartGroupReachedExtro(m_splitNumber, k);
        m_owner.NotifyCartGroupAudioCompleted(m_splitNumber, k);
        if (first)
            reconcileOnce(p->LastPlayLogEntry());
        break;
    }
    default:
        break;
    }
}
