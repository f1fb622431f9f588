#pragma once

#include <functional>

// What a program touches while it starts up stays marked as recently used until the kernel ages
// it, and on a virtual machine every page so marked costs the process time at each of its
// wake-ups, long after the start-up is over. Once started, a program tells the kernel that none
// of its memory was used lately: every page stays where it is, and those used again are marked
// again as they are used. Without memory pressure nothing else changes; under pressure the
// kernel takes such pages back before those in use.
namespace IdleMemory {

// Marks every mapping of the process a slice at a time on the event loop, so that no event
// waits long behind it, then the pages it shares with other processes (its libraries) beside
// the loop; done, when given, is called on the loop once all are marked. A sanitizer build
// marks nothing.
void MarkUnusedInSlices(std::function<void()> done = {});

// What one turn of the event loop marks at most; less where its time is up first.
inline constexpr unsigned long kSliceBytes = 4ul << 20;

} // namespace IdleMemory
