/*
 * Tests the audio browser window and the pad window wired together as the program wires them.
 * SetUp builds both over one temporary cart store, one set of silent players and one hot-key
 * callback that records every key either window passes to it. The browser reaches the pad only
 * through its Pad service. The pad reaches the browser only through the global gAudioBrowser. Each
 * test drives the windows by key clicks, button clicks or direct calls to their handlers, then
 * checks visibility, Cancelled, HDReference, the pad's carts and the messages shown.
 */
#include "AudioTestFiles.h"
#include "HandedToPad.h"
#include "IniFile.h"
#include "ModalDriver.h"
#include "PlayerCodes.h"
#include "TestEnvironment.h"
#include "TwipsLayout.h"
#include "cCartListModel.h"
#include "cCartPad.h"
#include "cPlayers.h"
#include "frmAudioBrowser.h"
#include "frmPad.h"
#include "uAudioBrowser.h"
#include "uPad.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// The audio browser and the pad window as the program loads them, over a store of three carts
// and four silent players. Hot keys: Ctrl+1 is used up, every other key left over.
class AudioBrowserWindowTest : public testing::Test {
protected:
    // The three carts are added before either window loads, so the browser's listing at Load
    // already holds all of them (the first test expects exactly these three references).
    void SetUp() override {
        AudioTestFiles::UseSilentOutput();
        ASSERT_TRUE(carts.AddCart("1001", 2.0, "Morning Jingle"));
        ASSERT_TRUE(carts.AddCart("1002", 3.0, "News Bed"));
        ASSERT_TRUE(carts.AddCart("1010", 1.0, "Traffic Sting"));
        // Records every key either window offers, then returns 0 only for '1' with shift 2, which
        // is what Ctrl+1 arrives as in these tests. A 0 marks the key as used; any other key comes
        // back unchanged, so it goes on to the focused widget.
        const auto hotKeys = [this](int code, int shift) {
            hotKeysSeen.append({code, shift});
            return code == '1' && shift == 2 ? 0 : code;
        };
        padWindow = std::make_unique<frmPad>(pad, frmPad::Services{hotKeys});
        padWindow->Load(&carts.Store(), &players);
        frmAudioBrowser::Services services;
        services.ItemStore = &carts.Store();
        services.Players = [this] { return &players; };
        services.ProcessGlobalHotKey = hotKeys;
        // Looked up on every call rather than captured once, so padWindow must still be alive
        // whenever the browser hands carts on.
        services.Pad = [this]() -> uPad& { return *padWindow->ctlPad(); };
        browser = std::make_unique<frmAudioBrowser>(services);
        // The pad window finds the browser only through this global; one test sets it to null to
        // check that the pad's request then does nothing.
        gAudioBrowser = browser.get();
        browser->Load();
    }
    void TearDown() override {
        // Destroys the pad window before the browser, the reverse of the members' own destruction
        // order, which would destroy the browser first.
        padWindow.reset();
        browser.reset();
    }
    void showActive(QWidget& window) {
        // Key clicks and focus changes need an active window. The ASSERT here only leaves this
        // helper, so a test that calls it still runs on after a failure.
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    QLineEdit* search() const { return browser->ctlBrowser()->SearchBox(); }
    // Finds the cart and presses Enter, as the operator chooses one.
    void choose(const QString& text) {
        // Focus goes to the search box first so the Return click lands there. Return chooses the
        // cart the text finds, for example "news" gives 1002.
        search()->setFocus();
        browser->ctlBrowser()->SetSearchText(text);
        QTest::keyClick(search(), Qt::Key_Return);
    }
    QSize pixels(int widthTwips, int heightTwips) const {
        // Size limits are kept in twips, so expected window sizes are converted to pixels the way
        // the window converts them.
        return {TwipsLayout::Pixels(widthTwips), TwipsLayout::Pixels(heightTwips)};
    }

    // Holds carts 1001, 1002 and 1010; some tests add catalogue records to it directly.
    TemporaryCartStore carts;
    // Four players with no audio output; the preview test expects the fourth to take the cart.
    cPlayers players{4, cAudioEngine::OutputMode::Silent};
    cCartPad pad;
    // Every (key code, shift) pair offered to the hot-key callback by either window, in order.
    QList<QPair<int, int>> hotKeysSeen;
    std::unique_ptr<frmPad> padWindow;
    std::unique_ptr<frmAudioBrowser> browser;
};

TEST_F(AudioBrowserWindowTest, LoadsHiddenInSizeModeTwoAtItsLeastWidthWithTheStoreListed) {
    EXPECT_FALSE(browser->isVisible());
    EXPECT_EQ(browser->windowTitle(), "Audio Browser");
    EXPECT_EQ(browser->ctlBrowser()->SizeMode(), 2);
    // After Load the window sits at mode 2's least size, 5610 by 7060 twips.
    EXPECT_EQ(browser->size(), pixels(5610, 7060));
    EXPECT_EQ(browser->ctlBrowser()->ShownReferences(), QStringList({"1001", "1002", "1010"}));
    EXPECT_TRUE(browser->findChild<QPushButton*>("cmdPreview")->isVisibleTo(browser.get()));
    EXPECT_TRUE(browser->findChild<QPushButton*>("cmdToPad")->isVisibleTo(browser.get()));
}

struct SizeModeCase {
    // One parameter case: a size mode and the limits, in twips, that Limits() must report after it
    // is set.
    int mode;
    frmAudioBrowser::SizeLimits limits;
};

class AudioBrowserSizeModeTest : public AudioBrowserWindowTest,
                                 public testing::WithParamInterface<SizeModeCase> {};

TEST_P(AudioBrowserSizeModeTest, TheModeSetsTheLimitsAndTheSizeIsClampedIntoThem) {
    browser->show();
    // While mode 2 is in force its limits clamp this resize at once, so before already holds the
    // clamped size.
    browser->resize(1000, 700);
    // Mode 2's limits hold the size until the mode changes.
    const QSize before = browser->size();
    browser->ctlBrowser()->SetSizeMode(GetParam().mode);
    const frmAudioBrowser::SizeLimits& want = GetParam().limits;
    const frmAudioBrowser::SizeLimits& got = browser->Limits();
    EXPECT_EQ(got.MinWidth, want.MinWidth);
    EXPECT_EQ(got.MinHeight, want.MinHeight);
    EXPECT_EQ(got.MaxWidth, want.MaxWidth);
    EXPECT_EQ(got.MaxHeight, want.MaxHeight);
    EXPECT_EQ(browser->minimumSize(), pixels(want.MinWidth, want.MinHeight));
    EXPECT_EQ(browser->maximumSize(), pixels(want.MaxWidth, want.MaxHeight));
    // The expected size is the earlier size clamped into the new mode's limits, computed in pixels
    // just as the window computes it.
    EXPECT_EQ(browser->width(), std::clamp(before.width(), TwipsLayout::Pixels(want.MinWidth),
                                           TwipsLayout::Pixels(want.MaxWidth)));
    EXPECT_EQ(browser->height(), std::clamp(before.height(), TwipsLayout::Pixels(want.MinHeight),
                                            TwipsLayout::Pixels(want.MaxHeight)));
}

// Mode 1 gives equal least and greatest values, so the window is held at one size. Mode 3 lets
// both sides grow to 90000 twips and the height shrink to 2000.
INSTANTIATE_TEST_SUITE_P(Modes, AudioBrowserSizeModeTest,
                         testing::Values(SizeModeCase{1, {10950, 9000, 10950, 9000}},
                                         SizeModeCase{3, {5610, 2000, 90000, 90000}},
                                         // Not a mode: the limits of mode 2 stay.
                                         SizeModeCase{7, {5610, 7060, 90000, 7060}}));

TEST_F(AudioBrowserWindowTest, TheDescriptionIsTheCaptionAndEmptyGivesTheDefault) {
    // The description doubles as the window caption. An empty description brings back the default
    // caption "Audio Browser".
    browser->SetDescription("Pick a jingle");
    EXPECT_EQ(browser->windowTitle(), "Pick a jingle");
    EXPECT_EQ(browser->description(), "Pick a jingle");
    browser->SetDescription("");
    EXPECT_EQ(browser->windowTitle(), "Audio Browser");
}

TEST_F(AudioBrowserWindowTest, EscAndTheCloseBoxHideWithCancelledAndChoosingWithout) {
    // Hidden should fire once for each of the three hides below.
    QSignalSpy hidden(browser.get(), &frmAudioBrowser::Hidden);
    showActive(*browser);
    EXPECT_FALSE(browser->Cancelled());
    // Esc hides the window and sets Cancelled.
    QTest::keyClick(search(), Qt::Key_Escape);
    EXPECT_FALSE(browser->isVisible());
    EXPECT_TRUE(browser->Cancelled());

    showActive(*browser);
    EXPECT_FALSE(browser->Cancelled()) << "activation clears it";
    // close() returns false because the window refuses the close and hides itself instead, which
    // counts as a cancel.
    EXPECT_FALSE(browser->close()) << "the close box only hides";
    EXPECT_FALSE(browser->isVisible());
    EXPECT_TRUE(browser->Cancelled());

    showActive(*browser);
    // Choosing a cart hides the window without Cancelled and leaves the chosen reference in
    // HDReference.
    choose("news");
    EXPECT_FALSE(browser->isVisible());
    EXPECT_FALSE(browser->Cancelled());
    EXPECT_EQ(browser->HDReference(), "1002");
    EXPECT_EQ(hidden.size(), 3);
    // Still loaded: the listing is there for the next caller.
    browser->ctlBrowser()->SetSearchText("");
    EXPECT_EQ(browser->ctlBrowser()->ShownReferences().size(), 3);
}

TEST_F(AudioBrowserWindowTest, HotKeysActInTheBrowserAndTheLeftOverKeysReachTheSearch) {
    showActive(*browser);
    // The callback returns 0 for Ctrl+1, so the key is used up and never types into the search
    // box.
    QTest::keyClick(search(), Qt::Key_1, Qt::ControlModifier);
    EXPECT_TRUE(hotKeysSeen.contains(QPair<int, int>('1', 2)));
    // Plain digits come back from the callback unchanged and so reach the search text.
    QTest::keyClicks(search(), "10");
    EXPECT_EQ(search()->text(), "10") << "the Ctrl key was used up, the digits were not";
    EXPECT_TRUE(browser->isVisible());
}

TEST_F(AudioBrowserWindowTest, PreviewPlaysTheSelectedCartOnAFreePlayer) {
    // Selecting by reference is enough for Preview; no key or click on the list is needed.
    browser->SetHDReference("1002");
    browser->findChild<QPushButton*>("cmdPreview")->click();
    EXPECT_EQ(players.Player(4)->Status(), PlayerCodes::kStatusPlaying);
    EXPECT_EQ(players.Player(4)->CurrentItemReference(), "1002");
}

TEST_F(AudioBrowserWindowTest, CartsSentToThePadGoOnItInOrderAndTheCompletionsFollowAnEmptyList) {
    uAudioBrowser& control = *browser->ctlBrowser();
    // The current cart is 1010, then 1001 is added to the selection. The pad receives them in list
    // order, 1001 then 1010, not in the order they were selected.
    control.SetSelectedReference("1010");
    control.List()->selectionModel()->select(
        control.Model()->index(control.Model()->RowOf("1001"), 0),
        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    browser->findChild<QPushButton*>("cmdToPad")->click();
    // The hand-over to the pad runs asynchronously, so the test waits for its last batch before
    // looking at the pad.
    ASSERT_TRUE(HandedToPad::WaitForTheLast(control));
    EXPECT_EQ(pad.Carts(), QStringList({"1001", "1010"}));
    EXPECT_EQ(padWindow->ctlPad()->ShownCarts(), QStringList({"1001", "1010"}));
    EXPECT_FALSE(padWindow->isVisible()) << "adding to the pad does not show it";

    // An addition waiting to be drawn is drawn by the completions of an empty list.
    padWindow->ctlPad()->AddItem(carts.Store().GetItem("1002"), false);
    // Passing false to AddItem leaves the new cart undrawn, so the pad still shows only two.
    ASSERT_EQ(padWindow->ctlPad()->ShownCarts().size(), 2);
    browser->ctlBrowser_ItemsToPad(IItemList::Create());
    EXPECT_EQ(padWindow->ctlPad()->ShownCarts(), QStringList({"1001", "1010", "1002"}));
    // A null list is accepted and adds nothing, so the pad keeps its three carts.
    browser->ctlBrowser_ItemsToPad(nullptr);
    EXPECT_EQ(pad.Carts().size(), 3);
}

// Ctrl+A over a station's store, then To Pad: the pad takes the first 10,000 carts in the list's
// order, the browser says how many of the others found no room and from which cart on, and To Pad
// is back once everything is handed on. The carts go a slice at a time, so the program is not
// held meanwhile (the audio browser's bench measures how long it is held).
TEST_F(AudioBrowserWindowTest, ToPadPastThePadsCapPutsOnTheFirstCartsAndSaysTheRest) {
    {
        // Raises the store's highest cart number so the 100000 records added next, starting at
        // 100001, lie inside the store's range.
        IniFile catalogue(carts.Store().CataloguePath());
        ASSERT_TRUE(catalogue.load());
        ASSERT_TRUE(catalogue.writeString("Store", "HighestCart", "999999"));
        ASSERT_TRUE(catalogue.save());
    }
    ASSERT_TRUE(carts.AddCatalogueRecords(100001, 100000));
    showActive(*browser);
    uAudioBrowser& control = *browser->ctlBrowser();
    // 3 carts from SetUp plus 100000 added records.
    ASSERT_EQ(control.Model()->rowCount(), 100003);
    control.List()->setFocus();
    QTest::keyClick(control.List(), Qt::Key_A, Qt::ControlModifier);
    ASSERT_EQ(control.ChosenReferences().size(), 100003);

    const qsizetype shown = TestEnvironment::shownMessages().size();
    auto* toPad = browser->findChild<QPushButton*>("cmdToPad");
    toPad->click();
    // The button stays disabled for the whole transfer, which runs in slices across event-loop
    // turns.
    EXPECT_FALSE(toPad->isEnabled()) << "off while the carts go on";
    toPad->click(); // no second transfer meanwhile
    // Waits up to 120 seconds for the last slice to re-enable the button.
    ASSERT_TRUE(QTest::qWaitFor([&] { return toPad->isEnabled(); }, 120000));

    QStringList first{"1001", "1002", "1010"};
    // Builds the expected pad: the three SetUp carts, then records from 100001 on until the cap is
    // reached.
    for (int cart = 100001; first.size() < cCartPad::kMaxCarts; ++cart)
        first.append(QString::number(cart));
    EXPECT_EQ(pad.Carts(), first);
    EXPECT_EQ(padWindow->ctlPad()->ShownCarts(), first);
    ASSERT_EQ(TestEnvironment::shownMessages().size(), shown + 1);
    // Worked numbers: 10000 carts fit, that is 3 plus 9997 records, from 100001 to 109997. So
    // 100003 minus 10000 gives 90003 left off, starting at 109998.
    EXPECT_EQ(TestEnvironment::shownMessages().last().text,
              "The pad is full: 90,003 of the carts selected were not put on it, from cart "
              "109998 on.");

    // A full pad takes nothing more, and a cart sent to it is said.
    control.List()->selectionModel()->setCurrentIndex(
        control.Model()->index(control.Model()->RowOf("1002"), 0),
        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Only 1002 is chosen now. With a full pad, the message names that single cart as the last of
    // the selection.
    ASSERT_EQ(control.ChosenReferences(), QStringList{"1002"});
    toPad->click();
    ASSERT_TRUE(HandedToPad::WaitForTheLast(control));
    EXPECT_EQ(pad.Carts().size(), cCartPad::kMaxCarts);
    EXPECT_EQ(TestEnvironment::shownMessages().last().text,
              "The pad is full: cart 1002, the last of the carts selected, was not put on it.");
}

// A cart the store lists outside its range (another program wrote it there) is not put on the
// pad, which would refuse it, and the browser says so; the others go on.
TEST_F(AudioBrowserWindowTest, ACartOutsideTheStoresRangeIsSaidNotPutOnThePad) {
    // HighestCart is not raised in this test, so record 200123 falls outside the store's range of
    // 1 to 99999.
    ASSERT_TRUE(carts.AddCatalogueRecords(200123, 1));
    uAudioBrowser& control = *browser->ctlBrowser();
    // Re-lists the store so the added record shows up.
    control.Activate();
    ASSERT_GE(control.Model()->RowOf("200123"), 0);
    // All four listed carts are chosen; only the three in range reach the pad, and exactly one
    // message is shown.
    control.List()->selectAll();
    const qsizetype shown = TestEnvironment::shownMessages().size();
    browser->findChild<QPushButton*>("cmdToPad")->click();
    ASSERT_TRUE(HandedToPad::WaitForTheLast(control));
    EXPECT_EQ(pad.Carts(), QStringList({"1001", "1002", "1010"}));
    ASSERT_EQ(TestEnvironment::shownMessages().size(), shown + 1);
    EXPECT_EQ(TestEnvironment::shownMessages().last().text,
              "Cart 200123 was not put on the pad: it is not a cart of the store's range, 1 to "
              "99999.");
}

TEST_F(AudioBrowserWindowTest, ThePadWaitsForTheBrowserWithoutHoldingTheProgram) {
    showActive(*padWindow);
    padWindow->ctlPad()->SetCartText("1002");
    // Asks the browser for a cart. The request returns at once instead of running a nested modal
    // loop.
    padWindow->findChild<QToolButton*>("cmdSelectCart")->click();
    // The request has returned: the pad waits, disabled, while the browser is up on its cart.
    EXPECT_TRUE(padWindow->WaitingForBrowser());
    EXPECT_FALSE(padWindow->isEnabled());
    EXPECT_TRUE(browser->isVisible());
    EXPECT_EQ(browser->HDReference(), "1002");
    QTimer other;
    other.setSingleShot(true);
    QSignalSpy ran(&other, &QTimer::timeout);
    // A 10 ms timer that fires during the wait shows that events are still being processed.
    other.start(10);
    EXPECT_TRUE(ran.wait(2000)) << "the rest of the program runs during the wait";

    ASSERT_TRUE(QTest::qWaitForWindowActive(browser.get()));
    // Choosing in the browser ends the pad's wait and re-enables the pad.
    choose("traffic");
    EXPECT_FALSE(padWindow->WaitingForBrowser());
    EXPECT_TRUE(padWindow->isEnabled());
    EXPECT_FALSE(browser->Cancelled());
    // Without user accounts no cart may be edited: the pad's cart stays as it was.
    EXPECT_EQ(padWindow->ctlPad()->CartText(), "1002");
}

TEST_F(AudioBrowserWindowTest, WhoeverHidesTheBrowserEndsThePadsWaitAndAnEmptyCartPresetsNothing) {
    browser->SetHDReference("1010");
    padWindow->ctlPad()->SetCartText("");
    // An empty cart text clears the browser's earlier reference 1010 instead of keeping it.
    padWindow->ctlPad_SelectCartRequest(padWindow->ctlPad()->CartText());
    EXPECT_EQ(browser->HDReference(), "");
    // The View menu shows the same window again; a second request while waiting is ignored.
    browser->show();
    // Ignored because the pad is already waiting: the browser's reference stays empty.
    padWindow->ctlPad_SelectCartRequest("1001");
    EXPECT_EQ(browser->HDReference(), "");
    // Hiding the browser ends the pad's wait, whoever hid it.
    browser->hide();
    EXPECT_FALSE(padWindow->WaitingForBrowser());
    EXPECT_TRUE(padWindow->isEnabled());
    EXPECT_EQ(padWindow->ctlPad()->CartText(), "");
}

TEST_F(AudioBrowserWindowTest, WithoutABrowserThePadsRequestDoesNothing) {
    gAudioBrowser = nullptr;
    // With no browser the request is dropped: the pad neither waits nor disables itself.
    padWindow->ctlPad_SelectCartRequest("1002");
    EXPECT_FALSE(padWindow->WaitingForBrowser());
    EXPECT_TRUE(padWindow->isEnabled());
}

TEST_F(AudioBrowserWindowTest, HotKeysActInThePadWindow) {
    showActive(*padWindow);
    padWindow->ctlPad()->CartBox()->setFocus();
    // The pad window hands Ctrl+1 to the same callback. The callback uses it up, so the cart box
    // stays empty.
    QTest::keyClick(padWindow->ctlPad()->CartBox(), Qt::Key_1, Qt::ControlModifier);
    EXPECT_TRUE(hotKeysSeen.contains(QPair<int, int>('1', 2)));
    EXPECT_EQ(padWindow->ctlPad()->CartText(), "");
}

TEST_F(AudioBrowserWindowTest, ModalBrowsingGivesTheChosenCartOrNothingWhenCancelled) {
    QWidget owner;
    showActive(owner);
    // The callback acts on the browser once it appears modally; seen records that the callback
    // ran.
    ModalDriver<frmAudioBrowser> pick([&](frmAudioBrowser* window) {
        EXPECT_TRUE(window->isModal());
        EXPECT_EQ(window->HDReference(), "1001");
        choose("1010");
    });
    // BrowseModal presets the browser to its second argument, 1001. It returns the chosen
    // reference, or nullopt after a cancel.
    EXPECT_EQ(browser->BrowseModal(&owner, "1001"), std::optional<QString>("1010"));
    EXPECT_TRUE(pick.seen);

    // Shown modeless before, it comes back modal; Esc gives nothing.
    browser->show();
    ModalDriver<frmAudioBrowser> cancel([&](frmAudioBrowser* window) {
        EXPECT_TRUE(window->isModal());
        QTest::keyClick(search(), Qt::Key_Escape);
    });
    EXPECT_EQ(browser->BrowseModal(&owner, "1002"), std::nullopt);
    EXPECT_TRUE(cancel.seen);
    // After BrowseModal returns, the window is modeless again, even though it was shown modeless
    // before the call.
    EXPECT_FALSE(browser->isModal()) << "modeless again for the next caller";
}

TEST_F(AudioBrowserWindowTest, TheFinalUnloadLetsGoOfTheStore) {
    // The final unload lets go of the store and empties the listing. It leaves the control not
    // busy and the window not cancelled.
    browser->Unload();
    EXPECT_EQ(browser->ctlBrowser()->ItemStore(), nullptr);
    EXPECT_TRUE(browser->ctlBrowser()->ShownReferences().isEmpty());
    EXPECT_FALSE(browser->ctlBrowser()->Busy());
    EXPECT_FALSE(browser->Cancelled());
}

} // namespace
