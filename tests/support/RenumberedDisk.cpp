/*
 * Stands in front of the system's statx() and statfs() for the whole process. Each calls the
 * system's version and, only when it succeeds, changes the answer according to three process-wide
 * flags. The constructor sets the two flags for what the disk keeps, renumber() sets the third,
 * and the destructor clears all three so that later code sees the real answers.
 */
#include "RenumberedDisk.h"

#include <atomic>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>

namespace {

// Far above the numbers that devices are given.
constexpr unsigned kMajorShift = 1000;

std::atomic<bool> g_renumbered{false};
std::atomic<bool> g_noIdentity{false};
std::atomic<bool> g_noBirthTimes{false};

// RTLD_NEXT finds the next definition after this object, the system's, so the wrappers never call
// themselves.
template <typename Call> Call systemCall(const char* name) {
    return reinterpret_cast<Call>(dlsym(RTLD_NEXT, name));
}

} // namespace

// Linked into a test program that uses RenumberedDisk, these are the statx() and statfs() its
// code calls.
extern "C" int statx(int folder, const char* path, int flags, unsigned int mask,
                     struct statx* status) {
    using SystemStatx = int (*)(int, const char*, int, unsigned int, struct statx*);
    // Looked up once, on the first call.
    static const auto systemStatx = systemCall<SystemStatx>("statx");
    const int result = systemStatx(folder, path, flags, mask, status);
    // On failure the status holds nothing to change, so the result goes back as the system gave
    // it.
    if (result != 0)
        return result;
    // Only the major number moves: device 8:1 reads as 1008:1.
    if (g_renumbered.load())
        status->stx_dev_major += kMajorShift;
    if (g_noBirthTimes.load()) {
        // Both the mask bit and the field are cleared, so a caller sees no birth time whether it
        // checks the mask or reads the field.
        status->stx_mask &= ~unsigned(STATX_BTIME);
        status->stx_btime = {};
    }
    return result;
}

extern "C" int statfs(const char* path, struct statfs* status) {
    using SystemStatfs = int (*)(const char*, struct statfs*);
    static const auto systemStatfs = systemCall<SystemStatfs>("statfs");
    const int result = systemStatfs(path, status);
    if (result == 0 && g_noIdentity.load())
        status->f_fsid = {};
    return result;
}

RenumberedDisk::RenumberedDisk(Keeps keeps) {
    g_noIdentity = !keeps.identity;
    g_noBirthTimes = !keeps.birthTimes;
}

RenumberedDisk::~RenumberedDisk() {
    g_renumbered = false;
    g_noIdentity = false;
    g_noBirthTimes = false;
}

void RenumberedDisk::renumber(bool renumbered) {
    g_renumbered = renumbered;
}
