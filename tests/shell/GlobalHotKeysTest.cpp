#include "cGlobalHotKeys.h"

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

struct KeyCase {
    int qtKey;
    Qt::KeyboardModifiers modifiers;
    bool consumed;
    const char* action; // empty: nothing happens
};

class HotKeyTable : public HotKeys, public testing::WithParamInterface<KeyCase> {};

constexpr Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers kCtrlAlt = Qt::ControlModifier | Qt::AltModifier;
constexpr Qt::KeyboardModifiers kCtrlShift = Qt::ControlModifier | Qt::ShiftModifier;
constexpr Qt::KeyboardModifiers kCtrlPad = Qt::ControlModifier | Qt::KeypadModifier;

} // namespace

TEST_P(HotKeyTable, QtKeyReachesItsAction) {
    const KeyCase& c = GetParam();
    const int code = cGlobalHotKeys::VirtualKey(c.qtKey, c.modifiers);
    ASSERT_NE(code, 0);
    const int result = keys.ProcessGlobalHotKey(code, cGlobalHotKeys::ShiftBits(c.modifiers));
    EXPECT_EQ(result, c.consumed ? 0 : code);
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
        KeyCase{Qt::Key_3, kCtrl, true, "panel 3"},
        // Shift turns the 3 into "#" on the keyboard; it is still the 3 key.
        KeyCase{Qt::Key_NumberSign, kCtrlShift, true, "panel 13"},
        KeyCase{Qt::Key_3, kCtrlShift, true, "panel 13"},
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

TEST_F(HotKeys, KeysWithoutACodeAreNotMapped) {
    EXPECT_EQ(cGlobalHotKeys::VirtualKey(Qt::Key_F5, Qt::ControlModifier), 0);
    EXPECT_EQ(cGlobalHotKeys::VirtualKey(Qt::Key_Exclam, Qt::KeypadModifier), 0);
}
