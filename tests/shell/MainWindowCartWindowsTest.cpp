/*
 * Tests the main window's two cart windows. The audio browser is loaded hidden at start-up and
 * shown modeless from the View menu; the pad window is loaded hidden by the first PAD macro line.
 * The fixture class adds two helpers: one finds a View menu entry by caption, and the other runs a
 * macro line through the global command processor. Each ModalDriver is built before the call that
 * opens its dialog, and its seen flag is checked after that call returns.
 */
#include "HandedToPad.h"
#include "IniFile.h"
#include "MainWindowFixture.h"
#include "ModalDriver.h"
#include "PlayerCodes.h"
#include "ShellGlobals.h"
#include "TestEnvironment.h"
#include "cCartPad.h"
#include "cCartStore.h"
#include "cCommandProcessor.h"
#include "cNetworkMoment.h"
#include "cProgramRoot.h"
#include "frmAudioBrowser.h"
#include "frmEditBreak.h"
#include "frmPad.h"
#include "uAudioBrowser.h"
#include "uPad.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTreeWidget>

namespace {

class MainWindowCartWindows : public MainWindowFixture {
protected:
    // Looks only inside the top-level entry captioned "&View" and compares captions exactly,
    // ampersand included. It returns nullptr when there is no View menu or no entry with that
    // caption.
    QAction* viewEntry(const QString& caption) {
        for (QAction* top : window->menuBar()->actions()) {
            if (top->text() != "&View")
                continue;
            for (QAction* item : top->menu()->actions()) {
                if (item->text() == caption)
                    return item;
            }
        }
        return nullptr;
    }
    // Runs a single line with an empty first argument. The result is the processor's status code,
    // which the tests compare with kSuccess or kFail.
    std::int32_t macro(const QString& line) {
        return gCommandProcessor->ProcessMacro(QString(), line, true);
    }
};

TEST_F(MainWindowCartWindows, StartUpLoadsTheBrowserHiddenAlongTheRightEdgeOnTheStore) {
    frmAudioBrowser* browser = window->AudioBrowser();
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(gAudioBrowser, browser);
    EXPECT_FALSE(browser->isVisible());
    // Equal right frame edges put the browser along the main window's right edge. The next check
    // puts its top below the window's top.
    EXPECT_EQ(browser->frameGeometry().right(), window->frameGeometry().right());
    EXPECT_GT(browser->y(), window->y());
    // The browser already lists store reference 1001 while it is still hidden, so it was filled
    // from the store at load time and not on first show.
    EXPECT_TRUE(browser->ctlBrowser()->ShownReferences().contains("1001"));
    EXPECT_EQ(window->LoadedPadWindow(), nullptr) << "the pad window waits for its first use";
}

TEST_F(MainWindowCartWindows, ViewAudioBrowserShowsTheOneBrowserModeless) {
    QAction* entry = viewEntry("&Audio Browser");
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(entry->isEnabled());
    entry->trigger();
    frmAudioBrowser* browser = window->AudioBrowser();
    EXPECT_TRUE(browser->isVisible());
    EXPECT_FALSE(browser->isModal());
    // No parent widget makes the browser a top-level window of its own rather than a child of the
    // main window.
    EXPECT_EQ(browser->parentWidget(), nullptr) << "without owner";
    // A second trigger must reuse the loaded browser, so AudioBrowser still returns the same
    // pointer.
    entry->trigger();
    EXPECT_EQ(window->AudioBrowser(), browser);
}

TEST_F(MainWindowCartWindows, PadMacroLinesReachThePadWindowLoadedHiddenOnFirstUse) {
    ASSERT_EQ(macro("PAD ADD 1001"), cCommandProcessor::kSuccess);
    frmPad* pad = window->LoadedPadWindow();
    ASSERT_NE(pad, nullptr);
    EXPECT_FALSE(pad->isVisible()) << "the actions do not show it";
    EXPECT_EQ(pad->ctlPad()->ShownCarts(), QStringList({"1001"}));
    // The range includes both ends: 1002 through 1004 adds 1002, 1003 and 1004 after the 1001
    // already on the pad, four carts in all.
    EXPECT_EQ(macro("PAD ADDRANGE 1002,1004"), cCommandProcessor::kSuccess);
    EXPECT_EQ(pad->ctlPad()->ShownCarts(), QStringList({"1001", "1002", "1003", "1004"}));
    // A reference the store does not hold fails the line, and the pad keeps what it had.
    EXPECT_EQ(macro("PAD ADD 9999999"), cCommandProcessor::kFail);

    // The pad comes up when it runs and goes when it is closed. It plays in the highest free
    // player, leaving the splits' players (the lowest) to their breaks and cart groups.
    EXPECT_EQ(macro("PAD RUN PLAY"), cCommandProcessor::kSuccess);
    EXPECT_TRUE(pad->isVisible());
    // The pad's player number equals the player count, which is the last and highest player.
    EXPECT_EQ(window->Root()->Pad().PlayerNumber(), gPlayers->Count());
    EXPECT_EQ(gPlayers->Player(gPlayers->Count())->CurrentItemReference(), "1001");
    EXPECT_FALSE(PlayerCodes::IsPlaying(gPlayers->Player(1)->Status()))
        << "split 1's log player is left to its breaks";
    EXPECT_EQ(macro("PAD STOP CLOSE"), cCommandProcessor::kSuccess);
    EXPECT_FALSE(pad->isVisible());
    // CLOSE both hides the window and empties its cart list.
    EXPECT_TRUE(pad->ctlPad()->ShownCarts().isEmpty());
}

TEST_F(MainWindowCartWindows, CartsSentFromTheBrowserGoOnTheProgramsPad) {
    uAudioBrowser& control = *window->AudioBrowser()->ctlBrowser();
    control.SetSelectedReference("1005");
    control.SendSelectedToPad();
    // The hand-off from the browser is waited for before anything is checked, so the carts may
    // reach the pad only after SendSelectedToPad returns.
    ASSERT_TRUE(HandedToPad::WaitForTheLast(control));
    EXPECT_EQ(window->Root()->Pad().Carts(), QStringList({"1005"}));
    // Sending from the browser loads the pad window if needed, and the window shows the same carts
    // as the program's pad model.
    ASSERT_NE(window->LoadedPadWindow(), nullptr);
    EXPECT_EQ(window->LoadedPadWindow()->ctlPad()->ShownCarts(), QStringList({"1005"}));
}

TEST_F(MainWindowCartWindows, TheBreakEditorsBrowseButtonAddsTheCartChosenInTheBrowser) {
    // Starting at -1 makes the final check fail if the editor callback never ran. When it does
    // run, it stores the difference in split 1's row count across the browse.
    int added = -1;
    ModalDriver<frmEditBreak> edit([&](frmEditBreak* editor) {
        const int before = editor->SplitList(1)->topLevelItemCount();
        // Nested driver: cmdBrowse_Click opens the browser modally from inside the editor's
        // callback. Typing 1007 and pressing Return in the search box picks that cart and closes
        // the browser.
        ModalDriver<frmAudioBrowser> pick([&](frmAudioBrowser* browser) {
            browser->ctlBrowser()->SetSearchText("1007");
            QTest::keyClick(browser->ctlBrowser()->SearchBox(), Qt::Key_Return);
        });
        editor->cmdBrowse_Click(1);
        EXPECT_TRUE(pick.seen);
        const int rows = editor->SplitList(1)->topLevelItemCount();
        added = rows - before;
        // Guarded so an empty list never asks for the row at index -1. The last row must be the
        // chosen cart.
        if (rows > 0) {
            EXPECT_EQ(editor->SplitList(1)->topLevelItem(rows - 1)->text(0).toInt(), 1007);
        }
        editor->cmdCancel_Click();
    });
    // Opens the editor on the 10:00:00 break, at a network moment taken from the window's splits.
    window->EditBreak(seconds("10:00:00"), cNetworkMoment(*window->Splits()));
    ASSERT_TRUE(edit.seen);
    EXPECT_EQ(added, 1);
}

// The break gets the cart the operator chose in the browser, whatever another program did to
// the store while the browser was open: carts added before it move its row, and one deleted is
// said and gives the break nothing.
TEST_F(MainWindowCartWindows, TheBreakEditorsBrowseAddsTheCartChosenWhateverAnotherProgramDid) {
    // The playout audio must be the cart store, because the test needs its catalogue path to write
    // the file directly.
    auto* store = dynamic_cast<cCartStore*>(gPlayoutGeneral->Audio());
    ASSERT_NE(store, nullptr);
    // Another program writes the catalogue, and another window looks a cart up in the same turn.
    const auto otherProgram = [&](const std::function<void(IniFile&)>& change) {
        IniFile catalogue(store->CataloguePath());
        // A failed ASSERT inside the lambda ends only the lambda, not the test.
        ASSERT_TRUE(catalogue.load());
        change(catalogue);
        ASSERT_TRUE(catalogue.save());
        store->GetItem("1001");
    };
    QStringList carts;
    bool deletedSaid = false;
    ModalDriver<frmEditBreak> edit([&](frmEditBreak* editor) {
        // Puts the typed reference in split 1's cart box and presses Browse. Inside the browser it
        // checks that the browser opened on that reference, applies the other program's change,
        // and presses Return; when cancel is true it then presses Escape.
        const auto browse = [&](const QString& typed, const std::function<void(IniFile&)>& change,
                                bool cancel) {
            ModalDriver<frmAudioBrowser> pick([&](frmAudioBrowser* browser) {
                EXPECT_EQ(browser->HDReference(), typed);
                otherProgram(change);
                QTest::keyClick(browser->ctlBrowser()->SearchBox(), Qt::Key_Return);
                if (cancel)
                    QTest::keyClick(browser->ctlBrowser()->SearchBox(), Qt::Key_Escape);
            });
            editor->CartBox(1)->setText(typed);
            editor->cmdBrowse_Click(1);
            EXPECT_TRUE(pick.seen);
        };
        const int before = editor->SplitList(1)->topLevelItemCount();
        // Writes sections "0001" through "0065" (cart 1 formatted to four zero-padded digits, up
        // to 65). These new carts come before 1007 and shift its row, yet Return must still add
        // 1007.
        browse(
            "1007",
            [](IniFile& catalogue) {
                for (int cart = 1; cart <= 65; ++cart)
                    catalogue.writeString(QStringLiteral("%1").arg(cart, 4, 10, QLatin1Char('0')),
                                          "Title", "Added");
            },
            false);
        // Deletes 1008's section while the browser is open on it. Return should report the
        // deletion, Escape then closes the browser, and the break gains no row.
        browse(
            "1008", [](IniFile& catalogue) { catalogue.deleteSection("1008"); }, true);
        const auto& messages = TestEnvironment::shownMessages();
        // Only the latest message counts, and it must name 1008.
        deletedSaid = !messages.isEmpty() && messages.last().text.contains("1008");
        // Collects only the rows added since the editor opened, so the break's own carts are left
        // out.
        for (int row = before; row < editor->SplitList(1)->topLevelItemCount(); ++row)
            carts.append(editor->SplitList(1)->topLevelItem(row)->text(0));
        editor->cmdCancel_Click();
    });
    window->EditBreak(seconds("10:00:00"), cNetworkMoment(*window->Splits()));
    ASSERT_TRUE(edit.seen);
    EXPECT_EQ(carts, QStringList({"1007"}));
    EXPECT_TRUE(deletedSaid);
}

TEST_F(MainWindowCartWindows, ShutDownUnloadsTheBrowserAndThePad) {
    ASSERT_EQ(macro("PAD ADD 1001"), cCommandProcessor::kSuccess);
    // Unloading with the pad loaded must clear the global browser pointer and both of the window's
    // accessors.
    window->Unload();
    EXPECT_EQ(gAudioBrowser, nullptr);
    EXPECT_EQ(window->AudioBrowser(), nullptr);
    EXPECT_EQ(window->LoadedPadWindow(), nullptr);
}

} // namespace
