#include "cGlobalHotKeys.h"

#include <QKeyEvent>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Hot keys whose every target writes what it was asked into one journal.
class HotKeys : public testing::Test {
protected:
    void SetUp() override {
        cGlobalHotKeys::Targets t;
        t.PlayersExist = [this] { return players; };
        t.BreakPlay = [this] { journal << "play"; };
        t.KillAllOutput = [this] { journal << "kill"; };
        t.BreakReCueCurrent = [this] { journal << "recue"; };
        t.BreakCuePrevious = [this] { journal << "previous"; };
        t.BreakDump = [this] { journal << "dump"; };
        t.CartGroupDumpAll = [this] { journal << "dump groups"; };
        t.CartGroupPlay = [this](int group) { journal << QString("group %1").arg(group); };
        t.ClickCartGroupPanel = [this](int panel) { journal << QString("panel %1").arg(panel); };
        t.SetDisplayCartGroupRangeBase = [this](int base) {
            journal << QString("range %1").arg(base);
        };
        t.ToggleCartGroupRangeDisplay = [this] { journal << "toggle ranges"; };
        t.ScrollDisplayUp = [this] { journal << "up"; };
        t.ScrollDisplayDown = [this] { journal << "down"; };
        t.ScrollToCurrent = [this] { journal << "home"; };
        keys.SetTargets(t);
    }
    bool players = true;
    QStringList journal;
    cGlobalHotKeys keys;
};

// A key press as a window receives it: Qt's key and modifiers, and what the desktop tells of
// the key itself (its code and key sym; 0 where the press carries none, as offscreen).
struct KeyCase {
    int qtKey;
    Qt::KeyboardModifiers modifiers;
    bool consumed;
    const char* action; // empty: nothing happens
    quint32 scanCode = 0;
    quint32 keySym = 0;
};

QKeyEvent press(const KeyCase& c) {
    return QKeyEvent(QEvent::KeyPress, c.qtKey, c.modifiers, c.scanCode, c.keySym, 0);
}

class HotKeyTable : public HotKeys, public testing::WithParamInterface<KeyCase> {};

constexpr Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers kCtrlAlt = Qt::ControlModifier | Qt::AltModifier;
constexpr Qt::KeyboardModifiers kCtrlShift = Qt::ControlModifier | Qt::ShiftModifier;
constexpr Qt::KeyboardModifiers kCtrlPad = Qt::ControlModifier | Qt::KeypadModifier;
// The desktop's codes of the main keyboard's 1, 2 and 0 keys, the Pause key and the # key
// beside a British Enter; the Break key sym that Pause gives under Ctrl.
constexpr quint32 kKey1 = 10;
constexpr quint32 kKey2 = 11;
constexpr quint32 kKey0 = 19;
constexpr quint32 kPauseKey = 127;
constexpr quint32 kBritishHashKey = 51;
constexpr quint32 kBreakSym = 0xff6b;

} // namespace

TEST_P(HotKeyTable, KeyPressReachesItsAction) {
    const KeyCase& c = GetParam();
    const QKeyEvent key = press(c);
    const std::optional<int> left = cGlobalHotKeys::Leftover(
        key, [this](int code, int shift) { return keys.ProcessGlobalHotKey(code, shift); });
    // A used key leaves 0; any other leaves its code, or nothing for a key without one.
    const int code = cGlobalHotKeys::VirtualKey(key);
    EXPECT_EQ(left, c.consumed ? std::optional<int>(0)
                               : (code ? std::optional<int>(code) : std::nullopt));
    EXPECT_EQ(journal, *c.action ? QStringList{c.action} : QStringList{});
}

