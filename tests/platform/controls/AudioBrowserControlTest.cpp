#include "AudioTestFiles.h"
#include "uAudioBrowser.h"
#include "uHDItem.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// The browser over a store of five carts, one of them without its audio file.
class AudioBrowserControlTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(carts.AddCart("1001", 2.0, "Morning Jingle"));
        ASSERT_TRUE(carts.AddCart("1002", 3.0, "News Bed"));
        ASSERT_TRUE(carts.AddCart("1010", 1.0, "Traffic Sting"));
        ASSERT_TRUE(carts.AddCart("2001", 1.5, "Weather Bed"));
        ASSERT_TRUE(carts.AddMissingCart("0042", "Old Promo"));
        browser.SetItemStore(&carts.Store());
        browser.SetPreviewEnabled(true);
        browser.SetPadEnabled(true);
        browser.resize(500, 400);
        browser.show();
        browser.Start();
    }
    QPushButton* button(const char* name) {
        return browser.findChild<QPushButton*>(QLatin1String(name));
    }
    QTreeWidgetItem* row(const QString& reference) {
        const auto found = browser.List()->findItems(reference, Qt::MatchExactly, 0);
        return found.isEmpty() ? nullptr : found.first();
    }

    TemporaryCartStore carts;
    uAudioBrowser browser;
};

TEST_F(AudioBrowserControlTest, ListsTheStoreByNumberAndReadsTheLengthsOnLaterTurns) {
    EXPECT_EQ(browser.ShownReferences(), QStringList({"0042", "1001", "1002", "1010", "2001"}));
    EXPECT_TRUE(browser.Busy());
    EXPECT_EQ(browser.LengthText("1002"), "");
    QSignalSpy read(&browser, &uAudioBrowser::LengthsRead);
    ASSERT_TRUE(read.wait(5000));
    EXPECT_FALSE(browser.Busy());
    EXPECT_EQ(browser.LengthText("1002"), "0:03");
    EXPECT_EQ(browser.LengthText("0042"), "--:--");
}

TEST_F(AudioBrowserControlTest, StopEndsTheReadingAndFinishEmptiesTheList) {
    ASSERT_TRUE(browser.Busy());
    browser.Stop();
    EXPECT_FALSE(browser.Busy());
    EXPECT_EQ(browser.LengthText("2001"), "");
    browser.Finish();
    EXPECT_TRUE(browser.ShownReferences().isEmpty());
}

struct SearchCase {
    const char* text;
    QStringList shown;
    const char* selected;
};

class AudioBrowserSearchTest : public AudioBrowserControlTest,
                               public testing::WithParamInterface<SearchCase> {};

TEST_P(AudioBrowserSearchTest, FindsByNumberOrTitleAndSelectsTheFirstFound) {
    browser.SetSearchText(QString::fromUtf8(GetParam().text));
    EXPECT_EQ(browser.ShownReferences(), GetParam().shown);
    EXPECT_EQ(browser.SelectedReference(), QString::fromUtf8(GetParam().selected));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, AudioBrowserSearchTest,
    testing::Values(SearchCase{"10", {"1001", "1002", "1010"}, "1001"},
                    SearchCase{"jingle", {"1001"}, "1001"},
                    SearchCase{"BED", {"1002", "2001"}, "1002"},
                    SearchCase{" 2001 ", {"2001"}, "2001"}, SearchCase{"0042", {"0042"}, "0042"},
                    SearchCase{"", {"0042", "1001", "1002", "1010", "2001"}, ""},
                    SearchCase{"nothing like it", {}, ""}));

TEST_F(AudioBrowserControlTest, AReferenceSelectsItsRowAndClearsASearchThatHidesIt) {
    browser.SetSearchText("News");
    browser.SetSelectedReference("2001");
    EXPECT_EQ(browser.SearchBox()->text(), "");
    EXPECT_EQ(browser.SelectedReference(), "2001");
    ASSERT_TRUE(browser.ItemDisplay()->Item());
    EXPECT_EQ(browser.ItemDisplay()->Item()->Reference(), "2001");
    // A cart the store does not hold selects nothing and stays the reference.
    browser.SetSelectedReference("5555");
    EXPECT_TRUE(browser.List()->selectedItems().isEmpty());
    EXPECT_EQ(browser.SelectedReference(), "5555");
    EXPECT_FALSE(browser.ItemDisplay()->Item());
}

