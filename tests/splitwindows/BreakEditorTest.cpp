// The break editor on real widgets over the split model: a break taken from every split by its
// exact time, edited column by column, and written back into each split's log on OK.
#include "AdvertLog_FN.h"
#include "ButtonKeys.h"
#include "FileSizeLimit.h"
#include "MissingCartMark.h"
#include "NetworkFixture.h"
#include "RemoteClient.h"
#include "SplitWindowFixture.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "TextFits.h"
#include "cSplitCommandServer.h"
#include "frmEditBreak.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>
#include <functional>
#include <ostream>
#include <vector>

namespace {

// Fixture that builds break editors over the split model. Its setup adds carts 1030 (30 s) and
// 2001 (20 s) to the store and turns stretching on. Its helpers read the editor's widgets by split
// number, or by object name in the form name(n).
class BreakEditor : public SplitWindowFixture {
protected:
    void SetUp() override {
        // The base setup runs first, so the store and the split settings exist before they are
        // filled.
        SplitWindowFixture::SetUp();
        store.carts.insert("1030", {"Thirty", 30});
        store.carts.insert("2001", {"New ad", 20});
        // Stretching is on for every test unless a test turns it off before loading its splits, as
        // WithStretchingOff does.
        splits.Settings().SetTimeStretchLogItems(true);
    }
    // Split 1 holds the 10:00 break with a stretch instruction among its items, split 2 the
    // same break without one, split 3 a break one second later.
    void loadThreeSplits() {
        // The empty strings come back as blank lines between breaks in the logs that OK writes.
        // The store holds 1030 but not 01030, so the zero-padded row has no audio and is marked
        // missing.
        loadSplits({{line("09:00:00", "A", "1030", "Early", 30), "",
                     line("10:00:00", "A", "01030", "Zero padded", 30),
                     line("10:00:00", "A", "TSTRETCH", "", 90),
                     line("10:00:00", "A", "2001", "New ad", 20), "",
                     line("11:00:00", "A", "1030", "Late", 30)},
                    {line("10:00:00", "B", "1030", "South ad", 30), "",
                     line("11:00:00", "B", "1030", "Late", 30)},
                    {line("10:00:01", "C", "1030", "Off by a second", 30), "",
                     line("11:00:00", "C", "1030", "Late", 30)}});
    }
    // Builds an editor without loading a break. BrowseForCart is copied from the member at this
    // moment, so a test must set browseForCart before it opens the editor it means to browse in.
    // The background colour is read from the host window only when the editor asks for it.
    std::unique_ptr<frmEditBreak> makeEditor() {
        frmEditBreak::Services services;
        services.BackgroundColour = [this] { return host.main->BackgroundColour(); };
        services.BrowseForCart = browseForCart;
        return std::make_unique<frmEditBreak>(splits, services);
    }
    // 36000 s is 10:00:00, the time of the break that loadThreeSplits puts in splits 1 and 2, and
    // the time the window title shows.
    std::unique_ptr<frmEditBreak> openEditor(float seconds = 36000) {
        auto editor = makeEditor();
        editor->LoadBreak({logDay(), seconds});
        return editor;
    }
    // The field is a tree column. These tests read 0 for the cart, 1 for the description and 3 for
    // the length.
    static QStringList column(const frmEditBreak& editor, int n, int field = 0) {
        QStringList texts;
        // SplitList takes the 1-based split number used throughout the editor.
        const QTreeWidget* list = editor.SplitList(n);
        for (int row = 0; row < list->topLevelItemCount(); ++row)
            texts << list->topLevelItem(row)->text(field);
        return texts;
    }
    static QStringList carts(const LogItemsPtr& items) {
        QStringList texts;
        // Log items are numbered from 1 to Count(). A null item list gives an empty list rather
        // than a crash.
        for (int i = 1; items && i <= items->Count(); ++i)
            texts << items->Item(i)->CartReference();
        return texts;
    }
    template <typename T> static T* child(const frmEditBreak& editor, const QString& name) {
        T* found = editor.findChild<T*>(name);
        // A missing child records a non-fatal failure that names the object. The test goes on with
        // whatever findChild returned.
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    static void select(frmEditBreak& editor, int n, int row) {
        QTreeWidget* list = editor.SplitList(n);
        // Clearing first leaves exactly one row selected, which Remove and Move act on.
        list->clearSelection();
        // The row is 1-based like the editor's items, so row 1 is the tree's top-level item 0.
        list->topLevelItem(row - 1)->setSelected(true);
    }
    static bool enabled(const frmEditBreak& editor, const char* name, int n) {
        // Builds names such as cmdAddHD(1), the per-split object names the editor gives its
        // buttons and boxes.
        return child<QWidget>(editor, QStringLiteral("%1(%2)").arg(name).arg(n))->isEnabled();
    }
    // Reads the split's destination log for the test day, which is the file that OK rewrites.
    QStringList localLog(int n) { return readLines(split(n).GetDestLogFileName(logDay(), false)); }
    // Four splits' logs, each the lines given for its chain.
    static QList<QStringList> onFourChains(const std::function<QStringList(const char*)>& linesOn) {
        QList<QStringList> logs;
        // Chains A to D in that order give splits 1 to 4.
        for (const char* chain : {"A", "B", "C", "D"})
            logs.append(linesOn(chain));
        return logs;
    }

    // Empty by default. An editor made while it is empty has Browse disabled, as the browsing test
    // shows.
    std::function<std::optional<QString>(QWidget*, const QString&)> browseForCart;
};

// Takes splits 1 and 2 at exactly 10:00:00. Split 3's break, one second later, is left out.
TEST_F(BreakEditor, TakesEachSplitsBreakAtExactlyThatTimeAndHoldsTheStretchApart) {
    loadThreeSplits();
    const auto editor = openEditor();
    // The title and both labels show the break's date and time, built from the day and the 36000 s
    // passed to LoadBreak.
    EXPECT_EQ(editor->windowTitle(), "Edit Log : 15 Nov 2010 10:00:00");
    EXPECT_EQ(child<QLabel>(*editor, "lblBreakDate")->text(), "Monday, 15 November 2010");
    EXPECT_EQ(child<QLabel>(*editor, "lblBreakTime")->text(), "10:00:00");

    // 01030 is listed as the log holds it, not cut to 1030.
    EXPECT_EQ(column(*editor, 1), (QStringList{"01030", "2001"}));
    EXPECT_EQ(column(*editor, 1, 1), (QStringList{"Zero padded", "New ad"}));
    // The length comes from the store, not the log: 01030 is unknown, so it shows 0:00 although
    // its log line says 30 s.
    EXPECT_EQ(column(*editor, 1, 3), (QStringList{"0:00", "0:20"}))
        << "the store holds no cart 01030, so it has no audio";
    // The TSTRETCH line is left out of the edited items. Its 90 s appear only in the length box.
    EXPECT_EQ(carts(editor->EditBreakItems(1)), (QStringList{"01030", "2001"}))
        << "the instruction is shown by the length box only";
    EXPECT_EQ(column(*editor, 2), QStringList{"1030"});
    EXPECT_EQ(column(*editor, 3), QStringList()) << "a second off is another break";
    EXPECT_TRUE(editor->BreakLengthCheck()->isChecked());
    // 90 s is shown as minutes and seconds: 01:30.
    EXPECT_EQ(editor->BreakLengthBox()->text(), "01:30");

    // With three splits loaded, the third column shows and the fourth column and its cart box are
    // hidden.
    EXPECT_FALSE(child<QTreeWidget>(*editor, "lvwSplit(3)")->isHidden());
    EXPECT_TRUE(child<QTreeWidget>(*editor, "lvwSplit(4)")->isHidden());
    EXPECT_TRUE(child<QLineEdit>(*editor, "txtAddHDRef(4)")->isHidden());
    // On a fresh load no row is selected and every cart box is empty, so each of these buttons
    // starts disabled.
    for (const char* button : {"cmdRemoveHD", "cmdMoveHDUp", "cmdMoveHDDown", "cmdAddHD"})
        EXPECT_FALSE(enabled(*editor, button, 1)) << button << ": nothing selected or typed";
}

// Without a stretch instruction the first split that has the break proposes its length.
TEST_F(BreakEditor, TheFirstSplitWithTheBreakProposesItsLength) {
    // There is no TSTRETCH line. Split 1 holds 30 + 20 = 50 s, shown as 00:50 in a box that stays
    // disabled while its check is off.
    loadSplits({{line("10:00:00", "A", "1030", "", 30), line("10:00:00", "A", "2001", "", 20)},
                {line("10:00:00", "B", "1030", "", 30)}});
    const auto editor = openEditor();
    EXPECT_FALSE(editor->BreakLengthCheck()->isChecked());
    EXPECT_FALSE(editor->BreakLengthBox()->isEnabled());
    EXPECT_EQ(editor->BreakLengthBox()->text(), "00:50");
}

// Each change to a column must change both the tree rows and the items that OK writes, in the same
// order.
TEST_F(BreakEditor, AddRemoveAndMoveKeepTheRowsAndTheItemsInStep) {
    loadThreeSplits();
    const auto editor = openEditor();
    QLineEdit* cart = editor->CartBox(1);
    // Zero, non-digits and an empty box are each refused without adding an item, so the count
    // stays at the two loaded.
    for (const char* nothing : {"0", "abc", ""}) {
        cart->setText(nothing);
        editor->cmdAddHD_Click(1);
        EXPECT_EQ(editor->EditBreakItems(1)->Count(), 2) << nothing;
    }
    // The same cart may go in twice: 2001 is already in the break.
    cart->setText("2001");
    EXPECT_TRUE(enabled(*editor, "cmdAddHD", 1));
    editor->cmdAddHD_Click(1);
    // An unknown cart is still added, with an empty title and a length of 0.
    cart->setText("4444"); // no such cart
    editor->cmdAddHD_Click(1);
    // A successful Add clears the box.
    EXPECT_EQ(cart->text(), "");
    EXPECT_EQ(column(*editor, 1), (QStringList{"01030", "2001", "2001", "4444"}));
    const LogItemPtr added = editor->EditBreakItems(1)->Item(3);
    EXPECT_EQ(added->Title(), "New ad");
    EXPECT_FLOAT_EQ(added->Length(), 20);
    // An added item takes the break's time and date from the loaded break, not from the store.
    EXPECT_FLOAT_EQ(added->ScheduledTime(), 36000);
    EXPECT_EQ(added->BreakDate(), logDay());
    EXPECT_EQ(editor->EditBreakItems(1)->Item(4)->Title(), "");
    EXPECT_FLOAT_EQ(editor->EditBreakItems(1)->Item(4)->Length(), 0);
    // Adding leaves no row selected, so Remove and Move stay disabled until a row is picked.
    EXPECT_TRUE(editor->SplitList(1)->selectedItems().isEmpty()) << "adding selects nothing";

    select(*editor, 1, 1);
    // The top row cannot move up. The bottom row cannot move down.
    EXPECT_FALSE(enabled(*editor, "cmdMoveHDUp", 1));
    EXPECT_TRUE(enabled(*editor, "cmdMoveHDDown", 1));
    // Moving swaps the rows' texts and the items together, so the item order matches the column
    // after every move.
    editor->cmdMoveHDDown_Click(1);
    EXPECT_EQ(column(*editor, 1), (QStringList{"2001", "01030", "2001", "4444"}));
    EXPECT_EQ(column(*editor, 1, 1).mid(0, 2), (QStringList{"New ad", "Zero padded"}));
    EXPECT_EQ(carts(editor->EditBreakItems(1)), column(*editor, 1));
    editor->cmdMoveHDUp_Click(1);
    EXPECT_EQ(carts(editor->EditBreakItems(1)), (QStringList{"01030", "2001", "2001", "4444"}));

    // Removing the last row selects the new last; the cart goes back as a plain number.
    select(*editor, 1, 4);
    EXPECT_FALSE(enabled(*editor, "cmdMoveHDDown", 1));
    // Removing the last of four rows selects the new last row, which is 0-based index 2.
    editor->cmdRemoveHD_Click(1);
    EXPECT_EQ(column(*editor, 1), (QStringList{"01030", "2001", "2001"}));
    EXPECT_EQ(editor->SplitList(1)->selectedItems().value(0),
              editor->SplitList(1)->topLevelItem(2));
    select(*editor, 1, 1);
    editor->cmdRemoveHD_Click(1);
    // Removing 01030 puts it back in the box as 1030, without its leading zero. The text in the
    // box enables Add again.
    EXPECT_EQ(cart->text(), "1030");
    EXPECT_TRUE(enabled(*editor, "cmdAddHD", 1));
    EXPECT_EQ(carts(editor->EditBreakItems(1)), column(*editor, 1));

    // Emptying split 2 leaves nothing to select, so its Remove and Move buttons are disabled.
    select(*editor, 2, 1);
    editor->cmdRemoveHD_Click(2);
    EXPECT_TRUE(column(*editor, 2).isEmpty());
    for (const char* button : {"cmdRemoveHD", "cmdMoveHDUp", "cmdMoveHDDown"})
        EXPECT_FALSE(enabled(*editor, button, 2)) << button;
}

// OK writes every split: the edited break where it stood, a break added where a split had none
// at that time, an emptied column's lines gone, and the stretch instruction last in each.
TEST_F(BreakEditor, OkWritesEverySplitsBreakWithTheInstructionLastAndTellsTheMaster) {
    loadThreeSplits();
    const auto editor = openEditor();
    select(*editor, 1, 2);
    editor->cmdRemoveHD_Click(1); // 2001 out of split 1
    editor->CartBox(3)->setText("2001");
    editor->cmdAddHD_Click(3);
    select(*editor, 2, 1);
    editor->cmdRemoveHD_Click(2);
    // 02:00 is 120 s, the length every written TSTRETCH line carries.
    editor->BreakLengthBox()->setText("02:00");

    // cmdOK_Click returns true once every split is saved.
    EXPECT_TRUE(editor->cmdOK_Click());
    // Split 1 keeps its other breaks as they were. The instruction moves after the items that
    // remain.
    EXPECT_EQ(localLog(1), (QStringList{line("09:00:00", "A", "1030", "Early", 30), "",
                                        line("10:00:00", "A", "01030", "Zero padded", 30),
                                        line("10:00:00", "A", "TSTRETCH", "", 120), "",
                                        line("11:00:00", "A", "1030", "Late", 30)}));
    // With stretching on, an emptied break keeps one line: the instruction.
    EXPECT_EQ(localLog(2), (QStringList{line("10:00:00", "B", "TSTRETCH", "", 120), "",
                                        line("11:00:00", "B", "1030", "Late", 30)}))
        << "an emptied column keeps only the instruction";
    // The new 10:00:00 break goes before the 10:00:01 one with no blank line between them,
    // followed by its instruction.
    EXPECT_EQ(localLog(3), (QStringList{line("10:00:00", "C", "2001", "New ad", 20),
                                        line("10:00:00", "C", "TSTRETCH", "", 120),
                                        line("10:00:01", "C", "1030", "Off by a second", 30), "",
                                        line("11:00:00", "C", "1030", "Late", 30)}))
        << "a break added in time order";
    // One edit sends a single LOG EDITED to the master for all three splits.
    EXPECT_EQ(master.up, QStringList{"LOG EDITED"});
    float time = 36000;
    // The split's in-memory breaks now hold the new break too, not only its file.
    EXPECT_GT(split(3).GetFirstBreakIndexByTime(time), 0);
    EXPECT_FLOAT_EQ(time, 36000) << "split 3 holds the new break";
}

TEST_F(BreakEditor, WithoutStretchingAnEmptiedColumnLosesItsLinesAndAnUntouchedOneStaysAsItWas) {
    loadThreeSplits();
    const QStringList thirdBefore = localLog(3);
    const auto editor = openEditor();
    // With stretching off, no TSTRETCH line is written, and split 1's existing one is dropped.
    editor->BreakLengthCheck()->setChecked(false);
    select(*editor, 2, 1);
    editor->cmdRemoveHD_Click(2);
    EXPECT_TRUE(editor->cmdOK_Click());
    EXPECT_EQ(localLog(1), (QStringList{line("09:00:00", "A", "1030", "Early", 30), "",
                                        line("10:00:00", "A", "01030", "Zero padded", 30),
                                        line("10:00:00", "A", "2001", "New ad", 20), "",
                                        line("11:00:00", "A", "1030", "Late", 30)}))
        << "carts keep their leading zeros";
    // Split 2's only 10:00 line goes, and the blank line that followed it stays at the top.
    EXPECT_EQ(localLog(2), (QStringList{"", line("11:00:00", "B", "1030", "Late", 30)}));
    EXPECT_EQ(localLog(3), thirdBefore) << "no break there and none given: nothing to write";
}

// Stretching, a split that had no break at that time and was given no cart is left alone, so
// that a split without a log does not hold the edit of the others back.
TEST_F(BreakEditor, AStretchAloneMakesNoBreakInASplitThatHadNone) {
    // Stretching is left on, but split 3 got no cart, so its log is not touched. The master is
    // still told of the edit made to the other splits.
    loadThreeSplits();
    const QStringList thirdBefore = localLog(3);
    const auto editor = openEditor();
    ASSERT_TRUE(editor->BreakLengthCheck()->isChecked());
    EXPECT_TRUE(editor->cmdOK_Click());
    EXPECT_EQ(localLog(3), thirdBefore);
    EXPECT_EQ(master.up, QStringList{"LOG EDITED"});
}

TEST_F(BreakEditor, AStretchLengthMustBeWholeAndAboveZero) {
    loadThreeSplits();
    const QStringList before = localLog(1);
    // These are an empty box, a bare digit and a zero length. Each is refused on its own fresh
    // editor with one exclamation message.
    for (const char* length : {"", "1", "00:00"}) {
        const auto editor = openEditor();
        editor->BreakLengthBox()->setText(length);
        const qsizetype shown = TestEnvironment::shownMessages().size();
        EXPECT_FALSE(editor->cmdOK_Click()) << length;
        ASSERT_EQ(TestEnvironment::shownMessages().size(), shown + 1);
        EXPECT_EQ(TestEnvironment::shownMessages().last().text,
                  "You must enter a valid length to Time Stretch the Break to");
        EXPECT_EQ(TestEnvironment::shownMessages().last().icon, MessageBox::Icon::Exclamation);
    }
    // None of the refused OKs wrote the log or told the master.
    EXPECT_EQ(localLog(1), before);
    EXPECT_TRUE(master.up.isEmpty());
}

// Off in the settings, stretching cannot be switched, but a break that has an instruction keeps
// it with the length shown.
TEST_F(BreakEditor, WithStretchingOffTheLoadedInstructionIsWrittenAgain) {
    // Set before the load, so the editor opens with stretching not allowed.
    splits.Settings().SetTimeStretchLogItems(false);
    loadThreeSplits();
    const auto editor = openEditor();
    // The check cannot be changed, yet it shows checked because the loaded break held an
    // instruction.
    EXPECT_FALSE(editor->BreakLengthCheck()->isEnabled());
    EXPECT_TRUE(editor->BreakLengthCheck()->isChecked());
    EXPECT_FALSE(editor->BreakLengthBox()->isEnabled());
    EXPECT_TRUE(editor->cmdOK_Click());
    EXPECT_TRUE(localLog(1).contains(line("10:00:00", "A", "TSTRETCH", "", 90)));
    // Index 4 counts Early, the blank line, Zero padded and New ad. The instruction is written
    // again as the break's last line with its original 90 s.
    EXPECT_EQ(localLog(1).indexOf(line("10:00:00", "A", "TSTRETCH", "", 90)), 4);
}

// A split that cannot take its break holds every save back: the splits change together or not
// at all, the master hears nothing, and the editor stays open to try again.
TEST_F(BreakEditor, ASplitWhoseLogPlaysHoldsEverySaveBackAndTheEditorStaysOpen) {
    // Split 1's first row is removed, then split 2's player is made to report that it is playing
    // before OK.
    loadThreeSplits();
    const QStringList first = localLog(1);
    const auto editor = openEditor();
    select(*editor, 1, 1);
    editor->cmdRemoveHD_Click(1);
    // The players are checked when OK is pressed, not at load, so this change after opening still
    // blocks the save.
    players.player(split(2).LogPlayer()).status = PlayerCodes::kStatusPlaying;
    const qsizetype shown = TestEnvironment::shownMessages().size();
    EXPECT_FALSE(editor->cmdOK_Click());
    ASSERT_EQ(TestEnvironment::shownMessages().size(), shown + 1);
    EXPECT_EQ(TestEnvironment::shownMessages().last().text,
              "The break cannot be saved while the log of Split 2 is playing or a new "
              "log is being copied");
    // Split 1, whose player is free, was not written either.
    EXPECT_EQ(localLog(1), first);
    EXPECT_TRUE(master.up.isEmpty());

    // Once split 2's player is empty, the same editor saves its pending edits and the master is
    // told.
    players.player(split(2).LogPlayer()).status = PlayerCodes::kStatusEmpty;
    EXPECT_TRUE(editor->cmdOK_Click());
    EXPECT_NE(localLog(1), first);
    EXPECT_EQ(master.up, QStringList{"LOG EDITED"});
}

// Given a cart, a split without a log would take the break into its breaks and then fail to
// write it: it is refused before any split changes.
TEST_F(BreakEditor, ASplitWithoutALogHoldsEverySaveBack) {
    loadThreeSplits();
    const QStringList first = localLog(1);
    const auto editor = openEditor();
    editor->CartBox(3)->setText("2001");
    editor->cmdAddHD_Click(3);
    // The log name is cleared after the cart is added, so only the OK check can catch it.
    split(3).SetCurrentLogFileName(QString());
    EXPECT_FALSE(editor->cmdOK_Click());
    EXPECT_EQ(TestEnvironment::shownMessages().last().text,
              "The break cannot be saved: Split 3 has no log loaded");
    EXPECT_EQ(localLog(1), first);
    // A break index of 0 means split 3's breaks did not take the new break, so no split was half
    // changed.
    EXPECT_EQ(split(3).GetBreakIndexByTime(36000), 0) << "split 3 took no break";
    EXPECT_TRUE(master.up.isEmpty());
}

TEST_F(BreakEditor, AFailedSaveIsNamedAndTheMasterHearsNoEdit) {
    loadThreeSplits();
    const auto editor = openEditor();
    // With split 2's log file deleted, the write into it fails.
    ASSERT_TRUE(QFile::remove(split(2).GetDestLogFileName(logDay(), false)));
    EXPECT_FALSE(editor->cmdOK_Click());
    // The message names the split that failed and goes on with the reason.
    EXPECT_TRUE(TestEnvironment::shownMessages().last().text.startsWith(
        "The break could not be saved into the log of Split 2: "));
    EXPECT_TRUE(master.up.isEmpty());
}

// The splits are saved as one: when split 2's new log does not fit on the disk, split 1 keeps
// its log too, the editor names split 2 and why, and stays open to save both once there is room.
TEST_F(BreakEditor, ASaveThatFailsOnOneSplitLeavesEverySplitAsItWas) {
    // Split 2's log gets 40 extra lines, so its rewritten file is far larger than split 1's.
    QStringList south{line("10:00:00", "B", "1030", "South ad", 30)};
    for (int i = 0; i < 40; ++i)
        south.append(line("11:00:00", "B", "1030", "Late", 30));
    // Split 1's log holds one line.
    loadSplits({{line("10:00:00", "A", "1030", "North ad", 30)}, south});
    const auto logOf = [this](int n) { return split(n).GetDestLogFileName(logDay(), false); };
    const QByteArray northBefore = TestFiles::read(logOf(1));
    const QByteArray southBefore = TestFiles::read(logOf(2));
    const auto editor = openEditor();
    // Both splits get 2001, so both logs must be rewritten.
    for (int n = 1; n <= 2; ++n) {
        editor->CartBox(n)->setText("2001");
        editor->cmdAddHD_Click(n);
    }
    {
        // The limit is split 1's file size plus 300 bytes. Split 1's one-line log with one line
        // more fits, but split 2's 41-line log does not.
        const FileSizeLimit nearlyFull(northBefore.size() + 300);
        EXPECT_FALSE(editor->cmdOK_Click());
    }
    const QString message = TestEnvironment::shownMessages().last().text;
    EXPECT_TRUE(message.startsWith("The break could not be saved into the log of Split 2: Cannot "
                                   "write"))
        << message.toStdString();
    // The message ends by saying that no split was changed.
    EXPECT_TRUE(message.endsWith("No split was changed.")) << message.toStdString();
    EXPECT_EQ(TestFiles::read(logOf(1)), northBefore);
    EXPECT_EQ(TestFiles::read(logOf(2)), southBefore);
    // Split 1's in-memory break still has one item, so the failure undid the model as well as the
    // file.
    EXPECT_EQ(split(1).GetBreak(1, 0, true)->Count(), 1) << "split 1's breaks are as they were";
    EXPECT_TRUE(master.up.isEmpty());

    // The same editor then saves both splits with nothing typed again.
    EXPECT_TRUE(editor->cmdOK_Click());
    EXPECT_TRUE(localLog(1).contains(line("10:00:00", "A", "2001", "New ad", 20)));
    EXPECT_TRUE(localLog(2).contains(line("10:00:00", "B", "2001", "New ad", 20)));
    EXPECT_EQ(master.up, QStringList{"LOG EDITED"});
}

// Splits whose local copies are one file (one folder for both, so one name a day): one OK puts
// both splits' edits into it, and a failure leaves it as it was and tells the master nothing.
TEST_F(BreakEditor, SplitsSharingOneLocalLogBothKeepTheirEdits) {
    // 2002 gives split 2 a cart of its own, distinct from split 1's 2001.
    store.carts.insert("2002", {"Other ad", 20});
    // Both splits get the same destination folder, so both resolve to one file name for the day.
    for (int n = 1; n <= 2; ++n)
        configureSplit(n, chain(n),
                       {{"LogFiles", "DestinationDirectory", sourceFolder() + "/Both"}});
    ASSERT_TRUE(loadProfile(2));
    const QString log = split(1).GetDestLogFileName(logDay(), false);
    ASSERT_EQ(split(2).GetDestLogFileName(logDay(), false), log);
    // One file holds both chains' lines: A and B at 10:00, and A at 11:00.
    writeLines(log, {line("10:00:00", "A", "1030", "North ad", 30),
                     line("10:00:00", "B", "1030", "South ad", 30),
                     line("11:00:00", "A", "1030", "Late", 30)});
    for (int n = 1; n <= 2; ++n)
        ASSERT_TRUE(split(n).OpenLogFileByDate(logDay()));
    const QByteArray before = TestFiles::read(log);
    const auto editor = openEditor();
    editor->CartBox(1)->setText("2001");
    editor->cmdAddHD_Click(1);
    editor->CartBox(2)->setText("2002");
    editor->cmdAddHD_Click(2);
    {
        // Room for one split's new line, not for both.
        const qsizetype oneLine = line("10:00:00", "A", "2001", "New ad", 20).size() + 2;
        // The limit is the file size plus one and a half new lines: room for one split's added
        // line but not for both.
        const FileSizeLimit nearlyFull(before.size() + oneLine * 3 / 2);
        EXPECT_FALSE(editor->cmdOK_Click());
    }
    // The failed save leaves the shared file byte for byte as it was.
    EXPECT_EQ(TestFiles::read(log), before);
    EXPECT_TRUE(master.up.isEmpty());

    EXPECT_TRUE(editor->cmdOK_Click());
    // Each split's new item lands after its own chain's line. Neither split's write drops the
    // other's.
    EXPECT_EQ(readLines(log), (QStringList{line("10:00:00", "A", "1030", "North ad", 30),
                                           line("10:00:00", "A", "2001", "New ad", 20),
                                           line("10:00:00", "B", "1030", "South ad", 30),
                                           line("10:00:00", "B", "2002", "Other ad", 20),
                                           line("11:00:00", "A", "1030", "Late", 30)}));
    EXPECT_EQ(master.up, QStringList{"LOG EDITED"});
    // Each split's model also holds its own added cart.
    for (int n = 1; n <= 2; ++n)
        EXPECT_EQ(carts(split(n).GetBreak(1, 0, true)),
                  (QStringList{"1030", n == 1 ? "2001" : "2002"}));
}

// Fewer than four splits share the width that four take, each list the wider; one split's list
// spreads over the room of the second column.
TEST_F(BreakEditor, FewerSplitsShareTheWidthOfFourAndOneListSpreadsOverTwoColumns) {
    // Four splits are loaded, so every editor below has data for each column it shows.
    loadSplits({{line("10:00:00", "A", "1030", "", 30)},
                {line("10:00:00", "B", "1030", "", 30)},
                {line("10:00:00", "C", "1030", "", 30)},
                {line("10:00:00", "D", "1030", "", 30)}});
    // Each call changes the split count in the settings, then opens a new editor, which lays
    // itself out for that count.
    const auto withSplits = [this](int count) {
        splits.Settings().SetNumberSplits(static_cast<std::int16_t>(count));
        return openEditor();
    };
    const auto four = withSplits(4);
    EXPECT_FALSE(four->SplitList(4)->isHidden());
    const QWidget* cancel = child<QWidget>(*four, "cmdCancel");
    // Cancel ends inside the window, and OK lies wholly to its left.
    EXPECT_LT(cancel->geometry().right(), four->width());
    EXPECT_LT(child<QWidget>(*four, "cmdOK")->geometry().right(), cancel->x());
    const int fourList = four->SplitList(1)->width();

    const auto three = withSplits(3);
    // The window keeps the width of four splits, within 5 px, whatever the count.
    EXPECT_NEAR(three->width(), four->width(), 5);
    EXPECT_TRUE(three->SplitList(4)->isHidden());
    // Three lists share four columns' room, so each is more than a third wider than a list among
    // four.
    EXPECT_GT(three->SplitList(1)->width(), fourList + fourList / 3);

    const auto two = withSplits(2);
    EXPECT_NEAR(two->width(), four->width(), 5);
    // Each of two lists is more than twice as wide as a list among four, and each split's Add
    // button sits between the lists.
    EXPECT_GT(two->SplitList(1)->width(), 2 * fourList);
    EXPECT_LT(two->SplitList(1)->geometry().right(), child<QWidget>(*two, "cmdAddHD(1)")->x());
    EXPECT_LT(child<QWidget>(*two, "cmdAddHD(1)")->geometry().right(), two->SplitList(2)->x());

    const auto one = withSplits(1);
    // A single split opens at exactly the two-split width.
    EXPECT_EQ(one->width(), two->width());
    QTreeWidget* list = one->SplitList(1);
    EXPECT_TRUE(one->SplitList(2)->isHidden());
    // The single list ends where the second list ends with two splits.
    EXPECT_EQ(list->geometry().right(), two->SplitList(2)->geometry().right())
        << "over the room of the second column";
    const int scrollBar = list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
    // Columns 0, 1 and 3 together fill the list's inside width less the frame on both sides and
    // one scroll bar. The description column takes what is left over.
    EXPECT_EQ(list->columnWidth(0) + list->columnWidth(1) + list->columnWidth(3),
              list->width() - 2 * list->frameWidth() - scrollBar)
        << "the descriptions take what the others leave beside a scroll bar";
    // Split 1's Add button sits where split 2's sits with two splits.
    EXPECT_EQ(child<QWidget>(*one, "cmdAddHD(1)")->x(), child<QWidget>(*two, "cmdAddHD(2)")->x());
}

// A cart number of six digits that a log holds (the box takes five) reads whole at every number
// of splits; with fewer than four, a title of a few words reads on one line; the panel of the
// columns has no tab.
TEST_F(BreakEditor, LongCartNumbersReadWholeAndShortTitlesTakeOneLine) {
    // 200123 has six digits, one more than the cart box takes. It is put in the store so that the
    // row shows a real title.
    store.carts.insert("200123", {"Lantern Books", 30});
    loadSplits(onFourChains([](const char* chain) {
        return QStringList{line("10:00:00", chain, "200123", "Lantern Books", 30),
                           line("10:00:00", chain, "1030", "Riverside Pharmacy", 30),
                           line("10:00:00", chain, "2001", "Ad", 20)};
    }));
    // The check runs for each count from 1 to 4 splits.
    for (int count = 1; count <= 4; ++count) {
        SCOPED_TRACE(count);
        splits.Settings().SetNumberSplits(static_cast<std::int16_t>(count));
        const auto editor = openEditor();
        editor->show();
        // The editor must be shown and exposed before widths and wrapping can be measured.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
        // The tab widget that holds the columns shows no tab bar.
        EXPECT_FALSE(child<QTabWidget>(*editor, "tbsBreaks")->tabBar()->isVisible());
        for (int n = 1; n <= count; ++n) {
            const QTreeWidget& list = *editor->SplitList(n);
            ASSERT_EQ(list.topLevelItemCount(), 3);
            const auto cell = [&list](int row, int column) {
                return list.model()->index(row, column);
            };
            // An empty result from TextFits means the text reads whole, which is what each of
            // these checks expects.
            EXPECT_EQ(TextFits::Cell(list, cell(0, 0)), "") << "the six-digit cart";
            EXPECT_EQ(TextFits::Heading(*list.header(), 0), "");
            // With four splits, titles may wrap, so the one-line check is skipped.
            if (count == 4)
                continue;
            // Row 2's title, Ad, always fits on one line, so its height is the one-line height
            // that rows 0 and 1 must match.
            const int oneLine = list.visualRect(cell(2, 1)).height();
            for (const int row : {0, 1})
                EXPECT_EQ(list.visualRect(cell(row, 1)).height(), oneLine)
                    << cell(row, 1).data().toString().toStdString() << " wrapped";
        }
    }
}

// With four splits, every text of the editor reads whole: the split names, the break's date and
// time, the stretch length, every cart number (an unknown 99999 too), description and length.
TEST_F(BreakEditor, EveryTextReadsWholeWithFourSplits) {
    // TSTRETCH 9999 is the longest length a line holds. It makes the length box show its widest
    // text, 166:39.
    loadSplits(onFourChains([](const char* chain) {
        return QStringList{line("10:00:00", chain, "1030", "Riverside Pharmacy Morning 2", 30),
                           line("10:00:00", chain, "2001", "Copperfield Gym", 20),
                           line("10:00:00", chain, "TSTRETCH", "", 9999)};
    }));
    split(3).SetSplitName("North Coast");
    split(4).SetSplitName("South Valley");
    const auto editor = openEditor();
    for (int n = 1; n <= 4; ++n) {
        // Each column also gets an unknown 99999 row.
        editor->CartBox(n)->setText("99999");
        editor->cmdAddHD_Click(n);
    }
    editor->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
    EXPECT_EQ(TextFits::LineEdit(*editor->BreakLengthBox()), "");
    EXPECT_EQ(TextFits::Button(*editor->BreakLengthCheck()), "");
    // Only visible labels are checked, since hidden ones have no room to fit.
    for (const QLabel* label : editor->findChildren<QLabel*>()) {
        if (label->isVisible()) {
            EXPECT_EQ(TextFits::Label(*label), "");
        }
    }
    for (int n = 1; n <= 4; ++n) {
        const QTreeWidget& list = *editor->SplitList(n);
        ASSERT_EQ(list.topLevelItemCount(), 3);
        for (const int column : {0, 1, 3}) {
            EXPECT_EQ(TextFits::Heading(*list.header(), column), "");
            for (int row = 0; row < list.topLevelItemCount(); ++row)
                EXPECT_EQ(TextFits::Cell(list, list.model()->index(row, column)), "");
        }
    }
}

// Every width Len takes lays out all rows again, so a load sizes it once, from the lengths the
// break holds, however many rows widen it; a cart added widens it once more when it needs to,
// and a row removed leaves it as it was.
TEST_F(BreakEditor, LenIsSizedOnceALoadToTheWidestLengthAndWidensForACartAdded) {
    // The lengths 5, 3905, 39905 and 399905 s show as 0:05, 1:05:05, 11:05:05 and 111:05:05. For
    // example, 3905 = 3600 + 5·60 + 5.
    store.carts.insert("3001", {"Short", 5});
    store.carts.insert("3002", {"An hour", 3905});
    store.carts.insert("3003", {"Half a day", 39905});
    store.carts.insert("3004", {"Days", 399905});
    loadSplits({{line("10:00:00", "A", "3001", "", 5), line("10:00:00", "A", "3002", "", 3905),
                 line("10:00:00", "A", "3003", "", 39905), line("10:00:00", "A", "1030", "", 30)}});
    // The editor is shown before any load, so the spy sees the Len sizing that the first load
    // does.
    const auto editor = makeEditor();
    editor->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
    QTreeWidget* list = editor->SplitList(1);
    // Records every section resize of split 1's header.
    QSignalSpy resized(list->header(), &QHeaderView::sectionResized);
    const auto lenResizes = [&] {
        // Counts only resizes of section 3, the Len column. It clears the spy so that each step
        // counts its own.
        const auto count = std::count_if(resized.cbegin(), resized.cend(),
                                         [](const QList<QVariant>& args) { return args[0] == 3; });
        resized.clear();
        return count;
    };
    const auto everyLengthReadsWhole = [&] {
        for (int row = 0; row < list->topLevelItemCount(); ++row)
            EXPECT_EQ(TextFits::Cell(*list, list->model()->index(row, 3)), "") << row;
    };

    struct Step {
        const char* what;
        std::function<void()> act;
        int lenResizes;
        QString widest;
    };
    // The steps run in order on one editor. Each gives the Len resizes it expects and a length its
    // column must then list.
    const std::vector<Step> steps{
        {"load",
         [&] {
             // Four rows load but Len is sized once, to 11:05:05.
             editor->LoadBreak({logDay(), 36000});
         },
         1, "11:05:05"},
        {"add a wider cart",
         [&] {
             editor->CartBox(1)->setText("3004");
             // 399905 s is 111:05:05, wider than anything listed, so Len widens once more.
             editor->cmdAddHD_Click(1);
         },
         1, "111:05:05"},
        {"add a narrower cart",
         [&] {
             editor->CartBox(1)->setText("3001");
             // 0:05 is narrower, so Len keeps its width.
             editor->cmdAddHD_Click(1);
         },
         0, "111:05:05"},
        {"remove the widest",
         [&] {
             // Row 5 is the 3004 added earlier, after the four loaded rows.
             select(*editor, 1, 5);
             // Removing the widest row leaves Len as wide as it was.
             editor->cmdRemoveHD_Click(1);
         },
         0, "11:05:05"},
        {"load again",
         [&] {
             // The unsaved edits are dropped and the log's four rows are read again.
             editor->LoadBreak({logDay(), 36000});
         },
         1, "11:05:05"},
    };
    std::vector<int> widths;
    for (const Step& step : steps) {
        step.act();
        EXPECT_EQ(lenResizes(), step.lenResizes) << step.what;
        EXPECT_TRUE(column(*editor, 1, 3).contains(step.widest)) << step.what;
        everyLengthReadsWhole();
        widths.push_back(list->columnWidth(3));
    }
    // After the second load, the list is back to the log's four lengths.
    EXPECT_EQ(column(*editor, 1, 3), (QStringList{"0:05", "1:05:05", "11:05:05", "0:30"}));
    EXPECT_GT(widths[1], widths[0]);
    // The width after adding 3004 must exceed the first load's width, and reloading returns to the
    // first load's width.
    EXPECT_EQ(widths[4], widths[0]) << "a load sizes Len to what it lists, not what it listed";
}

// A cart the store does not hold is kept as typed (the log takes it with a length of 0), and
// its row says it is missing, also after it moves; a cart the store holds is not marked.
TEST_F(BreakEditor, ACartTheStoreDoesNotHoldIsKeptAndMarkedAsMissing) {
    loadThreeSplits();
    const auto editor = openEditor();
    editor->CartBox(2)->setText("99999");
    // 99999 is added to split 2.
    editor->cmdAddHD_Click(2);
    QTreeWidget* list = editor->SplitList(2);
    ASSERT_EQ(column(*editor, 2), (QStringList{"1030", "99999"}));
    EXPECT_FALSE(MissingCartMark::IsMarked(*list->topLevelItem(0)));
    EXPECT_TRUE(MissingCartMark::IsMarked(*list->topLevelItem(1)));
    // The mark is shown on the description column as a tooltip and an icon.
    EXPECT_EQ(list->topLevelItem(1)->toolTip(1), "Cart 99999 is not in the cart store");
    EXPECT_FALSE(list->topLevelItem(1)->icon(1).isNull());

    select(*editor, 2, 2);
    // Moving the unknown row up takes its mark along and leaves the known row unmarked.
    editor->cmdMoveHDUp_Click(2);
    EXPECT_TRUE(MissingCartMark::IsMarked(*list->topLevelItem(0))) << "the mark moves with it";
    EXPECT_FALSE(MissingCartMark::IsMarked(*list->topLevelItem(1)));
    EXPECT_TRUE(MissingCartMark::IsMarked(*editor->SplitList(1)->topLevelItem(0)))
        << "a loaded cart the store does not hold (01030) is marked too";

    EXPECT_TRUE(editor->cmdOK_Click());
    // The unknown cart is written as typed with an empty title and 0 s. It is split 2's first line
    // because it was moved above 1030.
    EXPECT_EQ(localLog(2).first(), line("10:00:00", "B", "99999", "", 0));
}

// Each column is headed by its split's name; unused columns show none.
TEST_F(BreakEditor, EachColumnIsHeadedByItsSplitsName) {
    loadThreeSplits();
    split(1).SetSplitName("North");
    split(2).SetSplitName("South");
    const auto editor = openEditor();
    // Split 3 has no name set, so its heading shows Split 3.
    for (const auto& [n, name] : {std::pair{1, "North"}, {2, "South"}, {3, "Split 3"}}) {
        const QLabel* heading = child<QLabel>(*editor, QStringLiteral("lblSplitName(%1)").arg(n));
        EXPECT_EQ(heading->text(), name);
        EXPECT_FALSE(heading->isHidden());
        // Each heading starts at its list's left edge and sits above that column's cart box.
        EXPECT_EQ(heading->x(), editor->SplitList(n)->x());
        EXPECT_LT(heading->geometry().bottom(), editor->CartBox(n)->y());
    }
    // Only three splits are loaded, so the fourth heading is hidden.
    EXPECT_TRUE(child<QLabel>(*editor, "lblSplitName(4)")->isHidden());
}

// A stretch length in seconds and the text the box should show for it.
struct StretchCase {
    float seconds;
    const char* shown;
};

// Names each case by its shown text in gtest output.
void PrintTo(const StretchCase& c, std::ostream* out) {
    *out << c.shown;
}

class BreakEditorStretch : public BreakEditor, public testing::WithParamInterface<StretchCase> {};

// Whatever length a log's stretch instruction holds (a log line holds up to 9999 s) is shown as
// minutes and seconds and saved back as it was.
TEST_P(BreakEditorStretch, TheLengthIsShownAndSavedAsTheLogHoldsIt) {
    // The cases are 90, 5999, 6000 and 9999 s. The minutes grow to three digits at 6000 s, which
    // shows as 100:00, and 9999 s shows as 166:39.
    const StretchCase& c = GetParam();
    loadSplits({{line("10:00:00", "A", "1030", "Ad", 30),
                 line("10:00:00", "A", "TSTRETCH", "", c.seconds)}});
    const auto editor = openEditor();
    EXPECT_EQ(editor->BreakLengthBox()->text(), c.shown);
    EXPECT_TRUE(editor->cmdOK_Click());
    // The log holds one break, so its instruction is the file's last line.
    EXPECT_EQ(localLog(1).last(), line("10:00:00", "A", "TSTRETCH", "", c.seconds));
}

INSTANTIATE_TEST_SUITE_P(Lengths, BreakEditorStretch,
                         testing::Values(StretchCase{90, "01:30"}, StretchCase{5999, "99:59"},
                                         StretchCase{6000, "100:00"}, StretchCase{9999, "166:39"}));

// 166:40 is 10000 s, one more than the 9999 a log line holds.
TEST_F(BreakEditor, AStretchLongerThanALogLineHoldsIsRefused) {
    loadSplits(
        {{line("10:00:00", "A", "1030", "Ad", 30), line("10:00:00", "A", "TSTRETCH", "", 9999)}});
    const QStringList before = localLog(1);
    const auto editor = openEditor();
    editor->BreakLengthBox()->setText("166:40");
    EXPECT_FALSE(editor->cmdOK_Click());
    EXPECT_EQ(TestEnvironment::shownMessages().last().text,
              "The longest length a Break can be Time Stretched to is 166:39");
    // The refusal left the log as it was.
    EXPECT_EQ(localLog(1), before);
}

// saved is below zero in the cases that OK must refuse.
struct TypedStretchCase {
    const char* typed; // keys typed into the box, with its text selected as the focus leaves it
    const char* shown;
    float saved; // seconds; none when OK refuses the length
};

// Names each case by the keys typed.
void PrintTo(const TypedStretchCase& c, std::ostream* out) {
    *out << c.typed;
}

class BreakEditorTypedStretch : public BreakEditor,
                                public testing::WithParamInterface<TypedStretchCase> {};

// Typed into a break that had no stretch: a fifth digit gives the minutes a third one, and
// typing over a long length starts short again.
TEST_P(BreakEditorTypedStretch, TheLengthIsSavedAsTyped) {
    // Each case starts from a break with no instruction, so the box starts from the proposed
    // length.
    const TypedStretchCase& c = GetParam();
    loadSplits({{line("10:00:00", "A", "1030", "Ad", 30)}});
    const QStringList before = localLog(1);
    const auto editor = openEditor();
    editor->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(editor.get()));
    // A real click at (5, 5) turns stretching on, as a user would.
    QTest::mouseClick(editor->BreakLengthCheck(), Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(editor->BreakLengthCheck()->isChecked());
    QLineEdit* box = editor->BreakLengthBox();
    box->setFocus();
    // Focusing the box selects its text.
    ASSERT_TRUE(box->hasSelectedText());
    // The parts are split at '|'. Each part is typed over a fresh select-all, so it replaces the
    // text the part before left.
    for (const QString& part : QString::fromLatin1(c.typed).split('|')) {
        box->selectAll();
        QTest::keyClicks(box, part);
    }
    // displayText shows unfilled places as _. For example, 130 typed over 120:00 leaves 13:0_,
    // which OK refuses.
    EXPECT_EQ(box->displayText(), c.shown);
    // Cases with a negative saved value must be refused and leave the log unchanged.
    if (c.saved < 0.0f) {
        EXPECT_FALSE(editor->cmdOK_Click());
        EXPECT_EQ(localLog(1), before);
        return;
    }
    EXPECT_TRUE(editor->cmdOK_Click());
    // For example, 16639 typed shows 166:39 and saves 9999 s. 167:00 is over that, so it is
    // refused.
    EXPECT_EQ(localLog(1).last(), line("10:00:00", "A", "TSTRETCH", "", c.saved));
}

INSTANTIATE_TEST_SUITE_P(Keys, BreakEditorTypedStretch,
                         testing::Values(TypedStretchCase{"120:00", "120:00", 7200},
                                         TypedStretchCase{"16639", "166:39", 9999},
                                         TypedStretchCase{"12:00", "12:00", 720},
                                         TypedStretchCase{"0130", "01:30", 90},
                                         TypedStretchCase{"120:00|0130", "01:30", 90},
                                         TypedStretchCase{"120:00|130", "13:0_", -1},
                                         TypedStretchCase{"167:00", "167:00", -1}));

// The cart box takes the digits of a number and no full stop; with the focus in it Enter adds
// the cart instead of closing the window.
TEST_F(BreakEditor, TheCartBoxTakesANumberAndEnterAddsIt) {
    // Split 2 holds 1030, so its column starts with one row.
    loadThreeSplits();
    const auto editor = openEditor();
    editor->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(editor.get()));
    QLineEdit* cart = editor->CartBox(2);
    cart->setFocus();
    // The full stop and the x are dropped. Only the digits 200123 reach the box.
    QTest::keyClicks(cart, "2.0x0123");
    EXPECT_EQ(cart->text(), "200123");
    cart->setText("2001");
    // Return in the cart box adds the cart instead of pressing OK, so the window stays open and
    // keeps focus in the box.
    QTest::keyClick(cart, Qt::Key_Return);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(column(*editor, 2), (QStringList{"1030", "2001"}));
    EXPECT_TRUE(cart->hasFocus());
    // The box was cleared by the add, so Return finds nothing to add.
    QTest::keyClick(cart, Qt::Key_Return); // empty: nothing to add, and the window stays
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->EditBreakItems(2)->Count(), 2);

