#include "AudioTestFiles.h"
#include "CartRange.h"
#include "HeldCatalogueListing.h"
#include "IniFile.h"
#include "TestFiles.h"
#include "ThreadCpuTimer.h"
#include "cCartPad.h"
#include "cPlayers.h"
#include "uPad.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// The pad control in a window of its own, over a store of three carts and silent players.
class CartPadControlTest : public testing::Test {
protected:
    void SetUp() override {
        AudioTestFiles::UseSilentOutput();
        ASSERT_TRUE(carts.AddCart("1001", 2.0, "Morning Jingle"));
        ASSERT_TRUE(carts.AddCart("1002", 3.0, "News Bed"));
        ASSERT_TRUE(carts.AddCart("1010", 1.0, "Traffic Sting"));
        control = new uPad(pad, &window);
        control->SetItemStore(&carts.Store());
        control->SetPlayers(&players);
    }
    HDItemPtr item(const QString& reference) { return carts.Store().GetItem(reference); }
    QString title(int row) const { return control->List()->topLevelItem(row)->text(2); }

    TemporaryCartStore carts;
    cPlayers players{2, cAudioEngine::OutputMode::Silent};
    cCartPad pad;
    QWidget window;
    uPad* control = nullptr;
};

TEST_F(CartPadControlTest, ItemsAddedInARunAreDrawnOnceAtTheEnd) {
    EXPECT_TRUE(control->AddItem(item("1002"), false));
    EXPECT_TRUE(control->AddItem(item("1001"), false));
    EXPECT_TRUE(control->ShownCarts().isEmpty()) << "drawn only when the run is complete";
    control->EndUpdate();
    control->ShowLastItem();
    EXPECT_EQ(control->ShownCarts(), QStringList({"1002", "1001"}));
    EXPECT_EQ(title(0), "News Bed");
    EXPECT_EQ(pad.Carts(), QStringList({"1002", "1001"}));
    EXPECT_FALSE(control->AddItem(nullptr, true));
}

TEST_F(CartPadControlTest, TheListFollowsThePadWhoeverDrivesIt) {
    ASSERT_TRUE(pad.AddItem("1010"));
    EXPECT_EQ(control->ShownCarts(), QStringList({"1010"}));
    EXPECT_EQ(title(0), "Traffic Sting");
    ASSERT_EQ(pad.AddRange("1001", "1002", 0), 2);
    EXPECT_EQ(control->ShownCarts(), QStringList({"1010", "1001", "1002"}));
    ASSERT_TRUE(pad.Clear());
    EXPECT_TRUE(control->ShownCarts().isEmpty());
}

// A range is walked as its numbers count on from the first cart, in that cart's width; the
// carts are found in the store's listing, so that the whole range of the store costs no more
// than the carts it holds.
TEST_F(CartPadControlTest, ARangeTakesTheStoresCartsInTheFirstCartsWidth) {
    for (const char* cart : {"0040", "0042", "42", "0100", "10000", "99999"})
        ASSERT_TRUE(carts.AddMissingCart(cart));
    const ThreadCpuTimer timer;
    EXPECT_EQ(pad.AddRange("0040", "99999", 0), 8);
    EXPECT_LT(timer.elapsed(), 2000) << "not every number of the range tried";
    EXPECT_EQ(pad.Carts(),
              QStringList({"0040", "0042", "0100", "1001", "1002", "1010", "10000", "99999"}))
        << "42 is another cart than 0042";
    ASSERT_TRUE(pad.Clear());
    EXPECT_EQ(pad.AddRange("0042", "1002", 2), 2);
    EXPECT_EQ(pad.Carts(), QStringList({"0042", "0100"})) << "no more than the count asked for";
    EXPECT_EQ(pad.AddRange("1002", "1001", 0), 0) << "a range backwards holds nothing";
}

