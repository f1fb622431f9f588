#pragma once

#include <QtGlobal>

#include <functional>
#include <optional>

// The resident memory that some work adds at its peak, in bytes, from the kernel's own
// high-water mark of the process (started again from the present before the work); nothing
// where the kernel does not offer it.
namespace PeakMemory {

std::optional<qint64> AddedBy(const std::function<void()>& work);

} // namespace PeakMemory
