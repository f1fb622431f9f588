#include "LargePages.h"

#include <sys/mman.h>

#include <cstdint>

namespace LargePages {

namespace {

constexpr std::uintptr_t kLargePage = std::uintptr_t(2) << 20;

} // namespace

// The whole large pages inside the block only: its neighbours are not the caller's.
void Advise(void* block, std::size_t size) {
    const auto start = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t begin = (start + kLargePage - 1) & ~(kLargePage - 1);
    const std::uintptr_t end = (start + size) & ~(kLargePage - 1);
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

} // namespace LargePages
