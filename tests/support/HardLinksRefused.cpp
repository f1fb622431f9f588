#include "HardLinksRefused.h"

#include <atomic>
#include <cerrno>

#include <dlfcn.h>

namespace {

std::atomic<int> g_refusing{0};
std::atomic<int> g_refused{0};

} // namespace

// Linked into a test program that uses HardLinksRefused, this is the link() its code calls.
extern "C" int link(const char* from, const char* to) {
    if (g_refusing.load() > 0) {
        ++g_refused;
        errno = EPERM;
        return -1;
    }
    using SystemLink = int (*)(const char*, const char*);
    static const auto systemLink = reinterpret_cast<SystemLink>(dlsym(RTLD_NEXT, "link"));
    return systemLink(from, to);
}

HardLinksRefused::HardLinksRefused() {
    g_refused = 0;
    ++g_refusing;
}

HardLinksRefused::~HardLinksRefused() {
    --g_refusing;
}

int HardLinksRefused::refused() const {
    return g_refused.load();
}
