#pragma once

#include <cstddef>

// Fresh memory of many megabytes, filled at once: backed by large pages it costs one fault per
// 2 MB when first touched instead of one per 4 KB, and faults are slow on a virtual machine.
namespace LargePages {

// Advice only: a system without large pages leaves the block as it is.
void Advise(void* block, std::size_t size);

} // namespace LargePages
