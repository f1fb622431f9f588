#include "AudioTestFiles.h"
#include "HeldCatalogueListing.h"
#include "HoldProbe.h"
#include "SanitizerBuild.h"
#include "WarmHeap.h"
#include "cCartListModel.h"
#include "cCartStore.h"
#include "uAudioBrowser.h"
#include "uHDItem.h"

#include <QComboBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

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
    QModelIndex row(const QString& reference) {
        return browser.Model()->index(browser.Model()->RowOf(reference), 0);
    }
    QStringList titles() {
        QStringList shown;
        for (int r = 0; r < browser.Model()->rowCount(); ++r)
            shown.append(browser.Model()->index(r, cCartListModel::ColumnTitle).data().toString());
        return shown;
    }
    // Another program's catalogue of the same store.
    void otherProgram(const std::function<void(cCartStore&)>& change) {
        cCartStore other(carts.Store().AudioFolder());
        change(other);
    }
    CartRecord record(const QString& reference, const QString& title) {
        CartRecord cart;
        cart.Reference = reference;
        cart.File = carts.Folder() + QStringLiteral("/1001.wav");
        cart.Title = title;
        return cart;
    }

    TemporaryCartStore carts;
    uAudioBrowser browser;
};

TEST_F(AudioBrowserControlTest, ListsTheStoreByNumberAndReadsTheLengthsOfTheRowsDrawn) {
    EXPECT_EQ(browser.ShownReferences(), QStringList({"0042", "1001", "1002", "1010", "2001"}));
    EXPECT_EQ(browser.LengthText("1002"), "") << "nothing is read before a row is drawn";
    QSignalSpy read(&browser, &uAudioBrowser::LengthsRead);
    ASSERT_TRUE(read.wait(5000));
    EXPECT_FALSE(browser.Busy());
    EXPECT_EQ(browser.LengthText("1002"), "0:03");
    EXPECT_EQ(browser.LengthText("0042"), "--:--");
    EXPECT_EQ(browser.Model()->index(browser.Model()->RowOf("1002"), 2).data().toString(), "0:03");
}

