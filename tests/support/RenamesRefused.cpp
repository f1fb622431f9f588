#include "RenamesRefused.h"

#include <atomic>
#include <cerrno>

#include <dlfcn.h>

namespace {

std::atomic<int> g_renamesUntilRefused{0}; // 0: none is refused
std::atomic<bool> g_renameRefused{false};

} // namespace

// Linked into a test program that uses RenamesRefused, this is the rename() its code calls.
extern "C" int rename(const char* from, const char* to) {
    if (g_renamesUntilRefused.load() > 0 && --g_renamesUntilRefused == 0) {
        g_renameRefused = true;
        errno = EIO;
        return -1;
    }
    using SystemRename = int (*)(const char*, const char*);
    static const auto systemRename = reinterpret_cast<SystemRename>(dlsym(RTLD_NEXT, "rename"));
    return systemRename(from, to);
}

RenamesRefused::RenamesRefused(int nth) {
    g_renameRefused = false;
    g_renamesUntilRefused = nth;
}

RenamesRefused::~RenamesRefused() {
    g_renamesUntilRefused = 0;
}

bool RenamesRefused::refused() const {
    return g_renameRefused.load();
}
