#include "WarmHeap.h"

#include "Clock.h"
#include "EventLoopSlices.h"

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

// The largest mapping threshold the allocator takes on a 64-bit system.
constexpr std::size_t kLargestHeapBlock = 32u << 20;

std::size_t pageSize() {
    return static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

// Keeps what the heap takes and returns the block to touch, untouched yet; null when the heap
// has no room for it.
char* keepHeapAndTakeBlock(std::size_t bytes, std::size_t* size) {
    WarmHeap::KeepFreedMemory();
    *size = std::min(bytes, kLargestHeapBlock - pageSize());
    return static_cast<char*>(std::malloc(*size));
}

void touch(char* block, std::size_t from, std::size_t to) {
    // Written through volatile so that the touching is not optimised away with the block.
    volatile char* const pages = block;
    const std::size_t step = pageSize();
    for (std::size_t at = from; at < to; at += step)
        pages[at] = 0;
}

} // namespace

namespace WarmHeap {

void KeepFreedMemory() {
    // A block of its own mapping is fresh pages on every use and returned when freed.
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(kLargestHeapBlock));
    // Free memory at the top of the heap stays, the reserve and more.
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(kLargestHeapBlock * 2));
}

void Reserve(std::size_t bytes) {
    std::size_t size = 0;
    char* const block = keepHeapAndTakeBlock(bytes, &size);
    if (!block)
        return;
    touch(block, 0, size);
    std::free(block);
}

void ReserveInSlices(std::size_t bytes, std::function<void()> done) {
    std::size_t size = 0;
    // Held by the slices: a program that ends before they are done gives it back with them.
    std::shared_ptr<char> block(keepHeapAndTakeBlock(bytes, &size), std::free);
    std::size_t touched = 0;
    EventLoopSlices::Run(
        [=]() mutable {
            if (block && touched < size) {
                const std::size_t sliceEnd = std::min(size, touched + kSliceBytes);
                EventLoopSlices::StepWithin(
                    [&] {
                        const std::size_t end = std::min(sliceEnd, touched + pageSize());
                        touch(block.get(), touched, end);
                        touched = end;
                        return touched < sliceEnd;
                    },
                    EventLoopSlices::kBudgetNs, Clock::steadyNs);
                if (touched < size)
                    return true;
            }
            block.reset();
            return false;
        },
        std::move(done));
}

} // namespace WarmHeap