TEST_F(AudioBrowserControlTest, StopEndsTheReadingAndFinishEmptiesTheList) {
    browser.Model()->index(0, cCartListModel::ColumnLength).data(); // drawn: asked for
    ASSERT_TRUE(browser.Busy());
    browser.Stop();
    EXPECT_FALSE(browser.Busy());
    EXPECT_EQ(browser.LengthText("0042"), "");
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

TEST_F(AudioBrowserControlTest, ASearchKeepsTheSelectedCartWhereItStillFindsIt) {
    browser.SetSelectedReference("2001");
    browser.SetSearchText("Bed");
    EXPECT_EQ(browser.SelectedReference(), "2001") << "not the first found";
    browser.SetSearchText("");
    EXPECT_EQ(browser.SelectedReference(), "2001");
    EXPECT_EQ(browser.SelectedRow(), 4);
}

TEST_F(AudioBrowserControlTest, AReferenceSelectsItsRowAndClearsASearchThatHidesIt) {
    browser.SetSearchText("News");
    browser.SetSelectedReference("2001");
    EXPECT_EQ(browser.SearchBox()->text(), "");
    EXPECT_EQ(browser.SelectedReference(), "2001");
    ASSERT_TRUE(browser.ItemDisplay()->Item());
    EXPECT_EQ(browser.ItemDisplay()->Item()->Reference(), "2001");
    // A cart the store does not hold selects nothing and stays the reference.
    browser.SetSelectedReference("5555");
    EXPECT_TRUE(browser.List()->selectionModel()->selectedRows().isEmpty());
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
    QTableView* list = browser.List();
    QCoreApplication::processEvents(); // the list lays its rows out again
    const QRect rect = list->visualRect(row("1002"));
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
    EXPECT_EQ(press(Qt::Key_Up), "1001");
    EXPECT_EQ(press(Qt::Key_Up), "1001") << "the first found stays";
    EXPECT_EQ(browser.SearchBox()->text(), "10");
    browser.SetSearchText("nothing like it");
    EXPECT_EQ(press(Qt::Key_Down), "1001") << "nothing to move to: the last reference stays";
}

TEST_F(AudioBrowserControlTest, PreviewAndPadButtonsRequestForTheSelection) {
    QSignalSpy preview(&browser, &uAudioBrowser::PlayItemRequest);
    QSignalSpy toPad(&browser, &uAudioBrowser::ItemsToPad);
    browser.SetSelectedReference("2001");
    browser.List()->selectionModel()->select(row("1001"), QItemSelectionModel::Select |
                                                              QItemSelectionModel::Rows);
    button("cmdPreview")->click();
    ASSERT_EQ(preview.size(), 1);
    EXPECT_EQ(preview[0][0].toString(), "2001");
    button("cmdToPad")->click();
    ASSERT_EQ(toPad.size(), 1);
    const auto items = toPad[0][0].value<ItemListPtr>();
    ASSERT_TRUE(items);
    ASSERT_EQ(items->Count(), 2);
    EXPECT_EQ(items->Item(1)->Reference(), "1001") << "in the list's order";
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

// Each change comes in as its own rows: the list is never listed anew, and the selected cart
// stays selected.
TEST_F(AudioBrowserControlTest, ActivationTakesInAnotherProgramsChangesRowByRow) {
    browser.SetSelectedReference("1002");
    QSignalSpy reset(browser.Model(), &QAbstractItemModel::modelReset);
    QSignalSpy inserted(browser.Model(), &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(browser.Model(), &QAbstractItemModel::rowsRemoved);
    otherProgram([&](cCartStore& other) {
        ASSERT_TRUE(other.AddCart(record("1003", "New Sweeper")));
        ASSERT_TRUE(other.DeleteCart("1010"));
        ASSERT_TRUE(other.AddCart(record("0042", "Older Promo")));
    });
    browser.Activate();
    EXPECT_EQ(browser.ShownReferences(), QStringList({"0042", "1001", "1002", "1003", "2001"}));
    EXPECT_EQ(titles(), QStringList({"Older Promo", "Morning Jingle", "News Bed", "New Sweeper",
                                     "Weather Bed"}));
    EXPECT_EQ(browser.SelectedReference(), "1002");
    EXPECT_EQ(browser.SelectedRow(), 2);
    EXPECT_EQ(reset.size(), 0);
    EXPECT_EQ(inserted.size(), 1);
    EXPECT_EQ(removed.size(), 1);
}

// Under a search a changed cart comes and goes as the search finds it.
TEST_F(AudioBrowserControlTest, UnderASearchAChangedCartShowsWhereTheSearchFindsIt) {
    browser.SetSearchText("Bed");
    ASSERT_EQ(browser.ShownReferences(), QStringList({"1002", "2001"}));
    otherProgram([&](cCartStore& other) {
        ASSERT_TRUE(other.AddCart(record("1001", "Morning Bed")));
        ASSERT_TRUE(other.AddCart(record("1002", "News Sting")));
        ASSERT_TRUE(other.AddCart(record("3000", "Evening Bed")));
        ASSERT_TRUE(other.AddCart(record("3001", "Evening Sting")));
    });
    browser.Activate();
    EXPECT_EQ(browser.ShownReferences(), QStringList({"1001", "2001", "3000"}));
}

// This program's own change shows at once, without the window being activated.
TEST_F(AudioBrowserControlTest, TheStoresOwnChangeShowsOnTheNextTurnOfTheEventLoop) {
    ASSERT_TRUE(carts.Store().DeleteCart("1001"));
    ASSERT_TRUE(carts.Store().AddCart(record("1005", "Own Cart")));
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return browser.ShownReferences() == QStringList({"0042", "1002", "1005", "1010", "2001"});
    }));
}

TEST_F(AudioBrowserControlTest, AChangedCartsLengthIsReadAgain) {
    browser.Model()->index(browser.Model()->RowOf("1002"), 2).data();
    QSignalSpy read(&browser, &uAudioBrowser::LengthsRead);
    ASSERT_TRUE(read.wait(5000));
    ASSERT_EQ(browser.LengthText("1002"), "0:03");
    CartRecord longer = record("1002", "News Bed");
    longer.File = AudioTestFiles::WriteWav(carts.Folder() + "/1002-longer.wav", 4.0);
    ASSERT_TRUE(carts.Store().AddCart(longer));
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return browser.Model()->index(browser.Model()->RowOf("1002"), 2).data() == "0:04";
    }));
}

