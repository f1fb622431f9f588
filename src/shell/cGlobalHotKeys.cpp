/*
 * Maps key presses to the virtual-key codes of the key tables and turns Ctrl combinations of them
 * into calls on the configured targets. VirtualKey checks the physical main-keyboard digit and the
 * Break key first, and only then falls back to the Qt key through qtKeyCode. Leftover joins that
 * code with ShiftBits and an optional processing function such as ProcessGlobalHotKey.
 * ProcessGlobalHotKey returns 0 for a key it used, and hands the code back unchanged otherwise,
 * including after a scroll action.
 */
#include "cGlobalHotKeys.h"

#include "PhysicalKey.h"

#include <QKeyEvent>

namespace {

// Calls a target only when it is set, so an empty std::function leaves the key undone instead of
// throwing bad_function_call.
template <typename F, typename... Args> void call(const F& f, Args... args) {
    if (f)
        f(args...);
}

// The virtual-key code of a key that Qt names, 0 for one without a code.
int qtKeyCode(int qtKey, Qt::KeyboardModifiers modifiers) {
    const bool keypad = modifiers & Qt::KeypadModifier;
    // Keypad digits are told apart by KeypadModifier: with it Qt::Key_7 gives 96 + 7 = 103,
    // without it 48 + 7 = 55.
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return (keypad ? 96 : 48) + (qtKey - Qt::Key_0);
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return 65 + (qtKey - Qt::Key_A);
    switch (qtKey) {
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_Space:
        return 32;
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Pause:
        return 19;
    case Qt::Key_Up:
        return 38;
    case Qt::Key_Down:
        return 40;
    case Qt::Key_Home:
        return 36;
    default:
        return 0;
    }
}

} // namespace

int cGlobalHotKeys::ProcessGlobalHotKey(int keyCode, int shift) const {
    const Targets& t = m_targets;
    // Every hot key needs Ctrl and a set PlayersExist that returns true; otherwise the key passes
    // through unchanged.
    if (!t.PlayersExist || !t.PlayersExist() || !(shift & kCtrl))
        return keyCode;
    const bool alt = shift & kAlt;
    const bool shifted = shift & kShift;
    switch (keyCode) {
    case 27: // Esc
        // Plain Ctrl+Esc is handed on; only Ctrl+Alt+Esc kills all output.
        if (!alt)
            return keyCode;
        call(t.KillAllOutput);
        return 0;
    case 32: // Space
    case 81: // Q
        call(t.BreakPlay);
        return 0;
    case 8: // Backspace
        call(alt ? t.BreakCuePrevious : t.BreakReCueCurrent);
        return 0;
    case 19: // Pause
        call(alt ? t.CartGroupDumpAll : t.BreakDump);
        return 0;
    // Keypad 0 plays group 10 whether or not Alt is held, unlike the main-keyboard 0.
    case 96: // numeric keypad 0
        call(t.CartGroupPlay, 10);
        return 0;
    case 48: // 0
        if (alt)
            call(t.ToggleCartGroupRangeDisplay);
        else
            call(t.CartGroupPlay, 10);
        return 0;
    case 38: // Up
        // Scroll keys return keyCode even after acting, so the focused control still receives and
        // scrolls with them.
        call(t.ScrollDisplayUp);
        return keyCode;
    case 40: // Down
        call(t.ScrollDisplayDown);
        return keyCode;
    case 36: // Home
        call(t.ScrollToCurrent);
        return keyCode;
    default:
        break;
    }
    // For example, keypad 3 (99) plays group 99 - 96 = 3.
    if (keyCode >= 97 && keyCode <= 105) { // numeric keypad 1 to 9
        call(t.CartGroupPlay, keyCode - 96);
        return 0;
    }
    if (keyCode >= 49 && keyCode <= 57) { // 1 to 9
        const int digit = keyCode - 48;
        // Alt picks a range base of (digit - 1) * 20, so Alt+3 gives 40; otherwise Shift adds 10
        // to the panel, so Ctrl+Shift+4 clicks panel 14.
        if (alt)
            call(t.SetDisplayCartGroupRangeBase, (digit - 1) * 20);
        else
            call(t.ClickCartGroupPanel, shifted ? digit + 10 : digit);
        return 0;
    }
    return keyCode;
}

int cGlobalHotKeys::ShiftBits(Qt::KeyboardModifiers modifiers) {
    int bits = 0;
    if (modifiers & Qt::ShiftModifier)
        bits |= kShift;
    if (modifiers & Qt::ControlModifier)
        bits |= kCtrl;
    if (modifiers & Qt::AltModifier)
        bits |= kAlt;
    return bits;
}

std::optional<int> cGlobalHotKeys::Leftover(const QKeyEvent& key,
                                            const std::function<int(int, int)>& process) {
    const int code = VirtualKey(key);
    // A key with no virtual-key code yields nothing, so it is not mistaken for the 0 that means
    // used.
    if (code == 0)
        return std::nullopt;
    return process ? process(code, ShiftBits(key.modifiers())) : code;
}

int cGlobalHotKeys::VirtualKey(const QKeyEvent& key) {
    // The scan code is tried first so the digit keys map the same on every layout; a negative
    // result means the key is not a main-keyboard digit.
    if (const int digit = PhysicalKey::MainKeyboardDigit(key.nativeScanCode()); digit >= 0)
        return 48 + digit;
    if (PhysicalKey::IsBreak(key.nativeVirtualKey()))
        return 19;
    return qtKeyCode(key.key(), key.modifiers());
}
