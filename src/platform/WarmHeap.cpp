#include "WarmHeap.h"

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

namespace {

// The largest mapping threshold the allocator takes on a 64-bit system.
constexpr std::size_t kLargestHeapBlock = 32u << 20;

} // namespace

namespace WarmHeap {

void Reserve(std::size_t bytes) {
    // A block of its own mapping is fresh pages on every use and returned when freed.
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(kLargestHeapBlock));
    // Free memory at the top of the heap stays, the reserve and more.
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(kLargestHeapBlock * 2));
    const auto pageSize = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::size_t size = std::min(bytes, kLargestHeapBlock - pageSize);
    auto* block = static_cast<char*>(std::malloc(size));
    if (!block)
        return;
    // Written through volatile so that the touching is not optimised away with the block.
    volatile char* const pages = block;
    for (std::size_t at = 0; at < size; at += pageSize)
        pages[at] = 0;
    std::free(block);
}

} // namespace WarmHeap
