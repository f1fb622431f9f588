/*
 * Exercises modGoodInputBox::GoodInputBox and the frmGoodInputBox dialog. ModalDriver runs the
 * given lambda on the box once it is shown, and each test types or clicks there, then checks what
 * the call returned. Confirming returns false and yields the text; every way of cancelling returns
 * true and empties the result string. The last two tests build the form directly and drive its
 * list modes through cmdOK_Click, Cancelled and Result.
 */
#include "ButtonKeys.h"
#include "ModalDriver.h"
#include "QtPrinters.h"
#include "TestEnvironment.h"
#include "frmGoodInputBox.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

using BoxDriver = ModalDriver<frmGoodInputBox>;

// The default "6969" is shown fully selected. Moving the cursor to the end without selecting makes
// typing append, and with a maximum of 5 only the "5" of "5678" fits, giving "69695".
TEST(GoodInputBox, EnterConfirmsTheTypedTextWithinTheMaximumLength) {
    QString shownText;
    bool selected = false;
    BoxDriver driver([&](frmGoodInputBox* box) {
        shownText = box->Text1->text();
        selected = box->Text1->selectedText() == shownText;
        box->Text1->end(false);
        QTest::keyClicks(box->Text1, "5678");
        QTest::keyClick(box->Text1, Qt::Key_Return);
    });
    QString result = "untouched";
    const bool cancelled =
        modGoodInputBox::GoodInputBox("  Enter the control port  ", " Port ", "6969", 5, result);
    EXPECT_TRUE(driver.seen);
    EXPECT_FALSE(cancelled);
    EXPECT_EQ(shownText, "6969");
    EXPECT_TRUE(selected);
    EXPECT_EQ(result, "69695"); // typing stops at five characters
}

TEST(GoodInputBox, TheTitleAndPromptAreTrimmedAndTheBoxStaysOnTop) {
    QString title, prompt;
    bool onTop = false;
    BoxDriver driver([&](frmGoodInputBox* box) {
        title = box->windowTitle();
        prompt = box->lblCaption->text();
        onTop = box->windowFlags() & Qt::WindowStaysOnTopHint;
        box->cmdOk->click();
    });
    QString result;
    // A maximum of 0 means no limit. Confirming an empty default gives an empty result and returns
    // false.
    EXPECT_FALSE(modGoodInputBox::GoodInputBox("  Cart number  ", "  Add  ", "", 0, result));
    EXPECT_EQ(title, "Add");
    EXPECT_EQ(prompt, "Cart number");
    EXPECT_TRUE(onTop);
    EXPECT_EQ(result, "");
}

// The default "abcdefgh" has 8 characters and the maximum is 5. It is shown whole, typing "x" is
// refused, and two backspaces leave "abcdef". "yz" is still refused because 6 characters already
// exceed 5.
TEST(GoodInputBox, ALongerDefaultIsShownWholeAndMayOnlyGetShorter) {
    QStringList seen;
    BoxDriver driver([&](frmGoodInputBox* box) {
        seen << box->Text1->text();
        box->Text1->end(false);
        QTest::keyClicks(box->Text1, "x");
        seen << box->Text1->text();
        QTest::keyClick(box->Text1, Qt::Key_Backspace);
        QTest::keyClick(box->Text1, Qt::Key_Backspace);
        seen << box->Text1->text();
        QTest::keyClicks(box->Text1, "yz");
        seen << box->Text1->text();
        box->cmdOk->click();
    });
    QString result;
    EXPECT_FALSE(modGoodInputBox::GoodInputBox("Name", "Title", "abcdefgh", 5, result));
    EXPECT_EQ(seen, (QStringList{"abcdefgh", "abcdefgh", "abcdef", "abcdef"}));
    EXPECT_EQ(result, "abcdef");
}

TEST(GoodInputBox, NoMaximumAllowsAnyLength) {
    BoxDriver driver([&](frmGoodInputBox* box) {
        // All 300 characters are kept when there is no maximum, and the keypad Enter key confirms
        // just as Return does.
        QTest::keyClicks(box->Text1, QString(300, 'a'));
        QTest::keyClick(box->Text1, Qt::Key_Enter);
    });
    QString result;
    EXPECT_FALSE(modGoodInputBox::GoodInputBox("Name", "Title", "", 0, result));
    EXPECT_EQ(result.size(), 300);
}

// A named way to dismiss the box. PrintTo prints only the name because gtest cannot print a
// std::function.
struct CancelCase {
    const char* name;
    std::function<void(frmGoodInputBox*)> action;
};

void PrintTo(const CancelCase& c, std::ostream* out) {
    *out << c.name;
}

class GoodInputBoxCancel : public testing::TestWithParam<CancelCase> {};

// Every cancel path leaves the box hidden when the action returns. The call then returns true and
// replaces the earlier result with an empty string, even though text was typed.
TEST_P(GoodInputBoxCancel, GivesTrueAndAnEmptyResult) {
    bool hiddenOnly = false;
    BoxDriver driver([&](frmGoodInputBox* box) {
        QTest::keyClicks(box->Text1, "typed");
        GetParam().action(box);
        hiddenOnly = !box->isVisible();
    });
    QString result = "before";
    EXPECT_TRUE(modGoodInputBox::GoodInputBox("Name", "Title", "default", 0, result));
    EXPECT_TRUE(hiddenOnly);
    EXPECT_EQ(result, "");
}