    editor->SplitList(2)->setFocus();
    // Escape, with the focus on the list, closes the window.
    QTest::keyClick(editor.get(), Qt::Key_Escape);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(localLog(2).first(), line("10:00:00", "B", "1030", "South ad", 30))
        << "Esc saves nothing";
}

// Enter on a focused button presses that button, as Space does; only elsewhere is it OK's.
TEST_F(BreakEditor, EnterPressesTheFocusedButtonAndCancelSavesNothing) {
    loadThreeSplits();
    // Browsing returns nothing, so pressing Browse leaves the break as it was.
    browseForCart = [](QWidget*, const QString&) { return std::optional<QString>(); };
    const auto editor = openEditor();
    editor->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(editor.get()));
    select(*editor, 2, 1);
    ASSERT_TRUE(enabled(*editor, "cmdRemoveHD", 2));
    // Return on each focused button clicks that button alone. The click on Remove(2) takes split
    // 2's selected row.
    for (const char* name : {"cmdBrowse(1)", "cmdRemoveHD(2)"}) {
        auto* button = child<QAbstractButton>(*editor, name);
        EXPECT_EQ(ButtonKeys::ClickedByKey(*button, Qt::Key_Return), QStringList{name});
    }
    EXPECT_TRUE(column(*editor, 2).isEmpty()) << "Remove took the row";
    // Return on Cancel clicks only Cancel, which closes the editor.
    EXPECT_EQ(
        ButtonKeys::ClickedByKey(*child<QAbstractButton>(*editor, "cmdCancel"), Qt::Key_Return),
        QStringList{"cmdCancel"});
    EXPECT_FALSE(editor->isVisible());
    // Cancel writes nothing and tells the master nothing.
    EXPECT_EQ(localLog(2).first(), line("10:00:00", "B", "1030", "South ad", 30))
        << "Cancel saves nothing";
    EXPECT_TRUE(master.up.isEmpty());
}

