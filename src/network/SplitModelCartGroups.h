#pragma once

#include "cSplits.h"

#include <cstdint>

// The network commands' calls into the cart-group play-out of the split model, in the form the
// commands use: the groups are started and stopped as the network asked, so nothing is passed on
// again from here.
namespace SplitModelCartGroups {

inline bool Play(cSplits& splits, std::int16_t group, std::int32_t commReference) {
    return splits.CartGroupPlay(group, false, commReference);
}

inline bool Cue(cSplits& splits, std::int16_t group, std::int32_t commReference) {
    return splits.CartGroupCue(group, false, commReference);
}

inline bool Dump(cSplits& splits, std::int16_t group, std::int32_t commReference) {
    return splits.CartGroupDump(group, false, commReference);
}

inline bool DumpAll(cSplits& splits, std::int32_t commReference) {
    return splits.CartGroupDumpAll(false, commReference);
}

inline bool DumpAllCued(cSplits& splits, std::int32_t commReference) {
    return splits.CartGroupDumpAllCued(false, commReference);
}

// The shortest and longest length of what the group would play next over the splits.
inline void Length(cSplits& splits, std::int16_t group, float& shortest, float& longest,
                   bool actual) {
    shortest = 0.0f;
    longest = 0.0f;
    splits.GetCartGroupLength(group, shortest, longest, actual);
}

inline bool InUse(cSplits& splits, std::int16_t group, bool mustHaveCarts) {
    return splits.IsCartGroupInUse(group, mustHaveCarts);
}

// The state of cart-group player 1 or 2 over the splits: 5 playing, 11 cued, 18 empty.
inline std::int32_t Status(cSplits& splits, std::int16_t player) {
    return splits.CGStatus(player);
}
inline std::int32_t Active(cSplits& splits, std::int16_t player) {
    return splits.CGActive(player);
}
inline bool NearEnd(cSplits& splits, std::int16_t player) {
    return splits.CGNearEnd(player);
}
inline bool ReachedExtro(cSplits& splits, std::int16_t player) {
    return splits.CGReachedExtro(player);
}
inline bool AudioCompleted(cSplits& splits, std::int16_t player) {
    return splits.CGAudioCompleted(player);
}

} // namespace SplitModelCartGroups