// The last case sends Return to the Cancel button through ButtonKeys and expects it to count as a
// cancel, not as OK.
INSTANTIATE_TEST_SUITE_P(
    Cases, GoodInputBoxCancel,
    testing::Values(
        CancelCase{"Escape", [](frmGoodInputBox* b) { QTest::keyClick(b->Text1, Qt::Key_Escape); }},
        CancelCase{"CancelButton", [](frmGoodInputBox* b) { b->cmdCancel->click(); }},
        CancelCase{"CloseBox", [](frmGoodInputBox* b) { b->close(); }},
        CancelCase{
            "EnterOnTheFocusedCancel",
            [](frmGoodInputBox* b) { ButtonKeys::ClickedByKey(*b->cmdCancel, Qt::Key_Return); }}),
    [](const testing::TestParamInfo<CancelCase>& info) { return info.param.name; });

// The eighth argument, false, asks for a modeless box. The zero-delay timer can fire only if
// GoodInputBox keeps processing events while it waits for the answer.
TEST(GoodInputBox, AModelessBoxWaitsWhileTheProgramRuns) {
    bool timerRan = false;
    QTimer::singleShot(0, [&] { timerRan = true; });
    BoxDriver driver([&](frmGoodInputBox* box) {
        EXPECT_FALSE(box->isModal());
        QTest::keyClicks(box->Text1, "42");
        box->cmdOk->click();
    });
    QString result;
    EXPECT_FALSE(modGoodInputBox::GoodInputBox("Cart", "Title", "", 0, result, nullptr, "", false));
    EXPECT_TRUE(timerRan);
    EXPECT_EQ(result, "42");
}

// The "*" password character switches Text1 to Password echo mode. The box takes the owner's icon,
// compared by cacheKey, and the owner is visible once the call returns.
TEST(GoodInputBox, APasswordCharacterMasksTheEntryAndTheOwnerLendsItsIcon) {
    QWidget owner;
    QPixmap picture(16, 16);
    picture.fill(Qt::red);
    owner.setWindowIcon(QIcon(picture));
    QLineEdit::EchoMode mode = QLineEdit::Normal;
    bool ownerIcon = false;
    BoxDriver driver([&](frmGoodInputBox* box) {
        mode = box->Text1->echoMode();
        ownerIcon = box->windowIcon().cacheKey() == owner.windowIcon().cacheKey();
        QTest::keyClicks(box->Text1, "secret");
        box->cmdOk->click();
    });
    QString result;
    EXPECT_FALSE(modGoodInputBox::GoodInputBox("Password", "Title", "", 0, result, &owner, "*"));
    EXPECT_EQ(mode, QLineEdit::Password);
    EXPECT_TRUE(ownerIcon);
    EXPECT_EQ(result, "secret");
    EXPECT_TRUE(owner.isVisible()); // shown again afterwards
}

// In multi-list mode the list takes the text field's place and OK sits below it. The checked rows
// come back as 1-based numbers joined by commas, so rows 0 and 2 give "1,3".
TEST(frmGoodInputBox, TheListVariantsAnswerWithTheirChoice) {
    frmGoodInputBox box;
    box.ReturnMultiList = true;
    for (const char* item : {"one", "two", "three"}) {
        auto* entry = new QListWidgetItem(item, box.listMulti);
        entry->setFlags(entry->flags() | Qt::ItemIsUserCheckable);
        entry->setCheckState(Qt::Unchecked);
    }
    box.listMulti->item(0)->setCheckState(Qt::Checked);
    box.listMulti->item(2)->setCheckState(Qt::Checked);
    box.show();
    EXPECT_TRUE(box.listMulti->isVisible());
    EXPECT_FALSE(box.Text1->isVisible());
    EXPECT_GT(box.cmdOk->y(), box.listMulti->geometry().bottom());
    box.cmdOK_Click();
    EXPECT_FALSE(box.Cancelled());
    EXPECT_EQ(box.Result(), "1,3");
}

// Single-choice mode refuses OK with a message while nothing is selected, and the box stays open
// with Cancelled true. After row 1 is chosen the result is "2", again 1-based.
TEST(frmGoodInputBox, ASingleChoiceListNeedsAChoiceBeforeOK) {
    frmGoodInputBox box;
    box.ReturnMultiListNonSel = true;
    box.listMultiNonSel->addItems({"a", "b"});
    box.show();
    box.cmdOK_Click();
    ASSERT_EQ(TestEnvironment::shownMessages().size(), 1);
    EXPECT_EQ(TestEnvironment::shownMessages().first().text,
              "You must select an item before clicking 'OK'");
    EXPECT_TRUE(box.isVisible());
    EXPECT_TRUE(box.Cancelled());
    box.close(); // still counts as cancelled
    EXPECT_TRUE(box.Cancelled());
    box.show();
    box.listMultiNonSel->setCurrentRow(1);
    box.cmdOK_Click();
    EXPECT_FALSE(box.Cancelled());
    EXPECT_EQ(box.Result(), "2");
}

} // namespace
