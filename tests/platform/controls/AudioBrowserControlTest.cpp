#include "AudioTestFiles.h"
#include "CatalogueReads.h"
#include "EventLoopWait.h"
#include "HandedToPad.h"
#include "HeldCatalogueListing.h"
#include "HoldProbe.h"
#include "IniFile.h"
#include "TestEnvironment.h"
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
#include <QStyle>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// As a window shows the browser, with its preview and pad buttons.
void open(uAudioBrowser& browser, cCartStore& store) {
    browser.SetItemStore(&store);
    browser.SetPreviewEnabled(true);
    browser.SetPadEnabled(true);
    browser.resize(500, 400);
    browser.show();
    browser.Start();
}

// The browser over a store of five carts, one of them without its audio file.
class AudioBrowserControlTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(carts.AddCart("1001", 2.0, "Morning Jingle"));
        ASSERT_TRUE(carts.AddCart("1002", 3.0, "News Bed"));
        ASSERT_TRUE(carts.AddCart("1010", 1.0, "Traffic Sting"));
        ASSERT_TRUE(carts.AddCart("2001", 1.5, "Weather Bed"));
        ASSERT_TRUE(carts.AddMissingCart("0042", "Old Promo"));
        open(browser, carts.Store());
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

// With Ctrl or Shift held, Up and Down still move the one row chosen: no cart passed on the way
// is added to the choice, so that To Pad takes only the cart the operator stands on.
class AudioBrowserMoveWithKeysHeld : public AudioBrowserControlTest,
                                     public testing::WithParamInterface<Qt::KeyboardModifier> {};

TEST_P(AudioBrowserMoveWithKeysHeld, MovesTheCurrentRowOnly) {
    browser.SetSearchText("10");
    QSignalSpy toPad(&browser, &uAudioBrowser::ItemsToPad);
    QTest::keyClick(browser.SearchBox(), Qt::Key_Down, GetParam());
    QTest::keyClick(browser.SearchBox(), Qt::Key_Down, GetParam());
    EXPECT_EQ(browser.SelectedReference(), "1010");
    EXPECT_EQ(browser.ChosenReferences(), QStringList{"1010"});
    QTest::keyClick(browser.SearchBox(), Qt::Key_Up, GetParam());
    EXPECT_EQ(browser.ChosenReferences(), QStringList{"1002"});
    button("cmdToPad")->click();
    ASSERT_TRUE(HandedToPad::WaitForTheLast(browser));
    EXPECT_EQ(HandedToPad::Carts(toPad), QStringList{"1002"});
}

INSTANTIATE_TEST_SUITE_P(Keys, AudioBrowserMoveWithKeysHeld,
                         testing::Values(Qt::NoModifier, Qt::ControlModifier, Qt::ShiftModifier),
                         [](const testing::TestParamInfo<Qt::KeyboardModifier>& info) {
                             switch (info.param) {
                             case Qt::ControlModifier:
                                 return std::string("Ctrl");
                             case Qt::ShiftModifier:
                                 return std::string("Shift");
                             default:
                                 return std::string("None");
                             }
                         });

// A cart of ten digits shows whole in the Cart column, never cut to "123456...".
TEST(AudioBrowserCartColumn, ShowsACartOfTenDigitsWhole) {
    TemporaryCartStore carts;
    {
        IniFile catalogue(carts.Store().CataloguePath());
        ASSERT_TRUE(catalogue.load());
        ASSERT_TRUE(catalogue.writeString("Store", "HighestCart", "9999999999"));
        ASSERT_TRUE(catalogue.save());
    }
    ASSERT_TRUE(carts.AddCart("1234567890", 1.0, "Longest"));
    ASSERT_TRUE(carts.AddCart("9999999999", 1.0, "Highest"));
    uAudioBrowser browser;
    open(browser, carts.Store());
    ASSERT_EQ(browser.ShownReferences().size(), 2);
    const QTableView& list = *browser.List();
    const int margin = list.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &list) + 1;
    const int room = list.columnWidth(cCartListModel::ColumnCart) - 2 * margin;
    for (const QString& cart : browser.ShownReferences()) {
        const QRect cell = list.visualRect(
            browser.Model()->index(browser.Model()->RowOf(cart), cCartListModel::ColumnCart));
        EXPECT_EQ(list.fontMetrics().elidedText(cart, Qt::ElideRight, room), cart);
        EXPECT_GE(cell.width(), list.fontMetrics().horizontalAdvance(cart) + 2 * margin);
    }
}

