/*
 * Tests the hardware manager window, whose tree list shows a row for each card and a row for each
 * of its lines. Ticking a line's box switches that line, and the list shows line states only while
 * the window is not minimised. Each test loads the window from the card table built in SetUp. It
 * then restores the window, ticks rows or drives lines, and checks row texts, colours and the
 * fixture's recorded callbacks. Close and Escape minimise the window, and tray clicks restore it
 * only after Load.
 */
#include "HardwareFixture.h"

#include "frmHardwareManager3.h"

#include <QSystemTrayIcon>

#include <QTest>
#include <QTreeWidget>

using namespace Hardware3_FN;

class HardwareManagerWindowTest : public HardwareFixture {
protected:
    void SetUp() override {
        HardwareFixture::SetUp();
        window.Manager().SetPollInterval(0);
        makeCard(1, hwCardJoystick, 0); // four buttons
        line(1, 2).Description = QStringLiteral("Play");
        line(1, 2).Action = 5;
        makeCard(3, hwCardAdvantech, -1);
    }
    // Indexes top-level rows only; card rows and line rows are siblings in one flat list.
    QTreeWidgetItem* row(int index) const { return window.List().topLevelItem(index); }
    // Gathers the first four column texts of a row so a whole row can be compared in one check.
    QStringList rowTexts(int index) const {
        QStringList texts;
        for (int c = 0; c < 4; ++c)
            texts.append(row(index)->text(c));
        return texts;
    }

    frmHardwareManager3 window;
};

TEST_F(HardwareManagerWindowTest, TheListHasACardRowForEachCardAndARowForEachLine) {
    window.Load();
    EXPECT_TRUE(window.ViewEnabled());
    EXPECT_TRUE(window.isMinimized()) << "loaded minimised";
    // One row for card 1, its four joystick lines, one row for unused card 2, one row for card 3,
    // then card 3's 32 lines.
    ASSERT_EQ(window.List().topLevelItemCount(), 1 + 4 + 1 + 1 + 32);
    EXPECT_EQ(rowTexts(0), QStringList({"---", "(Card 1)", "(Joystick/Gameport)", "---"}));
    EXPECT_EQ(rowTexts(2), QStringList({"2", "", "Play", "Yes"}));
    EXPECT_EQ(rowTexts(3), QStringList({"3", "", "", "No"}));
    EXPECT_EQ(rowTexts(5), QStringList({"---", "(Card 2)", "(Not in use)", "---"}));
    EXPECT_EQ(rowTexts(6), QStringList({"---", "(Card 3)", "(Advantech Card)", "---"}));
    EXPECT_EQ(row(7)->text(0), QStringLiteral("201"));
    // Card 3's first 16 lines are inputs, drawn in red; from row 7 + 16 on they are outputs, drawn
    // in green.
    EXPECT_EQ(row(7)->foreground(0).color(), QColor(Qt::red)) << "an input";
    EXPECT_EQ(row(7 + 16)->foreground(0).color(), QColor(0, 255, 0)) << "an output";
    HWCard serial;
    serial.Type = hwCardSerial;
    serial.Reference = 3;
    EXPECT_EQ(frmHardwareManager3::CardDescription(serial),
              QStringLiteral("(Serial interface card: Port 3)"));
    // Any type value outside the known card types falls back to the unknown text.
    serial.Type = 9;
    EXPECT_EQ(frmHardwareManager3::CardDescription(serial), QStringLiteral("(Unknown Card)"));
}

TEST_F(HardwareManagerWindowTest, TicksSwitchLinesAndCardRowsStayUnticked) {
    window.Load();
    window.Restore();
    ASSERT_TRUE(window.isVisible());
    row(7 + 16)->setCheckState(0, Qt::Checked); // line 217, an output of card 3
    EXPECT_TRUE(line(3, 17).State);
    EXPECT_TRUE(callback.calls.contains("post 3-17 1"));
    row(7 + 16)->setCheckState(0, Qt::Unchecked);
    EXPECT_FALSE(line(3, 17).State);
    // Card rows reject a tick: the box is reset, and no callback is added to those of the two line
    // switches.
    row(0)->setCheckState(0, Qt::Checked);
    EXPECT_EQ(row(0)->checkState(0), Qt::Unchecked);
    EXPECT_EQ(callback.calls.size(), 6);
}

