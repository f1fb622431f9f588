#pragma once

#include <Qt>

#include <cstdint>
#include <functional>
#include <optional>

class QKeyEvent;

// The program's Ctrl shortcuts for the break transport, the cart groups and the log scrolling,
// the same in every window. Keys are the virtual-key codes of the stored key tables (Esc 27,
// Space 32, digits 48 to 57, numeric keypad 96 to 105, ...); VirtualKey maps a key press to them.
class cGlobalHotKeys {
public:
    static constexpr int kShift = 1;
    static constexpr int kCtrl = 2;
    static constexpr int kAlt = 4;

    // What the keys act on; an absent target leaves its key undone (the key still counts as
    // used when the table says so).
    struct Targets {
        // Without players no key acts.
        std::function<bool()> PlayersExist;
        std::function<void()> BreakPlay;
        std::function<void()> KillAllOutput;
        std::function<void()> BreakReCueCurrent;
        std::function<void()> BreakCuePrevious;
        std::function<void()> BreakDump; // and cue the next break
        std::function<void()> CartGroupDumpAll;
        std::function<void(int group)> CartGroupPlay;
        // A click on cart-group panel 1 to 20 of the range shown.
        std::function<void(int panel)> ClickCartGroupPanel;
        std::function<void(int base)> SetDisplayCartGroupRangeBase; // tells the network too
        std::function<void()> ToggleCartGroupRangeDisplay;
        std::function<void()> ScrollDisplayUp;
        std::function<void()> ScrollDisplayDown;
        std::function<void()> ScrollToCurrent;
    };

    void SetTargets(const Targets& targets) { m_targets = targets; }
    const Targets& GetTargets() const { return m_targets; }

    // 0 when the key triggered an action other than scrolling, else keyCode unchanged.
    int ProcessGlobalHotKey(int keyCode, int shift) const;

    // The virtual-key code of a key press, 0 for a key without one. The digit keys of the main
    // keyboard are known by the key itself, so Ctrl+Shift+2 is the 2 key on every layout; Pause
    // is known under Ctrl too, where the desktop names it Break.
    static int VirtualKey(const QKeyEvent& key);
    static int ShiftBits(Qt::KeyboardModifiers modifiers);
    // What a window's key press leaves after the hot keys (process, when given, as
    // ProcessGlobalHotKey): 0 when they used it, else its virtual-key code; nothing for a key
    // without one.
    static std::optional<int> Leftover(const QKeyEvent& key,
                                       const std::function<int(int, int)>& process);

private:
    Targets m_targets;
};
