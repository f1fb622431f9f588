/*
 * Drives a uNetworkMasterPresets grid with real mouse and key events on a small host dialog, and
 * checks what it loads from and saves to a cNetworkControl. Each test fills `control` for presets
 * numbered from 1, calls `load()`, then clicks cells to open either the mode combo editor or the
 * line editor for the address and QVT source columns. Results are read back through `Mode`,
 * `Address`, `QVTSource` and the cell texts, or through `SaveTo` and `CheckPresets`. The OK button
 * is handed to the grid, and the tests expect it to lose default status while an editor is open
 * and regain it after.
 */
#include "TestEnvironment.h"
#include "cNetworkControl.h"
#include "uNetworkMasterPresets.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Col = uNetworkMasterPresets::Column;

// The grid on a small host dialog with its OK button, as both settings dialogs carry it.
class PresetGrid : public testing::Test {
protected:
    // The OK button is made default so that Return would press it, and it is handed to the grid
    // through SetHostOkButton; the ChoosingSerial test relies on that link to see the grid take
    // and return default status.
    PresetGrid() {
        host.resize(560, 320);
        ok = new QPushButton(QStringLiteral("OK"), &host);
        ok->setGeometry(440, 290, 100, 24);
        ok->setDefault(true);
        presets = new uNetworkMasterPresets(&host);
        presets->setGeometry(8, 8, 515, 269);
        presets->SetHostOkButton(ok);
    }

    // The grid only reflects `control` after LoadFrom, so tests set their presets first. Waiting
    // until the window is active lets later key clicks and the focus widget reach the dialog.
    void load() {
        presets->LoadFrom(control);
        host.show();
        host.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    }

    // Clicks preset n's cell in the column, as the user does (with Shift to extend).
    void click(int n, Col column, Qt::KeyboardModifiers modifiers = {}) {
        // Preset n lives in row n-1. scrollTo comes first because visualRect of a row scrolled out
        // of view lies outside the viewport, so the click would miss.
        QTableWidget* grid = presets->Grid();
        const QModelIndex index = grid->model()->index(n - 1, column);
        grid->scrollTo(index);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, modifiers,
                          grid->visualRect(index).center());
    }

    // A plain click on `from`, then a Shift-click on `to`; `from` may be the larger number, as in
    // select(4, 1), which makes `to` the last clicked row.
    void select(int from, int to, Col column) {
        click(from, column);
        click(to, column, Qt::ShiftModifier);
    }

    // Text shown for preset n in row n-1; the row must hold an item in that column.
    QString cell(int n, Col column) const { return presets->Grid()->item(n - 1, column)->text(); }

    // Source of LoadFrom and target of SaveTo; tests write their presets here before `load()`.
    cNetworkControl control;
    QDialog host;
    QPushButton* ok;
    uNetworkMasterPresets* presets;
};

// Modes 0, 1, 2, 3 and 7 go to presets 1 to 5, with address and source carrying the mode number.
// For example, mode 2 gets "master-2", shown as the address, while its source reads "(Automatic)".
// Mode 1 shows neither value, and modes 0 and 7 show nothing in any column.
TEST_F(PresetGrid, RowsShowOnlyWhatTheirModeUses) {
    struct Row {
        int mode;
        const char* texts[3];
    };
    const Row rows[] = {
        {0, {"", "", ""}},
        {1, {"Tavrin", "(Not Applicable)", "(Automatic)"}},
        {2, {"TavrinNetwork", "master-2", "(Automatic)"}},
        {3, {"Serial", "master-3", "source-3"}},
        {7, {"", "", ""}},
    };
    for (int i = 0; i < 5; ++i) {
        const auto n = static_cast<std::int16_t>(i + 1);
        control.SetMasterHWBCDMode(n, rows[i].mode);
        control.SetMasterHWBCDAddress(n, QStringLiteral("master-%1").arg(rows[i].mode));
        control.SetMasterHWBCDQVTSource(n, QStringLiteral("source-%1").arg(rows[i].mode));
    }
    load();
    for (int i = 0; i < 5; ++i)
        for (int column = 0; column < 3; ++column)
            EXPECT_EQ(cell(i + 1, Col(column)), rows[i].texts[column]) << "row " << i + 1;
    // The grid has 255 rows whether or not any preset was set, and header 254 labels the last one
    // "255".
    EXPECT_EQ(presets->Grid()->rowCount(), 255);
    EXPECT_EQ(presets->Grid()->verticalHeaderItem(254)->text(), "255");
}

// The parameter is the preset clicked first and the preset Shift-clicked after it.
class ChoosingSerial : public PresetGrid,
                       public testing::WithParamInterface<std::pair<int, int>> {};