TEST_F(BreakEditor, BrowsingAddsTheChosenCartAndCancellingChangesNothing) {
    loadThreeSplits();
    QStringList started;
    std::optional<QString> answer = QStringLiteral("2001");
    // Records the box text each browse starts from and returns the current answer.
    browseForCart = [&](QWidget*, const QString& cart) {
        started << cart;
        return answer;
    };
    const auto editor = openEditor();
    EXPECT_TRUE(enabled(*editor, "cmdBrowse", 1));
    editor->CartBox(1)->setText("20");
    // The first browse starts from 20 and adds 2001, which clears the box.
    editor->cmdBrowse_Click(1);
    answer.reset();
    // The second browse starts from an empty box. Its empty answer adds nothing.
    editor->cmdBrowse_Click(1);
    EXPECT_EQ(started, (QStringList{"20", ""}));
    EXPECT_EQ(column(*editor, 1), (QStringList{"01030", "2001", "2001"}));

    // Without a browse function, a newly opened editor disables Browse.
    browseForCart = nullptr;
    const auto without = openEditor();
    EXPECT_FALSE(enabled(*without, "cmdBrowse", 1));
}

// How a cart reaches a column's box: typed and added, chosen in the audio browser, or put back
// by Remove from a row that a log held.
enum class CartWay { Typed, Browsed, Removed };