// A visit that looks its cart up may make the store take in another program's change: the walk
// goes on from the cart it visited, not from its old place in the listing, and hands each cart
// of the range once, by its own number.
TEST_F(CartPadControlTest, ARangeWalkGoesOnFromTheCartVisitedWhenTheStoreChangesUnderIt) {
    for (int cart = 2001; cart <= 2010; ++cart)
        ASSERT_TRUE(carts.AddMissingCart(QString::number(cart)));
    QStringList visited;
    QStringList found;
    CartRange::ForEach(carts.Store(), "2001", "2010", [&](const QString& cart) {
        visited.append(cart);
        if (cart == "2003") {
            // Another program adds carts before the range and deletes one of it.
            EXPECT_TRUE(carts.AddCatalogueRecords(1101, 65));
            IniFile catalogue(carts.Store().CataloguePath());
            EXPECT_TRUE(catalogue.load());
            catalogue.deleteSection("2005");
            EXPECT_TRUE(catalogue.save());
        }
        const HDItemPtr item = carts.Store().GetItem(cart, 3); // reads the catalogue again
        found.append(item ? item->Reference() : QString());
        return true;
    });
    const QStringList range{"2001", "2002", "2003", "2004", "2006", "2007", "2008", "2009", "2010"};
    EXPECT_EQ(visited, range);
    EXPECT_EQ(found, range);
}

// A range asked while the store's first read lists its carts takes every cart of the range.
TEST_F(CartPadControlTest, ARangeAskedDuringTheFirstReadTakesItsCarts) {
    // Held long enough for the range's cart numbers to be checked from the read's text.
    HeldCatalogueListing held(std::chrono::milliseconds(300));
    cCartStore late(carts.Store().AudioFolder());
    late.ReadAhead();
    held.WaitUntilHeld();
    cCartPad latePad;
    latePad.SetEngine(&players, &late);
    EXPECT_EQ(latePad.AddRange("1001", "1010", 0), 3);
    EXPECT_EQ(latePad.Carts(), QStringList({"1001", "1002", "1010"}));
}

TEST_F(CartPadControlTest, TheCartBoxAddsByNumberAndSaysWhyItRefuses) {
    window.show();
    QTest::keyClicks(control->CartBox(), "1002");
    QTest::keyClick(control->CartBox(), Qt::Key_Return);
    EXPECT_EQ(pad.Carts(), QStringList({"1002"}));
    EXPECT_EQ(control->CartBox()->text(), "");

    QTest::keyClicks(control->CartBox(), "jingle");
    control->findChild<QToolButton*>("cmdAdd")->click();
    EXPECT_EQ(pad.Carts(), QStringList({"1002"}));
    EXPECT_EQ(control->StatusLabel()->text(),
              "Cart jingle cannot go on the pad: it is not a cart of the store's range, 1 to "
              "99999.");
    EXPECT_EQ(control->CartBox()->text(), "jingle") << "kept for mending";

    // Filled at once from a pad file: one cart at a time would draw the list each time.
    const QString padFile = carts.Folder() + "/full.pad";
    TestFiles::write(padFile, QByteArray("1001\n").repeated(cCartPad::kMaxCarts));
    ASSERT_TRUE(pad.LoadList(padFile, true, 0, 0.0f));
    ASSERT_EQ(pad.Room(), 0);
    control->CartBox()->setText("1002");
    control->findChild<QToolButton*>("cmdAdd")->click();
    EXPECT_EQ(control->StatusLabel()->text(), "Cart 1002 cannot go on the pad: the pad is full.");
}

TEST_F(CartPadControlTest, TheFindButtonAsksForACartWithTheBoxText) {
    QSignalSpy asked(control, &uPad::SelectCartRequest);
    control->SetCartText(" 1010 ");
    control->findChild<QToolButton*>("cmdSelectCart")->click();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0][0].toString(), "1010");
}

TEST_F(CartPadControlTest, TheWindowComesUpWhenThePadRunsAndGoesWhenItIsClosed) {
    ASSERT_TRUE(pad.AddItem("1001"));
    ASSERT_TRUE(pad.AddItem("1002"));
    EXPECT_FALSE(window.isVisible());
    ASSERT_TRUE(pad.Run(true, true));
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(control->List()->topLevelItem(0)->text(0), "> 1") << "the cart playing is marked";
    EXPECT_EQ(control->List()->topLevelItem(1)->text(0), "2");
    ASSERT_TRUE(pad.Stop(true));
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(control->ShownCarts().isEmpty());
}

} // namespace