TEST_F(AudioBrowserControlTest, EnterOrADoubleClickChoosesTheSelectedCart) {
    QSignalSpy chosen(&browser, &uAudioBrowser::ItemChosen);
    QTest::keyClicks(browser.SearchBox(), "traffic");
    QTest::keyClick(browser.SearchBox(), Qt::Key_Return);
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen[0][0].toString(), "1010");

    browser.SetSearchText("");
    QTreeWidget* list = browser.List();
    QCoreApplication::processEvents(); // the list lays its rows out again
    const QRect rect = list->visualItemRect(row("1002"));
    ASSERT_TRUE(rect.isValid());
    // The press before the double-click, as a real double-click brings.
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    ASSERT_EQ(chosen.size(), 2);
    EXPECT_EQ(chosen[1][0].toString(), "1002");

    list->setFocus();
    browser.SetSelectedReference("2001");
    QTest::keyClick(list, Qt::Key_Enter);
    ASSERT_EQ(chosen.size(), 3);
    EXPECT_EQ(chosen[2][0].toString(), "2001");

    // Nothing found: Enter chooses nothing.
    browser.SetSearchText("nothing like it");
    QTest::keyClick(browser.SearchBox(), Qt::Key_Return);
    EXPECT_EQ(chosen.size(), 3);
}

TEST_F(AudioBrowserControlTest, UpAndDownInTheSearchBoxMoveThroughTheCartsFound) {
    browser.SetSearchText("10");
    const auto press = [&](Qt::Key key) {
        QTest::keyClick(browser.SearchBox(), key);
        return browser.SelectedReference();
    };
    EXPECT_EQ(press(Qt::Key_Down), "1002");
    EXPECT_EQ(press(Qt::Key_Down), "1010");
    EXPECT_EQ(press(Qt::Key_Down), "1010") << "the last found stays";
    EXPECT_EQ(press(Qt::Key_Up), "1002");
    EXPECT_EQ(browser.SearchBox()->text(), "10");
}

TEST_F(AudioBrowserControlTest, PreviewAndPadButtonsRequestForTheSelection) {
    QSignalSpy preview(&browser, &uAudioBrowser::PlayItemRequest);
    QSignalSpy toPad(&browser, &uAudioBrowser::ItemsToPad);
    browser.SetSelectedReference("2001");
    row("1001")->setSelected(true);
    button("cmdPreview")->click();
    ASSERT_EQ(preview.size(), 1);
    EXPECT_EQ(preview[0][0].toString(), "2001");
    button("cmdToPad")->click();
    ASSERT_EQ(toPad.size(), 1);
    const auto items = toPad[0][0].value<ItemListPtr>();
    ASSERT_TRUE(items);
    ASSERT_EQ(items->Count(), 2);
    EXPECT_EQ(items->Item(1)->Reference(), "1001");
    EXPECT_EQ(items->Item(2)->Reference(), "2001");

    // Without the options their buttons are gone.
    browser.SetPreviewEnabled(false);
    browser.SetPadEnabled(false);
    EXPECT_FALSE(button("cmdPreview")->isVisible());
    EXPECT_FALSE(button("cmdToPad")->isVisible());
}

TEST_F(AudioBrowserControlTest, SizeModesComeFromTheBoxAndLeaveTheDisplayOutInModeThree) {
    QSignalSpy changed(&browser, &uAudioBrowser::SizeModeChanged);
    browser.SetSizeMode(1);
    EXPECT_TRUE(browser.ItemDisplay()->isVisible());
    emit browser.SizeModeBox()->activated(2);
    EXPECT_EQ(browser.SizeMode(), 3);
    EXPECT_FALSE(browser.ItemDisplay()->isVisible());
    browser.SetSizeMode(3);
    browser.SetSizeMode(4);
    ASSERT_EQ(changed.size(), 2) << "no signal for the same mode or a mode that is none";
    EXPECT_EQ(changed[0][0].toInt(), 1);
    EXPECT_EQ(changed[1][0].toInt(), 3);
}

TEST_F(AudioBrowserControlTest, ActivationListsACartAddedSinceAndKeepsTheSelection) {
    browser.SetSelectedReference("1002");
    ASSERT_TRUE(carts.AddCart("1003", 1.0, "New Sweeper"));
    browser.Activate();
    EXPECT_TRUE(browser.ShownReferences().contains("1003"));
    EXPECT_EQ(browser.SelectedReference(), "1002");
    EXPECT_TRUE(browser.Busy()) << "the new listing's lengths are read again";
}

} // namespace