// One way, store range and cart, with the cart the break then holds, or the reason it refuses.
struct CartEntryCase {
    CartWay way;
    const char* highest; // the store's highest cart; its lowest is 1000
    const char* cart;
    const char* added;   // the cart the break then holds; empty: none, and a message says why
    const char* message; // what the message says of the cart
};

// The way is printed as its number, 0 to 2.
std::ostream& operator<<(std::ostream& out, const CartEntryCase& c) {
    return out << int(c.way) << " " << c.highest << " " << c.cart;
}

class BreakEditorCartEntry : public BreakEditor,
                             public testing::WithParamInterface<CartEntryCase> {};

// The break holds exactly the cart typed or chosen, or nothing and a message: a cart the box
// cannot hold whole, or one outside the store's range, is never cut to another (the browser chose
// 499992 where the store holds 49999).
TEST_P(BreakEditorCartEntry, TheBreakHoldsTheCartChosenOrNothingAndAMessage) {
    const CartEntryCase& c = GetParam();
    // The range runs from 1000 to the case's highest cart.
    store.lowest = "1000";
    store.highest = c.highest;
    // 49999 is a real cart, so a cut 499992 would land on a cart the store holds.
    store.carts.insert("49999", {"Wrong advert", 30});
    loadSplits({{line("10:00:00", "A", "1030", "", 30)},
                {line("10:00:00", "B", c.way == CartWay::Removed ? c.cart : "1030", "", 30)}});
    // The browser hands back the case's cart as is.
    browseForCart = [&](QWidget*, const QString&) { return std::optional<QString>(c.cart); };
    const auto editor = openEditor();
    editor->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(editor.get()));
    QLineEdit* box = editor->CartBox(2);
    const qsizetype shown = TestEnvironment::shownMessages().size();
    switch (c.way) {
    case CartWay::Typed:
        box->setFocus();
        QTest::keyClicks(box, c.cart);
        QTest::keyClick(box, Qt::Key_Return);
        break;
    case CartWay::Browsed:
        editor->cmdBrowse_Click(2);
        break;
    case CartWay::Removed:
        select(*editor, 2, 1);
        editor->cmdRemoveHD_Click(2);
        EXPECT_EQ(box->text(), c.cart) << "put back whole";
        editor->cmdAddHD_Click(2);
        break;
    }
    const QString added = QString::fromLatin1(c.added);
    // Removed cases took split 2's only row, so what is expected starts empty.
    QStringList expected = c.way == CartWay::Removed ? QStringList() : QStringList{"1030"};
    if (!added.isEmpty())
        expected << added;
    EXPECT_EQ(carts(editor->EditBreakItems(2)), expected);
    EXPECT_EQ(column(*editor, 2), expected);
    // A refused cart gives one message in the form shown and stays in the box.
    if (added.isEmpty()) {
        ASSERT_EQ(TestEnvironment::shownMessages().size(), shown + 1);
        EXPECT_EQ(TestEnvironment::shownMessages().last().text,
                  QStringLiteral("Cart %1 cannot go into the break: %2.")
                      .arg(QLatin1String(c.cart), QLatin1String(c.message)));
        EXPECT_EQ(box->text(), c.cart) << "the cart refused stays to be put right";
    } else {
        EXPECT_EQ(TestEnvironment::shownMessages().size(), shown);
        EXPECT_TRUE(box->text().isEmpty());
    }
    EXPECT_TRUE(editor->cmdOK_Click());
    QStringList written;
    // The written log's non-empty lines, cut to their cart field, must equal the break the editor
    // held.
    for (const QString& line : localLog(2)) {
        if (!line.isEmpty())
            written << AdvertLog_FN::GetAdLogLineCart(line, 0);
    }
    EXPECT_EQ(written, expected);
}

