/*
 * Looks up a uid through the reentrant getpwuid_r with a 16 KiB buffer. The name and home are
 * copied out before the buffer goes.
 */
#include "SystemAccount.h"

#include <vector>

#include <pwd.h>

namespace {
constexpr size_t kAccountBuffer = 16384;
}

std::optional<SystemAccount> SystemAccount::ofUser(uid_t uid) {
    passwd entry{};
    passwd* found = nullptr;
    std::vector<char> buffer(kAccountBuffer);
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return std::nullopt;
    return SystemAccount{QByteArray(entry.pw_name), entry.pw_gid, QByteArray(entry.pw_dir)};
}
