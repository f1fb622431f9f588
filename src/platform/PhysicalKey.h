#pragma once

#include <QtGlobal>

// What a Linux desktop (X11 and Wayland alike) tells of a key beyond what the keyboard layout
// makes of it: the key's own code (the kernel's key code plus 8), the same on every layout, and
// the key sym the layout gives it.
namespace PhysicalKey {

// 0 to 9 for the digit keys of the main keyboard, whatever the layout prints on them (an AZERTY
// key gives "&" unshifted, a British one '"' shifted); -1 for any other key and for a key press
// that carries no code (0).
int MainKeyboardDigit(quint32 nativeScanCode);

// True for Break, the key sym the Pause key gives while Ctrl is held; Qt has no key for it.
bool IsBreak(quint32 nativeVirtualKey);

} // namespace PhysicalKey
