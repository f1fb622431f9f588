#include "ThreadTimeSlice.h"

#include <cerrno>
#include <cstdint>
#include <cstring>

#include <sys/syscall.h>
#include <unistd.h>

namespace {

// The kernel's struct sched_attr (as of 5.3); the C library wraps neither call.
struct SchedulingAttributes {
    std::uint32_t size;
    std::uint32_t policy;
    std::uint64_t flags;
    std::int32_t nice;
    std::uint32_t priority;
    std::uint64_t runtime; // the slice, for the time-sharing policies
    std::uint64_t deadline;
    std::uint64_t period;
    std::uint32_t utilisationMin;
    std::uint32_t utilisationMax;
};

constexpr std::uint32_t kPolicyOther = 0;
constexpr std::uint32_t kPolicyBatch = 3;
constexpr std::uint64_t kResetOnFork = 0x01;

QString errorText() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

bool read(SchedulingAttributes& attributes) {
    attributes = {};
    return syscall(SYS_sched_getattr, 0, &attributes, sizeof attributes, 0) == 0;
}

} // namespace

namespace ThreadTimeSlice {

std::optional<QString> SetShort(bool shortSlice) {
    SchedulingAttributes attributes;
    if (!read(attributes))
        return errorText();
    // A real-time thread has no slice to shorten.
    if (attributes.policy != kPolicyOther && attributes.policy != kPolicyBatch)
        return std::nullopt;
    attributes.size = sizeof attributes;
    attributes.flags &= kResetOnFork;
    // Zero gives the thread the kernel's own slice again.
    attributes.runtime = shortSlice ? std::uint64_t(std::chrono::nanoseconds(kShort).count()) : 0;
    if (syscall(SYS_sched_setattr, 0, &attributes, 0) != 0)
        return errorText();
    return std::nullopt;
}

std::chrono::nanoseconds Current() {
    SchedulingAttributes attributes;
    if (!read(attributes))
        return {};
    return std::chrono::nanoseconds(attributes.runtime);
}

} // namespace ThreadTimeSlice