// On screen the browser takes in another program's changes by itself, a cart added, one deleted
// and one given a new title alike, within about a second; while nothing changes its looks read
// nothing and change nothing; hidden, it does not look.
TEST_F(AudioBrowserControlTest, OnScreenItTakesInAnotherProgramsChangesByItself) {
    ASSERT_TRUE(browser.FollowTimer().isActive());
    EXPECT_LE(browser.FollowTimer().interval(), 1000);
    QSignalSpy followed(browser.Model(), &cCartListModel::Followed);
    otherProgram([&](cCartStore& other) {
        ASSERT_TRUE(other.DeleteCart("1002"));
        ASSERT_TRUE(other.AddCart(record("3001", "Evening Jingle")));
        ASSERT_TRUE(other.AddCart(record("1010", "Traffic Sting Two")));
    });
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return browser.ShownReferences() ==
                       QStringList({"0042", "1001", "1010", "2001", "3001"}) &&
                   titles().contains("Traffic Sting Two");
        },
        5000))
        << browser.ShownReferences().join(' ').toStdString();
    ASSERT_FALSE(followed.isEmpty()) << "taken in by the browser's own look";

    followed.clear();
    const CatalogueReads reads;
    QSignalSpy resets(browser.Model(), &QAbstractItemModel::modelReset);
    QSignalSpy looks(&browser.FollowTimer(), &QTimer::timeout);
    for (int look = 0; look < 3; ++look)
        ASSERT_TRUE(looks.wait(5000));
    EXPECT_EQ(reads.Count(), 0);
    EXPECT_TRUE(followed.isEmpty());
    EXPECT_TRUE(resets.isEmpty());

    browser.hide();
    EXPECT_FALSE(browser.FollowTimer().isActive());
    browser.show();
    EXPECT_TRUE(browser.FollowTimer().isActive());
}

// The cart selected that another program deletes goes from the list by itself, and the next
// Choose says so rather than choosing nothing in silence or another cart.
TEST_F(AudioBrowserControlTest, AChoiceAnotherProgramDeletesIsSaidOnceTheListHasLetItGo) {
    QSignalSpy chosen(&browser, &uAudioBrowser::ItemChosen);
    browser.List()->setFocus();
    browser.List()->setCurrentIndex(row("1002"));
    ASSERT_EQ(browser.ChosenReferences(), QStringList{"1002"});
    otherProgram([&](cCartStore& other) { ASSERT_TRUE(other.DeleteCart("1002")); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return browser.Model()->RowOf("1002") < 0; }, 5000));
    const qsizetype shown = TestEnvironment::shownMessages().size();
    button("cmdChoose")->click();
    EXPECT_TRUE(chosen.isEmpty());
    ASSERT_EQ(TestEnvironment::shownMessages().size(), shown + 1);
    EXPECT_EQ(TestEnvironment::shownMessages().last().text,
              "Cart 1002 is no longer in the store: it has been deleted since it was selected.");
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
    ASSERT_TRUE(HandedToPad::WaitForTheLast(browser));
    EXPECT_EQ(HandedToPad::Carts(toPad), QStringList({"1001", "2001"})) << "in the list's order";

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

// A row is found from any row before it, and a row past the list or a cart it does not show
// give where the cart would stand: numbers by value, "042" before "42".
TEST_F(AudioBrowserControlTest, ARowIsFoundByItsCartFromAnyRowBeforeIt) {
    ASSERT_TRUE(carts.AddMissingCart("042", "Short Promo"));
    ASSERT_TRUE(carts.AddMissingCart("42", "Shorter Promo"));
    browser.Activate();
    ASSERT_EQ(browser.ShownReferences(),
              QStringList({"0042", "042", "42", "1001", "1002", "1010", "2001"}));
    const cCartListModel& model = *browser.Model();
    const struct {
        const char* cart;
        int from;
        int row;
    } cases[] = {{"0042", 0, 0}, {"42", 0, 2},   {"042", 1, 1},   {"2001", 0, 6}, {"2001", 5, 6},
                 {"2001", 6, 6}, {"1005", 0, 5}, {"1005", 3, 5},  {"9999", 0, 7}, {"9999", 7, 7},
                 {"1", 0, 0},    {"1001", 9, 7}, {"1001", -3, 3}, {"x", 0, 7}};
    for (const auto& c : cases)
        EXPECT_EQ(model.RowFrom(c.cart, c.from), c.row) << c.cart << " from " << c.from;
    EXPECT_EQ(model.RowOf("1005"), -1);
    EXPECT_EQ(model.RowOf("042"), 1);
}

// The carts selected while another program changes the store: carts come, go or stop being
// found before them, a few or many at a time, as each action runs, with the change taken in by
// the action itself, by a look at the store in the same turn of the event loop, or by the
// store's signal before it. Every action acts on the carts selected, by their numbers.
enum class OtherChange { Add, Delete, Retitle };