// Range messages give the store's lowest and highest carts.
const char* const kRange5 = "it is not a cart of the store's range, 1000 to 99999";
const char* const kRange10 = "it is not a cart of the store's range, 1000 to 9999999999";
const char* const kLogWidth = "a log line holds a cart of at most 8 characters";

// Range is checked before the log's width. 1234567890 in a store up to 99999 gets the range
// message, while in a store up to 9999999999 it gets the width message. 0012345 has 7 characters
// and is kept, but 000012345 has 9 and is refused.
INSTANTIATE_TEST_SUITE_P(
    Carts, BreakEditorCartEntry,
    testing::Values(CartEntryCase{CartWay::Typed, "99999", "2001", "2001", ""},
                    CartEntryCase{CartWay::Typed, "99999", "99999", "99999", ""},
                    CartEntryCase{CartWay::Typed, "99999", "1", "", kRange5},
                    CartEntryCase{CartWay::Typed, "99999", "999", "", kRange5},
                    CartEntryCase{CartWay::Typed, "99999999", "12345678", "12345678", ""},
                    CartEntryCase{CartWay::Typed, "9999999999", "12", "", kRange10},
                    CartEntryCase{CartWay::Browsed, "99999", "1000", "1000", ""},
                    CartEntryCase{CartWay::Browsed, "99999", "49999", "49999", ""},
                    CartEntryCase{CartWay::Browsed, "99999", "499992", "", kRange5},
                    CartEntryCase{CartWay::Browsed, "99999", "200123", "", kRange5},
                    CartEntryCase{CartWay::Browsed, "99999", "0012345", "0012345", ""},
                    CartEntryCase{CartWay::Browsed, "99999", "000012345", "",
                                  "a log line holds a cart of at most 8 characters (the store "
                                  "takes 000012345 for a cart of its own, not for cart 12345)"},
                    CartEntryCase{CartWay::Browsed, "99999", "1234567890", "", kRange5},
                    CartEntryCase{CartWay::Browsed, "999999", "200123", "200123", ""},
                    CartEntryCase{CartWay::Browsed, "99999999", "12345678", "12345678", ""},
                    CartEntryCase{CartWay::Browsed, "9999999999", "1234567890", "", kLogWidth},
                    CartEntryCase{CartWay::Browsed, "9999999999", "123", "", kRange10},
                    CartEntryCase{CartWay::Removed, "99999", "2001", "2001", ""},
                    CartEntryCase{CartWay::Removed, "99999", "200123", "", kRange5},
                    CartEntryCase{CartWay::Removed, "99999", "12345678", "", kRange5},
                    CartEntryCase{CartWay::Removed, "99999999", "12345678", "12345678", ""}));

