#pragma once

#include <QString>

#include <chrono>
#include <optional>

// The time the kernel lets the calling thread run before another that waits may take its CPU.
// A thread on a short slice is run sooner when it wakes on a busy machine, and the threads it
// wakes itself take over its CPU only once it has had its slice, not at its next call into the
// kernel. The thread's share of the CPU is unchanged. Kernels before 6.12 take the request and
// keep their own slice.
namespace ThreadTimeSlice {

inline constexpr std::chrono::microseconds kShort{100};

// Puts the calling thread on the short slice (true) or back on the kernel's own (false); its
// policy and nice value stay as they are. The reason, when the kernel refuses.
std::optional<QString> SetShort(bool shortSlice);

// The calling thread's slice as the kernel reports it; zero where it reports none.
std::chrono::nanoseconds Current();

} // namespace ThreadTimeSlice