// Opening the mode editor over the selection must leave every mode at 0. Choosing an entry must
// then write it to all selected presets, close the editor and give OK back its default, without
// the Return reaching the dialog.
TEST_P(ChoosingSerial, SetsEveryPresetOfTheSelectionAndOpeningChangesNothing) {
    load();
    const auto [from, to] = GetParam();
    select(from, to, Col::colMode);
    QComboBox* editor = presets->ModeEditor();
    ASSERT_TRUE(editor->isVisible());
    EXPECT_FALSE(ok->isDefault());
    for (int n = 1; n <= 255; ++n)
        ASSERT_EQ(presets->Mode(n), 0) << n;

    QTest::keyClick(editor, Qt::Key_End); // the last entry, "Serial"
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_TRUE(host.isVisible());
    EXPECT_TRUE(ok->isDefault());

    presets->SaveTo(control);
    int serial = 0;
    // Presets 10 to 20 inclusive make 20 - 10 + 1 = 11 serial presets, and no preset outside them
    // may change.
    for (int n = 1; n <= 255; ++n) {
        const bool inside = n >= 10 && n <= 20;
        EXPECT_EQ(control.MasterHWBCDMode(static_cast<std::int16_t>(n)), inside ? nmSerial : 0)
            << n;
        serial += control.MasterHWBCDMode(static_cast<std::int16_t>(n)) == nmSerial;
    }
    EXPECT_EQ(serial, 11);
    EXPECT_EQ(cell(15, Col::colMode), "Serial");
}

// The range is selected downwards and upwards, and both must give the same result.
INSTANTIATE_TEST_SUITE_P(BothDirections, ChoosingSerial,
                         testing::Values(std::pair{10, 20}, std::pair{20, 10}));

// Opening the popup list must not hide the editor. The Serial row is found through
// findData(nmSerial), so the click does not depend on the order of the entries.
TEST_F(PresetGrid, TheModeIsChosenWithTheMouseFromTheOpenedList) {
    load();
    click(5, Col::colMode);
    QComboBox* editor = presets->ModeEditor();
    ASSERT_TRUE(editor->isVisible());
    editor->showPopup();
    QAbstractItemView* list = editor->view();
    // The popup appears through the event loop, so the test waits for it rather than checking at
    // once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->isVisible(); }));
    EXPECT_TRUE(editor->isVisible()) << "the editor hid itself as its list opened";

    const QModelIndex serial = list->model()->index(editor->findData(nmSerial), 0);
    const QPoint at = list->visualRect(serial).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !list->isVisible(); }));
    EXPECT_EQ(presets->Mode(5), nmSerial);
    EXPECT_EQ(cell(5, Col::colMode), "Serial");
}

TEST_F(PresetGrid, EscClosesTheEditorAndThenTheDialog) {
    QObject::connect(ok, &QPushButton::clicked, &host, &QDialog::accept);
    load();
    // Preset 5 is made Serial and reloaded each round, so both the mode editor and the address
    // editor can open on it. In each round the first Esc must close only the editor.
    for (const Col column : {Col::colMode, Col::colAddress}) {
        presets->Grid()->setFocus();
        control.SetMasterHWBCDMode(5, nmSerial);
        presets->LoadFrom(control);
        click(5, column);
        QWidget* editor = column == Col::colMode ? static_cast<QWidget*>(presets->ModeEditor())
                                                 : presets->TextEditor();
        ASSERT_TRUE(editor->isVisible()) << column;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_FALSE(editor->isVisible()) << column;
        EXPECT_TRUE(host.isVisible()) << "the first Esc is the editor's";
    }
    // With no editor open, Esc reaches the dialog, and QDialog's Esc handling hides it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(host.isVisible()) << "Esc no longer cancels the dialog";
}

// Preset 1 is Serial with "alpha", presets 2 and 3 are TavrinNetwork with "beta" and "gamma", and
// preset 4 is unset. The editor shows the values of the last clicked row, preset 1, but must not
// copy them into the other selected rows.
TEST_F(PresetGrid, OpeningOnAMixedSelectionKeepsEveryRowAsItWas) {
    control.SetMasterHWBCDMode(1, nmSerial);
    control.SetMasterHWBCDAddress(1, "alpha");
    control.SetMasterHWBCDMode(2, nmTavrinNetwork);
    control.SetMasterHWBCDAddress(2, "beta");
    control.SetMasterHWBCDMode(3, nmTavrinNetwork);
    control.SetMasterHWBCDAddress(3, "gamma");
    load();

    // An editor opened before leaves its mark; a second opening must still change nothing.
    for (int round = 0; round < 2; ++round) {
        select(4, 1, Col::colMode);
        ASSERT_TRUE(presets->ModeEditor()->isVisible());
        EXPECT_EQ(presets->ModeEditor()->currentText(), "Serial");
        EXPECT_EQ(presets->Mode(2), nmTavrinNetwork);
        EXPECT_EQ(presets->Mode(4), nmNone);

        select(3, 1, Col::colAddress);
        ASSERT_TRUE(presets->TextEditor()->isVisible());
        EXPECT_EQ(presets->TextEditor()->text(), "alpha");
        EXPECT_EQ(presets->Address(2), "beta");
        EXPECT_EQ(presets->Address(3), "gamma");
    }
}

