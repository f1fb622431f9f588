#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <vector>

// A bench given --standing-load runs again as the command of scripts/standing-load.sh, beside the
// load a busy station machine meets (compilers, page-cache writers, busy loops at twice the
// cores), which ends with it; the script says the load before and after the run.
namespace StandingLoad {

inline constexpr const char* kSwitch = "--standing-load";
// Set for the run beside the load, which takes the switch as done.
inline constexpr const char* kBeside = "TAVRIN_BENCH_BESIDE_LOAD";

// First thing in main: where the switch is given, the process becomes the script running the
// bench again without it, and this returns only when the script could not be run (false: the
// bench cannot measure what it was asked to). True where there is nothing to do.
inline bool RunBesideLoadIfAsked(int argc, char** argv) {
    std::vector<char*> command{const_cast<char*>("bash"), const_cast<char*>(STANDING_LOAD_SCRIPT)};
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    self[length > 0 ? length : 0] = '\0';
    command.push_back(self);
    bool asked = false;
    for (int n = 1; n < argc; ++n) {
        if (std::strcmp(argv[n], kSwitch) == 0)
            asked = true;
        else
            command.push_back(argv[n]);
    }
    if (!asked || std::getenv(kBeside))
        return true;
    command.push_back(nullptr);
    if (length > 0) {
        setenv(kBeside, "1", 1);
        std::fflush(nullptr);
        execvp("bash", command.data());
    }
    std::fprintf(stderr, "%s could not run this bench beside its load\n", STANDING_LOAD_SCRIPT);
    return false;
}

} // namespace StandingLoad