TEST_F(HardwareManagerWindowTest, TheListShowsEachLinesStateWhileTheWindowIsShown) {
    window.Load();
    ASSERT_TRUE(SetHardware(217, hwFlash));
    ASSERT_TRUE(SetHardware(218, hwPulse));
    ASSERT_TRUE(SetHardware(219, hwOn));
    window.UpdateDisplay();
    EXPECT_EQ(row(7 + 16)->text(1), QString()) << "minimised: not updated";
    window.Restore();
    EXPECT_EQ(row(7 + 16)->text(1), QStringLiteral("Flash"));
    EXPECT_EQ(row(7 + 17)->text(1), QStringLiteral("Pulse"));
    EXPECT_EQ(row(7 + 18)->text(1), QStringLiteral("On"));
    EXPECT_EQ(row(7 + 18)->checkState(0), Qt::Checked);
    EXPECT_EQ(row(7 + 19)->text(1), QString());
    EXPECT_EQ(callback.calls.filter("3-19").size(), 3) << "ticks shown are no user actions";
}

TEST_F(HardwareManagerWindowTest, CloseAndEscapeMinimiseTheWindow) {
    window.Load();
    window.Restore();
    window.close();
    EXPECT_TRUE(window.isMinimized());
    window.Restore();
    QTest::keyClick(&window.List(), Qt::Key_Escape);
    EXPECT_TRUE(window.isMinimized());
}

// Where the desktop has no tray (as here) the window stays among its minimised windows, so the
// desktop can restore it and its lines can be switched by hand; the list shows the lines as
// they are once it is back.
TEST_F(HardwareManagerWindowTest, WithoutATrayTheMinimisedWindowIsRestoredFromTheDesktop) {
    window.Load();
    // The test desktop offers no tray, so the window must stay reachable as a minimised window.
    ASSERT_FALSE(window.HasTrayIcon());
    EXPECT_TRUE(window.isVisible() && window.isMinimized()) << "on the desktop, minimised";
    ASSERT_TRUE(SetHardware(217, hwOn));

    window.setWindowState(Qt::WindowNoState); // the desktop restores it
    ASSERT_FALSE(window.isMinimized());
    EXPECT_EQ(row(7 + 16)->text(1), QStringLiteral("On")) << "brought up to date";
    row(7 + 17)->setCheckState(0, Qt::Checked); // line 218 by hand
    EXPECT_TRUE(line(3, 18).State);

    QTest::keyClick(&window.List(), Qt::Key_Escape);
    EXPECT_TRUE(window.isVisible() && window.isMinimized()) << "minimised again, not hidden";
    // Close behaves like Escape here: the window is minimised, not hidden.
    window.close();
    EXPECT_TRUE(window.isVisible() && window.isMinimized());
    window.setWindowState(Qt::WindowNoState);
    EXPECT_FALSE(window.isMinimized());
}

TEST_F(HardwareManagerWindowTest, TrayClicksRestoreTheWindowOnlyOnceItHasLoaded) {
    // Before Load, a tray click does not show the window.
    window.TrayActivated(QSystemTrayIcon::Trigger);
    EXPECT_FALSE(window.isVisible()) << "not loaded yet";
    window.Load();
    window.TrayActivated(QSystemTrayIcon::Context);
    EXPECT_TRUE(window.isMinimized()) << "a right click only opens the menu";
    window.TrayActivated(QSystemTrayIcon::DoubleClick);
    EXPECT_TRUE(window.isVisible() && !window.isMinimized());
    // A single click restores the window just as a double click does.
    window.Minimise();
    window.TrayActivated(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(window.isVisible() && !window.isMinimized());
}
