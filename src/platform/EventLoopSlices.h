#pragma once

#include <QtGlobal>

#include <functional>

// Work cut into slices, one slice a turn of the event loop, so that no event waits long behind
// it.
namespace EventLoopSlices {

// How long one slice holds the event loop at most, beyond the step it is in: a break to start
// waits no longer than this behind it. A step of page work costs the kernel far more on a
// loaded virtual machine than on a quiet one, so slices are cut by time, not by size.
inline constexpr qint64 kBudgetNs = 250'000;

// Calls slice once a turn until it returns false (no more to do), then done when given.
void Run(std::function<bool()> slice, std::function<void()> done = {});

// One slice: calls step until it returns false (no more to do) or the budget is spent on clock,
// and at least once. Whether more is left.
bool StepWithin(const std::function<bool()>& step, qint64 budgetNs,
                const std::function<qint64()>& clock);

} // namespace EventLoopSlices