// Each key press writes the text to every selected preset, including preset 6 with mode none and
// preset 7 with Tavrin. Preset 7 still displays "(Not Applicable)", and "u b" arrives as "ub"
// because the blank is dropped.
TEST_F(PresetGrid, TypingAnAddressWritesEverySelectedRowAtEachKey) {
    control.SetMasterHWBCDMode(5, nmTavrinNetwork);
    control.SetMasterHWBCDMode(7, nmTavrin);
    load();
    select(7, 5, Col::colAddress);
    QLineEdit* editor = presets->TextEditor();
    ASSERT_TRUE(editor->isVisible());
    QTest::keyClicks(editor, "st");
    for (int n = 5; n <= 7; ++n)
        EXPECT_EQ(presets->Address(n), "st") << n;
    QTest::keyClicks(editor, "u b");
    EXPECT_EQ(presets->Address(6), "stub"); // a blank has no place in an address
    EXPECT_EQ(cell(5, Col::colAddress), "stub");
    EXPECT_EQ(cell(7, Col::colAddress), "(Not Applicable)");

    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_TRUE(host.isVisible());
    EXPECT_EQ(presets->Address(5), "stub"); // Esc undoes nothing
}

// Unlike an address, the source keeps its blank.
TEST_F(PresetGrid, AQVTSourceKeepsItsBlanks) {
    control.SetMasterHWBCDMode(2, nmSerial);
    load();
    click(2, Col::colQVTSource);
    ASSERT_TRUE(presets->TextEditor()->isVisible());
    QTest::keyClicks(presets->TextEditor(), "now playing.txt");
    EXPECT_EQ(presets->QVTSource(2), "now playing.txt");
}

// Preset 1 has mode 0 and preset 2 is Tavrin; neither opens the line editor in either text column.
TEST_F(PresetGrid, NoTextEditorOpensOnUnusedOrPlayoutRows) {
    control.SetMasterHWBCDMode(2, nmTavrin);
    load();
    for (const auto& [n, column] :
         {std::pair{1, Col::colAddress}, std::pair{1, Col::colQVTSource},
          std::pair{2, Col::colAddress}, std::pair{2, Col::colQVTSource}}) {
        click(n, column);
        EXPECT_FALSE(presets->TextEditor()->isVisible()) << n << " " << column;
    }
}

// Scrolling 50 steps hides the open editor, while what was typed stays applied to preset 1.
TEST_F(PresetGrid, ScrollingHidesTheEditorAndKeepsWhatItApplied) {
    control.SetMasterHWBCDMode(1, nmTavrinNetwork);
    load();
    click(1, Col::colAddress);
    QTest::keyClicks(presets->TextEditor(), "m1");
    presets->Grid()->verticalScrollBar()->setValue(50);
    EXPECT_FALSE(presets->TextEditor()->isVisible());
    EXPECT_EQ(presets->Address(1), "m1");
}

// CheckPresets returns the first preset that needs an address and has none, here 7
// (TavrinNetwork). Tavrin preset 2, which comes before it, loses its address and source; preset 9,
// after it, is not reached. The next test shows 0 when every preset passes.
TEST_F(PresetGrid, TheCheckEmptiesPlayoutPresetsAndStopsAtTheFirstMissingAddress) {
    control.SetMasterHWBCDMode(2, nmTavrin);
    control.SetMasterHWBCDAddress(2, "old");
    control.SetMasterHWBCDQVTSource(2, "old.txt");
    control.SetMasterHWBCDMode(7, nmTavrinNetwork);
    control.SetMasterHWBCDMode(9, nmTavrin);
    control.SetMasterHWBCDAddress(9, "after");
    load();
    EXPECT_EQ(presets->CheckPresets(), 7);
    EXPECT_EQ(presets->Address(2), "");
    EXPECT_EQ(presets->QVTSource(2), "");
    EXPECT_EQ(presets->Address(9), "after"); // not looked at
}

// On save, TavrinNetwork preset 1 loses its typed source. Preset 2, with mode none, keeps its
// address. Serial preset 3 keeps its mode, address and source.
TEST_F(PresetGrid, SavingKeepsASourceOnlyForSerialPresets) {
    control.SetMasterHWBCDMode(1, nmTavrinNetwork);
    control.SetMasterHWBCDAddress(1, "net");
    control.SetMasterHWBCDQVTSource(1, "typed.txt");
    control.SetMasterHWBCDMode(2, nmNone);
    control.SetMasterHWBCDAddress(2, "kept");
    control.SetMasterHWBCDMode(3, nmSerial);
    control.SetMasterHWBCDAddress(3, "COM-ish");
    control.SetMasterHWBCDQVTSource(3, "serial.txt");
    load();
    ASSERT_EQ(presets->CheckPresets(), 0);
    cNetworkControl saved;
    presets->SaveTo(saved);
    EXPECT_EQ(saved.MasterHWBCDQVTSource(1), "");
    EXPECT_EQ(saved.MasterHWBCDAddress(2), "kept");
    EXPECT_EQ(saved.MasterHWBCDQVTSource(3), "serial.txt");
    EXPECT_EQ(saved.MasterHWBCDMode(3), nmSerial);
}

} // namespace