// The box takes every digit typed, past the length of the store's highest cart and of a log
// line: Add says why such a cart cannot go in, and puts no other cart in its place (499999 typed
// in a store of 1 to 99999 was 49999, a cart of the store).
TEST_F(BreakEditor, TheBoxTakesEveryDigitTypedAndAddSaysWhyItRefuses) {
    // 12345678 is a real cart, so the eight-digit case can be accepted.
    store.carts.insert("49999", {"Another advert", 30});
    store.carts.insert("12345678", {"Eight digits", 30});
    loadThreeSplits();
    const auto editor = openEditor();
    editor->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(editor.get()));
    QLineEdit* box = editor->CartBox(2);
    // Each case gives the store's highest cart, the digits typed, and the message, or null when
    // the cart goes in.
    const struct {
        const char* highest;
        const char* typed;
        const char* message;
    } cases[] = {
        {"99999", "499999",
         "Cart 499999 cannot go into the break: it is not a cart of the store's range, 1 to "
         "99999."},
        {"9999999999", "123456789",
         "Cart 123456789 cannot go into the break: a log line holds a cart of at most 8 "
         "characters."},
        {"9999999999", "12345678", nullptr},
    };
    // The store's highest is changed on the open editor between cases, and each Add checks the
    // range then in force. The first message shows the lowest as 1, since this test does not set
    // it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        store.highest = c.highest;
        const qsizetype shown = TestEnvironment::shownMessages().size();
        box->setFocus();
        // Select-all makes each case type over the text the case before left.
        box->selectAll();
        QTest::keyClicks(box, c.typed);
        // The box keeps every digit, even past eight.
        EXPECT_EQ(box->text(), c.typed);
        QTest::keyClick(box, Qt::Key_Return);
        if (c.message) {
            ASSERT_EQ(TestEnvironment::shownMessages().size(), shown + 1);
            EXPECT_EQ(TestEnvironment::shownMessages().last().text, c.message);
            EXPECT_EQ(box->text(), c.typed) << "kept to be put right";
            EXPECT_EQ(column(*editor, 2), QStringList{"1030"});
        } else {
            EXPECT_EQ(TestEnvironment::shownMessages().size(), shown);
            EXPECT_EQ(column(*editor, 2), (QStringList{"1030", c.typed}));
        }
    }
    // 01030 goes back to the box as 1030.
    select(*editor, 1, 1);
    editor->cmdRemoveHD_Click(1);
    EXPECT_EQ(editor->CartBox(1)->text(), "1030") << "01030 back as a plain number";
}