INSTANTIATE_TEST_SUITE_P(
    Keys, HotKeyTable,
    testing::Values(
        KeyCase{Qt::Key_Space, kCtrl, true, "play"}, KeyCase{Qt::Key_Q, kCtrlAlt, true, "play"},
        KeyCase{Qt::Key_Escape, kCtrl, false, ""}, KeyCase{Qt::Key_Escape, kCtrlAlt, true, "kill"},
        KeyCase{Qt::Key_Backspace, kCtrl, true, "recue"},
        KeyCase{Qt::Key_Backspace, kCtrlAlt, true, "previous"},
        KeyCase{Qt::Key_Pause, kCtrl, true, "dump"},
        KeyCase{Qt::Key_Pause, kCtrlAlt, true, "dump groups"},
        // Under Ctrl the desktop names the Pause key Break, which Qt leaves without a key.
        KeyCase{0, kCtrl, true, "dump", kPauseKey, kBreakSym},
        KeyCase{0, kCtrlAlt, true, "dump groups", kPauseKey, kBreakSym},
        KeyCase{Qt::Key_3, kCtrl, true, "panel 3"},
        KeyCase{Qt::Key_3, kCtrlShift, true, "panel 13"},
        // Ctrl+Shift+2 as a US, a British and a French keyboard deliver it: the 2 key.
        KeyCase{Qt::Key_At, kCtrlShift, true, "panel 12", kKey2, '@'},
        KeyCase{Qt::Key_QuoteDbl, kCtrlShift, true, "panel 12", kKey2, '"'},
        KeyCase{Qt::Key_2, kCtrlShift, true, "panel 12", kKey2, '2'},
        // An AZERTY keyboard's digit keys print symbols unshifted.
        KeyCase{Qt::Key_Eacute, kCtrl, true, "panel 2", kKey2, 0xe9},
        KeyCase{Qt::Key_Ampersand, kCtrl, true, "panel 1", kKey1, '&'},
        KeyCase{Qt::Key_Agrave, kCtrl, true, "group 10", kKey0, 0xe0},
        KeyCase{Qt::Key_Agrave, kCtrlAlt, true, "toggle ranges", kKey0, 0xe0},
        // A symbol on a key of its own is no digit, whatever it shares with a US digit key.
        KeyCase{Qt::Key_NumberSign, kCtrl, false, "", kBritishHashKey, '#'},
        KeyCase{Qt::Key_3, kCtrlAlt, true, "range 40"},
        KeyCase{Qt::Key_9, kCtrlAlt, true, "range 160"},
        KeyCase{Qt::Key_0, kCtrlAlt, true, "toggle ranges"},
        KeyCase{Qt::Key_0, kCtrl, true, "group 10"}, KeyCase{Qt::Key_0, kCtrlPad, true, "group 10"},
        KeyCase{Qt::Key_7, kCtrlPad, true, "group 7"},
        KeyCase{Qt::Key_7, kCtrlPad | Qt::AltModifier, true, "group 7"},
        KeyCase{Qt::Key_Up, kCtrl, false, "up"}, KeyCase{Qt::Key_Down, kCtrlAlt, false, "down"},
        KeyCase{Qt::Key_Home, kCtrl, false, "home"},
        KeyCase{Qt::Key_Space, Qt::NoModifier, false, ""},
        KeyCase{Qt::Key_3, Qt::AltModifier, false, ""}, KeyCase{Qt::Key_A, kCtrl, false, ""}));

TEST_F(HotKeys, WithoutPlayersEveryKeyPassesThrough) {
    players = false;
    EXPECT_EQ(keys.ProcessGlobalHotKey(32, cGlobalHotKeys::kCtrl), 32);
    EXPECT_EQ(keys.ProcessGlobalHotKey(27, cGlobalHotKeys::kCtrl | cGlobalHotKeys::kAlt), 27);
    EXPECT_TRUE(journal.isEmpty());
}

TEST_F(HotKeys, KeysWithoutACodeAreLeftAlone) {
    EXPECT_FALSE(cGlobalHotKeys::Leftover(press({Qt::Key_F5, kCtrl, false, ""}), {}));
    EXPECT_FALSE(cGlobalHotKeys::Leftover(press({Qt::Key_Exclam, kCtrlShift, false, ""}), {}));
}
