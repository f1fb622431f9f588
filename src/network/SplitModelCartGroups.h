#pragma once

#include "cSettings.h"
#include "cSplit.h"
#include "cSplits.h"

#include <cstdint>

// The network commands' calls into the cart-group play-out of the split model. That play-out
// joins the split model on its own; until cSplits offers a member, the call here answers as a
// split model without cart-group players would: nothing plays, every group is idle, a play or
// cue is refused. Once the member exists it is called as it stands.
namespace SplitModelCartGroups {

template <typename S = cSplits>
bool Play(S& splits, std::int16_t group, std::int32_t commReference) {
    if constexpr (requires { splits.CartGroupPlay(group, false, commReference); })
        return splits.CartGroupPlay(group, false, commReference);
    return false;
}

template <typename S = cSplits>
bool Cue(S& splits, std::int16_t group, std::int32_t commReference) {
    if constexpr (requires { splits.CartGroupCue(group, false, commReference); })
        return splits.CartGroupCue(group, false, commReference);
    return false;
}

template <typename S = cSplits>
bool Dump(S& splits, std::int16_t group, std::int32_t commReference) {
    if constexpr (requires { splits.CartGroupDump(group, false, commReference); })
        return splits.CartGroupDump(group, false, commReference);
    return false;
}

template <typename S = cSplits> bool DumpAll(S& splits, std::int32_t commReference) {
    if constexpr (requires { splits.CartGroupDumpAll(false, commReference); })
        return splits.CartGroupDumpAll(false, commReference);
    return false;
}

template <typename S = cSplits> bool DumpAllCued(S& splits, std::int32_t commReference) {
    if constexpr (requires { splits.CartGroupDumpAllCued(false, commReference); })
        return splits.CartGroupDumpAllCued(false, commReference);
    return false;
}

// Whether the play-out can be asked at all; tests of play-out commands need it.
template <typename S = cSplits> constexpr bool HasPlayout() {
    return requires(S & splits) {
        splits.CartGroupPlay(std::int16_t{1}, false, 0);
    };
}

// The shortest and longest length of what the group would play next over the splits (its
// required length when cart groups are stretched and actual lengths are not asked for).
template <typename S = cSplits>
void Length(S& splits, std::int16_t group, float& shortest, float& longest, bool actual) {
    shortest = 0.0f;
    longest = 0.0f;
    if constexpr (requires { splits.GetCartGroupLength(group, shortest, longest, actual); }) {
        splits.GetCartGroupLength(group, shortest, longest, actual);
    } else {
        if (group < 1 || group > cSettings::kNumberCartGroups)
            return;
        const auto definition = splits.Settings().CartGroup(group);
        if (!actual && definition && splits.Settings().TimeStretchCartGroups() &&
            definition->RequiredLength() > 0.0f) {
            shortest = definition->RequiredLength();
            longest = shortest;
        }
    }
}

// A group is in use when it has a name (unless carts are required) or holds carts in a split.
template <typename S = cSplits> bool InUse(S& splits, std::int16_t group, bool mustHaveCarts) {
    if constexpr (requires { splits.IsCartGroupInUse(group, mustHaveCarts); }) {
        return splits.IsCartGroupInUse(group, mustHaveCarts);
    } else {
        if (group < 1 || group > cSettings::kNumberCartGroups)
            return false;
        const auto definition = splits.Settings().CartGroup(group);
        if (!mustHaveCarts && definition && !definition->GroupName().isEmpty())
            return true;
        for (int n = 1; n <= splits.NumberSplits(); ++n) {
            const cSplit* split = splits.Split(n);
            const auto state = split ? split->GetCartGroupSplit(group) : nullptr;
            if (state && !state->HDReferences().isEmpty())
                return true;
        }
        return false;
    }
}

// The state of cart-group player 1 or 2 over the splits: 5 playing, 11 cued, 18 empty.
template <typename S = cSplits> std::int32_t Status(S& splits, std::int16_t player) {
    if constexpr (requires { splits.CGStatus(player); })
        return splits.CGStatus(player);
    return player == 1 || player == 2 ? 18 : 0;
}

template <typename S = cSplits> std::int32_t Active(S& splits, std::int16_t player) {
    if constexpr (requires { splits.CGActive(player); })
        return splits.CGActive(player);
    return 0;
}

template <typename S = cSplits> bool NearEnd(S& splits, std::int16_t player) {
    if constexpr (requires { splits.CGNearEnd(player); })
        return splits.CGNearEnd(player);
    return false;
}

template <typename S = cSplits> bool ReachedExtro(S& splits, std::int16_t player) {
    if constexpr (requires { splits.CGReachedExtro(player); })
        return splits.CGReachedExtro(player);
    return false;
}

template <typename S = cSplits> bool AudioCompleted(S& splits, std::int16_t player) {
    if constexpr (requires { splits.CGAudioCompleted(player); })
        return splits.CGAudioCompleted(player);
    return false;
}

} // namespace SplitModelCartGroups