// The editor among the program's real parts: the network master window linked to a master on a
// socket, and a remote client of split 1's command server that follows the log items.
class BreakEditorOnTheNetwork : public BreakEditor {
protected:
    // Two splits each hold a 10:00:00 break and an 11:00:00 one.
    void SetUp() override {
        BreakEditor::SetUp();
        loadSplits({{line("10:00:00", "A", "1030", "North ad", 30), "",
                     line("11:00:00", "A", "1030", "Late", 30)},
                    {line("10:00:00", "B", "1030", "South ad", 30), "",
                     line("11:00:00", "B", "1030", "Late", 30)}});
        // Cues the 10:00:00 break before anything connects.
        ASSERT_TRUE(splits.BreakCueSD({logDay(), 36000}, true, true, false, true, 0, false));

        // The fake master must be listening before the network master connects to it.
        ASSERT_TRUE(fakeMaster.listen());
        networkMaster.RemoteLink().SetListenAddress(QHostAddress::LocalHost);
        networkMaster.SetNetworkPort(0);
        cNetworkControl& control = splits.Settings().NetworkControl();
        control.SetMasterMode(nmTavrinNetwork);
        control.SetMasterAddress(QStringLiteral("127.0.0.1"));
        control.SetAllowSlaveConnections(false);
        control.SetAllowTCPControl(true);
        networkMaster.SetMasterPort(fakeMaster.listeningPort());
        // The network master connects to the fake master, and setup waits until the link is up.
        networkMaster.InitialiseNetworkSockets(true);
        ASSERT_TRUE(fakeMaster.acceptNode());
        ASSERT_TRUE(waitFor([&] { return networkMaster.HasMaster(); }));
        // The splits now report edits to the real network master instead of the fixture's master.
        cSplits::Links links = splits.GetLinks();
        links.NetworkMaster = &networkMaster;
        splits.SetLinks(links);

        const QHostAddress address(QHostAddress(QHostAddress::LocalHost).toIPv4Address() + 1 +
                                   QRandomGenerator::global()->bounded(1u << 23));
        window(1).CommandServer().SetListenAddress(address);
        window(1).CommandServer().Setup();
        ASSERT_TRUE(remote.connectTo(address, 6951));
        ASSERT_TRUE(remote.next().startsWith("+Connected AppName=\""));
        // Subscribing to log items answers with one SET LOG CURRENTITEMS snapshot, which is
        // consumed so that later reads see only the edit.
        remote.send("REQUEST LOGITEMS START\r");
        const QStringList first = remote.until();
        ASSERT_EQ(first.size(), 1);
        ASSERT_TRUE(first[0].startsWith("SET LOG CURRENTITEMS,"));
    }
    void TearDown() override {
        // The fixture's master is restored before base teardown, so the splits keep no link to
        // networkMaster, which goes with this fixture.
        cSplits::Links links = splits.GetLinks();
        links.NetworkMaster = &master;
        splits.SetLinks(links);
        BreakEditor::TearDown();
    }

