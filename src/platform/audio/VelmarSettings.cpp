/*
 * Keeps the debug mode in one process-wide atomic, shared by every VelmarSettings object.
 */
#include "VelmarSettings.h"

#include <atomic>

namespace {

std::atomic<int> engineDebugMode{0};

} // namespace

int VelmarSettings::DebugMode() const {
    return engineDebugMode.load();
}

void VelmarSettings::SetDebugMode(int mode) {
    engineDebugMode = mode;
}
