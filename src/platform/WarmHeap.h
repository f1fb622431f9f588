#pragma once

#include <cstddef>

// A program that must answer at once (a break to start, a day's log to open) should not wait
// on the kernel for fresh pages, which on a virtual machine costs microseconds a page. The
// reserve is touched once at start-up and then kept: freed memory stays with the process for
// the next use instead of going back to the kernel and coming back as fresh pages.
namespace WarmHeap {

// Reserves bytes of heap, touched, for the allocations that follow; blocks smaller than the
// largest the heap may hold come from it rather than from mappings of their own.
void Reserve(std::size_t bytes);

} // namespace WarmHeap
