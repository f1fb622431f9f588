#include "PhysicalKey.h"

namespace PhysicalKey {

namespace {

// The kernel's codes of the main keyboard's 1 to 9 and 0 keys run 2 to 11.
constexpr quint32 kKernelToDesktop = 8;
constexpr quint32 kKeyOne = 2 + kKernelToDesktop;
constexpr quint32 kKeyZero = 11 + kKernelToDesktop;
constexpr quint32 kBreakKeySym = 0xff6b;

} // namespace

int MainKeyboardDigit(quint32 nativeScanCode) {
    if (nativeScanCode < kKeyOne || nativeScanCode > kKeyZero)
        return -1;
    return nativeScanCode == kKeyZero ? 0 : int(nativeScanCode - kKeyOne) + 1;
}

bool IsBreak(quint32 nativeVirtualKey) {
    return nativeVirtualKey == kBreakKeySym;
}

} // namespace PhysicalKey
