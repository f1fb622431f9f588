#pragma once

#include <functional>

// Work cut into slices, one slice a turn of the event loop, so that no event waits long behind
// it.
namespace EventLoopSlices {

// Calls slice once a turn until it returns false (no more to do), then done when given.
void Run(std::function<bool()> slice, std::function<void()> done = {});

} // namespace EventLoopSlices
