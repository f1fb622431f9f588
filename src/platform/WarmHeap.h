#pragma once

#include <cstddef>
#include <functional>

// A program that must answer at once (a break to start, a day's log to open) should not wait
// on the kernel for fresh pages, which on a virtual machine costs microseconds a page. The
// reserve is touched once and then kept: freed memory stays with the process for the next use
// instead of going back to the kernel and coming back as fresh pages.
namespace WarmHeap {

// From now on freed memory stays with the process, and blocks smaller than the largest the heap
// may hold come from it rather than from mappings of their own. A program calls it first thing,
// so that the pictures and buffers of its start-up reuse pages instead of faulting in fresh ones.
void KeepFreedMemory();

// Reserves bytes of heap, touched, for the allocations that follow; blocks smaller than the
// largest the heap may hold come from it rather than from mappings of their own.
void Reserve(std::size_t bytes);

// The same a slice at a time on the event loop, so that a start-up never waits for it and no
// event waits long behind it; done, when given, is called once all of it is touched.
void ReserveInSlices(std::size_t bytes, std::function<void()> done = {});

// What one turn of the event loop touches at most; less where its time is up first.
inline constexpr std::size_t kSliceBytes = 256u << 10;

} // namespace WarmHeap