struct OtherChangeCase {
    OtherChange what;
    int count;
};

void PrintTo(const OtherChangeCase& c, std::ostream* out) {
    *out << (c.what == OtherChange::Add      ? "add "
             : c.what == OtherChange::Delete ? "delete "
                                             : "retitle ")
         << c.count;
}

class AudioBrowserOtherChangesTest : public testing::TestWithParam<OtherChangeCase> {
protected:
    static constexpr int kChanges = 8;
    enum class Reach { ByTheAction, SameTurn, Signalled };

    void SetUp() override {
        // Carts before the ones selected, for each change to delete or retitle.
        if (GetParam().what != OtherChange::Add) {
            ASSERT_TRUE(carts.AddCatalogueRecords(1, kChanges * GetParam().count));
        }
        for (int pick = 50001; pick <= 50006; ++pick)
            ASSERT_TRUE(carts.AddMissingCart(QString::number(pick),
                                             QStringLiteral("Pick cart %1").arg(pick)));
        open(browser, carts.Store());
        // The retitled carts are no longer found by the search.
        if (GetParam().what == OtherChange::Retitle)
            browser.SetSearchText("cart");
    }
    QPoint centreOf(const QString& cart) {
        QCoreApplication::processEvents(); // the list lays its rows out again
        const QModelIndex index = browser.Model()->index(browser.Model()->RowOf(cart), 0);
        browser.List()->scrollTo(index);
        return browser.List()->visualRect(index).center();
    }
    void click(const QString& cart, Qt::KeyboardModifiers modifiers) {
        QTest::mouseClick(browser.List()->viewport(), Qt::LeftButton, modifiers, centreOf(cart));
    }
    // Another program writes the catalogue file directly: each time the next carts before those
    // selected.
    void rewrite(const std::function<void(IniFile&, int first, int last)>& change) {
        const int first = changes++ * GetParam().count + 1;
        IniFile catalogue(carts.Store().CataloguePath());
        ASSERT_TRUE(catalogue.load());
        change(catalogue, first, first + GetParam().count - 1);
        ASSERT_TRUE(catalogue.save());
    }
    void otherProgram(Reach reach) {
        if (GetParam().what == OtherChange::Add) {
            ASSERT_TRUE(
                carts.AddCatalogueRecords(changes++ * GetParam().count + 1, GetParam().count));
        } else {
            rewrite([&](IniFile& catalogue, int first, int last) {
                for (int cart = first; cart <= last; ++cart) {
                    if (GetParam().what == OtherChange::Delete)
                        catalogue.deleteSection(QString::number(cart));
                    else
                        catalogue.writeString(QString::number(cart), "Title", "Other");
                }
            });
        }
        if (reach == Reach::ByTheAction)
            return;
        const QStringList shown = browser.ShownReferences();
        carts.Store().GetItem("50001"); // reads the catalogue again
        EXPECT_EQ(browser.ShownReferences(), shown) << "each row still names the cart it drew";
        if (reach == Reach::Signalled)
            QCoreApplication::processEvents();
    }
    // 50002, 50006 and 50004, the last the current one, as the operator clicks them.
    void selectPicks() {
        browser.SetSelectedReference("50002");
        click("50006", Qt::ControlModifier);
        click("50004", Qt::ControlModifier);
    }
    // A double-click on the cart's row, what is given happening between its two clicks.
    void doubleClick(const QString& cart, const std::function<void()>& between) {
        const QPoint centre = centreOf(cart);
        QTest::mousePress(browser.List()->viewport(), Qt::LeftButton, {}, centre);
        between();
        QTest::mouseDClick(browser.List()->viewport(), Qt::LeftButton, {}, centre);
    }
    QPushButton* button(const char* name) {
        return browser.findChild<QPushButton*>(QLatin1String(name));
    }
    QString pressed(Qt::Key key) {
        QTest::keyClick(browser.SearchBox(), key);
        return browser.SelectedReference();
    }
    // The carts whose rows the list shows selected.
    QStringList shownSelection() const {
        QStringList shown;
        for (const QModelIndex& row : browser.List()->selectionModel()->selectedRows())
            shown.append(browser.Model()->Reference(row.row()));
        shown.sort();
        return shown;
    }

    TemporaryCartStore carts;
    uAudioBrowser browser;
    QSignalSpy chosen{&browser, &uAudioBrowser::ItemChosen};
    QSignalSpy preview{&browser, &uAudioBrowser::PlayItemRequest};
    QSignalSpy toPad{&browser, &uAudioBrowser::ItemsToPad};
    int changes = 0;
};