// A store whose first read is still going lists nothing yet instead of waiting for it, and
// every cart the search finds once the read is in: a search typed meanwhile counts.
TEST_F(AudioBrowserControlTest, AListingReadLateFillsTheListAsTheSearchTypedMeanwhileFinds) {
    HeldCatalogueListing held;
    cCartStore late(carts.Store().AudioFolder());
    late.ReadAhead();
    held.WaitUntilHeld();

    uAudioBrowser lateBrowser;
    lateBrowser.SetItemStore(&late);
    lateBrowser.resize(500, 400);
    lateBrowser.show();
    lateBrowser.Start();
    EXPECT_FALSE(late.ListingReady());
    EXPECT_EQ(lateBrowser.Model()->rowCount(), 0);
    QTest::keyClicks(lateBrowser.SearchBox(), "bed");
    EXPECT_EQ(lateBrowser.Model()->rowCount(), 0);

    held.Go();
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return lateBrowser.ShownReferences() == QStringList({"1002", "2001"});
    }));
    EXPECT_TRUE(late.ListingReady());
    lateBrowser.SetSearchText(QString());
    EXPECT_EQ(lateBrowser.ShownReferences(), QStringList({"0042", "1001", "1002", "1010", "2001"}));
}

// A station's catalogue of 100,000 carts is listed, searched and kept up to date without the
// main thread held for 50 ms at a time.
TEST(AudioBrowserLargeStore, ListsSearchesAndFollowsAHundredThousandCartsWithoutHoldingTheThread) {
    WarmHeap::KeepFreedMemory(); // as the program does first thing
    TemporaryCartStore carts;
    ASSERT_TRUE(carts.AddCatalogueRecords(1, 100000));
    ASSERT_GT(carts.Store().ListingVersion(), 0u); // the catalogue's first read is the store's
    uAudioBrowser browser;
    browser.SetItemStore(&carts.Store());
    browser.resize(500, 400);
    browser.show();
    HoldProbe probe;
    const auto always = [] { return true; };
    ASSERT_TRUE(probe.Run([&] { browser.Start(); }, always));
    EXPECT_EQ(browser.Model()->rowCount(), 100000);

    for (const char* key : {"9", "9", "9", "9", "9"})
        ASSERT_TRUE(probe.Run([&] { QTest::keyClicks(browser.SearchBox(), key); }, always));
    EXPECT_EQ(browser.ShownReferences(), QStringList({"99999"}));
    EXPECT_EQ(browser.SelectedReference(), "99999");
    ASSERT_TRUE(probe.Run([&] { browser.SetSearchText("cart"); }, always));
    EXPECT_EQ(browser.Model()->rowCount(), 100000);
    EXPECT_EQ(browser.SelectedReference(), "99999") << "kept: the search still finds it";
    ASSERT_TRUE(probe.Run([&] { QTest::keyClick(browser.SearchBox(), Qt::Key_Down); },
                          [&] { return !browser.Busy(); }));
    EXPECT_EQ(browser.SelectedReference(), "100000");

    ASSERT_TRUE(carts.AddCatalogueRecords(100001, 1));
    ASSERT_TRUE(probe.Run([&] { browser.Activate(); }, [&] { return !browser.Busy(); }));
    EXPECT_EQ(browser.Model()->rowCount(), 100001);
    ASSERT_TRUE(carts.Store().DeleteCart("50000"));
    ASSERT_TRUE(probe.Run([] {}, [&] { return browser.Model()->rowCount() == 100000; }));
    EXPECT_EQ(browser.Model()->RowOf("50000"), -1);
    EXPECT_EQ(browser.SelectedReference(), "100000");

    if (SanitizerBuild::kActive)
        GTEST_SKIP() << SanitizerBuild::kFigures;
    RecordProperty("longest_hold_ms", QString::number(probe.LongestMs()).toStdString());
    EXPECT_LT(probe.LongestMs(), 50.0);
}

// As the program starts: the browser opens while the first read goes on, and takes in its
// 100,000 carts when it ends.
TEST(AudioBrowserLargeStore, AHundredThousandCartsReadLateAreTakenInWithoutHoldingTheThread) {
    WarmHeap::KeepFreedMemory();
    TemporaryCartStore carts;
    ASSERT_TRUE(carts.AddCatalogueRecords(1, 100000));
    HeldCatalogueListing held;
    cCartStore late(carts.Store().AudioFolder());
    late.ReadAhead();
    held.WaitUntilHeld();
    uAudioBrowser browser;
    browser.SetItemStore(&late);
    browser.resize(500, 400);
    browser.show();
    HoldProbe probe;
    ASSERT_TRUE(probe.Run(
        [&] {
            browser.Start();
            held.Go();
        },
        [&] { return browser.Model()->rowCount() == 100000; }));
    EXPECT_EQ(browser.Model()->Reference(0), "1");

    if (SanitizerBuild::kActive)
        GTEST_SKIP() << SanitizerBuild::kFigures;
    RecordProperty("longest_hold_ms", QString::number(probe.LongestMs()).toStdString());
    EXPECT_LT(probe.LongestMs(), 50.0);
}

} // namespace