    RawPeer fakeMaster;
    frmNetworkMaster networkMaster{&splits};
    RemoteClient remote;
};

TEST_F(BreakEditorOnTheNetwork, AnEditReachesBothLogsTheSplitsRemoteClientAndTheMaster) {
    const auto editor = openEditor();
    ASSERT_EQ(column(*editor, 1), QStringList{"1030"});
    ASSERT_EQ(column(*editor, 2), QStringList{"1030"});
    // Stretching is off, so the logs get no TSTRETCH line.
    editor->BreakLengthCheck()->setChecked(false);
    // Each split's 1030 is replaced with 2001.
    for (int n : {1, 2}) {
        select(*editor, n, 1);
        editor->cmdRemoveHD_Click(n);
        editor->CartBox(n)->setText("2001");
        editor->cmdAddHD_Click(n);
    }
    ASSERT_TRUE(editor->cmdOK_Click());

    EXPECT_EQ(localLog(1), (QStringList{line("10:00:00", "A", "2001", "New ad", 20), "",
                                        line("11:00:00", "A", "1030", "Late", 30)}));
    EXPECT_EQ(localLog(2), (QStringList{line("10:00:00", "B", "2001", "New ad", 20), "",
                                        line("11:00:00", "B", "1030", "Late", 30)}));
    // Collects what the command server pushed after the save. The last line must be an items
    // update.
    const QStringList pushed = remote.until();
    ASSERT_FALSE(pushed.isEmpty());
    EXPECT_TRUE(pushed.last().startsWith("SET LOG CURRENTITEMS,"));
    LogItemPtr first = ILogItem::Create();
    // mid(21) skips "SET LOG CURRENTITEMS," (21 characters). The first comma-separated field, once
    // decoded, is the first item.
    ASSERT_TRUE(first->Deserialise(
        IGeneralUtility::DecodeField(pushed.last().mid(21).section(QLatin1Char(','), 0, 0))));
    EXPECT_EQ(first->CartReference(), "2001") << "the client sees the edited break";
    EXPECT_TRUE(fakeMaster.waitForLine("LOG EDITED"));
    // Both splits' edits reach the master as exactly one LOG EDITED.
    EXPECT_EQ(fakeMaster.lines().count("LOG EDITED"), 1);
}

} // namespace