TEST_P(AudioBrowserOtherChangesTest, EveryActionActsOnTheCartsSelected) {
    selectPicks();
    ASSERT_EQ(browser.ChosenReferences(), QStringList({"50002", "50004", "50006"}));
    ASSERT_EQ(browser.SelectedReference(), "50004");

    otherProgram(Reach::SameTurn);
    QTest::keyClick(browser.SearchBox(), Qt::Key_Return);
    otherProgram(Reach::ByTheAction);
    button("cmdChoose")->click();
    otherProgram(Reach::Signalled);
    EXPECT_EQ(shownSelection(), QStringList({"50002", "50004", "50006"})) << "where they went";
    EXPECT_EQ(browser.List()->currentIndex().row(), browser.Model()->RowOf("50004"));
    button("cmdPreview")->click();
    otherProgram(Reach::SameTurn);
    button("cmdToPad")->click();
    ASSERT_TRUE(HandedToPad::WaitForTheLast(browser));
    ASSERT_EQ(chosen.size(), 2);
    EXPECT_EQ(chosen[0][0].toString(), "50004");
    EXPECT_EQ(chosen[1][0].toString(), "50004");
    ASSERT_EQ(preview.size(), 1);
    EXPECT_EQ(preview[0][0].toString(), "50004");
    EXPECT_EQ(HandedToPad::Carts(toPad), QStringList({"50002", "50004", "50006"}));
    EXPECT_EQ(browser.ChosenReferences(), QStringList({"50002", "50004", "50006"}));

    otherProgram(Reach::ByTheAction);
    EXPECT_EQ(pressed(Qt::Key_Down), "50005");
    otherProgram(Reach::SameTurn);
    EXPECT_EQ(pressed(Qt::Key_Up), "50004");
    EXPECT_EQ(browser.ChosenReferences(), QStringList({"50004"}));

    // The press selects the cart, the change comes in the same turn as the second click.
    doubleClick("50006", [&] { otherProgram(Reach::SameTurn); });
    ASSERT_EQ(chosen.size(), 3);
    EXPECT_EQ(chosen[2][0].toString(), "50006");
    EXPECT_TRUE(TestEnvironment::shownMessages().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Changes, AudioBrowserOtherChangesTest,
    testing::Values(
        OtherChangeCase{OtherChange::Add, 1}, OtherChangeCase{OtherChange::Add, 64},
        OtherChangeCase{OtherChange::Add, 65}, OtherChangeCase{OtherChange::Add, 1000},
        OtherChangeCase{OtherChange::Delete, 1}, OtherChangeCase{OtherChange::Delete, 64},
        OtherChangeCase{OtherChange::Delete, 65}, OtherChangeCase{OtherChange::Delete, 1000},
        OtherChangeCase{OtherChange::Retitle, 1}, OtherChangeCase{OtherChange::Retitle, 64},
        OtherChangeCase{OtherChange::Retitle, 65}, OtherChangeCase{OtherChange::Retitle, 1000}));

// A cart selected that another program deletes among others is said by each action that would
// act on it, and no other cart takes its place; Up and Down count from where it stood.
class AudioBrowserDeletedChoiceTest : public AudioBrowserOtherChangesTest {
protected:
    // The cart given, and others with it to make the next change's count.
    void deleteWithOthers(const QString& cart) {
        rewrite([&](IniFile& catalogue, int first, int last) {
            catalogue.deleteSection(cart);
            for (int other = first; other < last; ++other)
                catalogue.deleteSection(QString::number(other));
        });
    }
    QString lastMessage() const {
        const auto& shown = TestEnvironment::shownMessages();
        return shown.isEmpty() ? QString() : shown.last().text;
    }
};

TEST_P(AudioBrowserDeletedChoiceTest, ADeletedCartSelectedIsSaidAndNoOtherTakesItsPlace) {
    selectPicks();
    deleteWithOthers("50004");
    const auto said = [&](const char* cart) {
        return lastMessage().contains(QLatin1String(cart)) &&
               lastMessage().contains("no longer in the store");
    };

    QTest::keyClick(browser.SearchBox(), Qt::Key_Return);
    EXPECT_TRUE(said("50004"));
    button("cmdChoose")->click();
    button("cmdPreview")->click();
    EXPECT_EQ(TestEnvironment::shownMessages().size(), 3);
    EXPECT_TRUE(chosen.isEmpty());
    EXPECT_TRUE(preview.isEmpty());
    EXPECT_FALSE(browser.ItemDisplay()->Item()) << "the display shows no other cart";
    button("cmdToPad")->click();
    ASSERT_TRUE(HandedToPad::WaitForTheLast(browser));
    EXPECT_EQ(HandedToPad::Carts(toPad), QStringList({"50002", "50006"}));
    EXPECT_TRUE(said("50004"));
    EXPECT_EQ(TestEnvironment::shownMessages().size(), 4);

    EXPECT_EQ(pressed(Qt::Key_Up), "50003");
    deleteWithOthers("50003");
    EXPECT_EQ(pressed(Qt::Key_Down), "50005") << "the next after where 50003 stood";

    doubleClick("50006", [&] {
        deleteWithOthers("50006");
        carts.Store().GetItem("50001"); // reads the catalogue again in the same turn
    });
    EXPECT_TRUE(said("50006"));
    EXPECT_TRUE(chosen.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Changes, AudioBrowserDeletedChoiceTest,
                         testing::Values(OtherChangeCase{OtherChange::Delete, 1},
                                         OtherChangeCase{OtherChange::Delete, 64},
                                         OtherChangeCase{OtherChange::Delete, 65},
                                         OtherChangeCase{OtherChange::Delete, 1000}));

// A station's catalogue of 100,000 carts is listed, searched and kept up to date, each step on the
// turns of the event loop (the audio browser's bench measures how long each holds the program).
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
}

// Every one of 100,000 carts selected stays selected, by cart, while another program adds
// carts among them, a few or many at a time, and the carts added are not (the audio browser's
// bench measures how long taking the changes in holds the program).
TEST(AudioBrowserLargeStore, AHundredThousandCartsSelectedStaySoThroughAnotherProgramsChanges) {
    WarmHeap::KeepFreedMemory();
    TemporaryCartStore carts;
    ASSERT_TRUE(carts.AddCatalogueRecords(1, 100000));
    uAudioBrowser browser;
    browser.SetItemStore(&carts.Store());
    browser.resize(500, 400);
    browser.show();
    browser.Start();
    HoldProbe probe;
    ASSERT_TRUE(probe.Run([&] { browser.List()->selectAll(); }, [] { return true; }));
    ASSERT_EQ(browser.ChosenReferences().size(), 100000);
    // "0001" and "1" are two carts: the ones added stand beside those selected.
    for (const int count : {65, 1000}) {
        IniFile catalogue(carts.Store().CataloguePath());
        ASSERT_TRUE(catalogue.load());
        for (int cart = 1; cart <= count; ++cart)
            catalogue.writeString(QStringLiteral("%1").arg(cart, 5, 10, QLatin1Char('0')), "Title",
                                  "Added");
        ASSERT_TRUE(catalogue.save());
        // The store's own read of the change is not the browser's to hold.
        carts.Store().ListingVersion();
        ASSERT_TRUE(probe.Run([&] { browser.Activate(); }, [&] { return !browser.Busy(); }));
        EXPECT_EQ(browser.Model()->rowCount(), 100000 + count);
        EXPECT_EQ(browser.ChosenReferences().size(), 100000);
        EXPECT_EQ(browser.List()->selectionModel()->selectedRows().size(), 100000);
        EXPECT_FALSE(browser.List()->selectionModel()->isRowSelected(
            browser.Model()->RowOf("00001"), QModelIndex()));
        EXPECT_TRUE(browser.List()->selectionModel()->isRowSelected(browser.Model()->RowOf("1"),
                                                                    QModelIndex()));
    }
}

// As the program starts: the browser opens while the first read goes on, and takes in its
// 100,000 carts when it ends (the audio browser's bench measures how long that holds the
// program).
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
}

// Activated, or looking for changes on its timer, while the first read still lists the carts, the
// browser waits for nothing: the list stays empty until the listing is in, then takes it in.
TEST(AudioBrowserLargeStore, FollowingDuringTheFirstReadWaitsForNothing) {
    TemporaryCartStore carts;
    ASSERT_TRUE(carts.AddCatalogueRecords(1, 1000));
    HeldCatalogueListing held(std::chrono::minutes(1));
    cCartStore late(carts.Store().AudioFolder());
    late.ReadAhead();
    held.WaitUntilHeld();
    uAudioBrowser browser;
    browser.SetItemStore(&late);
    browser.Start();
    browser.Activate();
    browser.Model()->Follow();
    // Had either waited for the read, the listing would be in now: nothing let it go.
    EXPECT_FALSE(late.ListingReady());
    EXPECT_EQ(browser.Model()->rowCount(), 0);
    held.Go();
    EXPECT_TRUE(RunEventLoopUntil([&] { return browser.Model()->rowCount() == 1000; }, 10000));
}

} // namespace
