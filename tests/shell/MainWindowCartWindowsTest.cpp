#include "MainWindowFixture.h"
#include "ModalDriver.h"
#include "PlayerCodes.h"
#include "ShellGlobals.h"
#include "cCartPad.h"
#include "cCommandProcessor.h"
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
    std::int32_t macro(const QString& line) {
        return gCommandProcessor->ProcessMacro(QString(), line, true);
    }
};

TEST_F(MainWindowCartWindows, StartUpLoadsTheBrowserHiddenAlongTheRightEdgeOnTheStore) {
    frmAudioBrowser* browser = window->AudioBrowser();
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(gAudioBrowser, browser);
    EXPECT_FALSE(browser->isVisible());
    EXPECT_EQ(browser->frameGeometry().right(), window->frameGeometry().right());
    EXPECT_GT(browser->y(), window->y());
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
    EXPECT_EQ(browser->parentWidget(), nullptr) << "without owner";
    entry->trigger();
    EXPECT_EQ(window->AudioBrowser(), browser);
}

TEST_F(MainWindowCartWindows, PadMacroLinesReachThePadWindowLoadedHiddenOnFirstUse) {
    ASSERT_EQ(macro("PAD ADD 1001"), cCommandProcessor::kSuccess);
    frmPad* pad = window->LoadedPadWindow();
    ASSERT_NE(pad, nullptr);
    EXPECT_FALSE(pad->isVisible()) << "the actions do not show it";
    EXPECT_EQ(pad->ctlPad()->ShownCarts(), QStringList({"1001"}));
    EXPECT_EQ(macro("PAD ADDRANGE 1002,1004"), cCommandProcessor::kSuccess);
    EXPECT_EQ(pad->ctlPad()->ShownCarts(), QStringList({"1001", "1002", "1003", "1004"}));
    EXPECT_EQ(macro("PAD ADD 9999999"), cCommandProcessor::kFail);

    // The pad comes up when it runs and goes when it is closed. It plays in the highest free
    // player, leaving the splits' players (the lowest) to their breaks and cart groups.
    EXPECT_EQ(macro("PAD RUN PLAY"), cCommandProcessor::kSuccess);
    EXPECT_TRUE(pad->isVisible());
    EXPECT_EQ(window->Root()->Pad().PlayerNumber(), gPlayers->Count());
    EXPECT_EQ(gPlayers->Player(gPlayers->Count())->CurrentItemReference(), "1001");
    EXPECT_FALSE(PlayerCodes::IsPlaying(gPlayers->Player(1)->Status()))
        << "split 1's log player is left to its breaks";
    EXPECT_EQ(macro("PAD STOP CLOSE"), cCommandProcessor::kSuccess);
    EXPECT_FALSE(pad->isVisible());
    EXPECT_TRUE(pad->ctlPad()->ShownCarts().isEmpty());
}

TEST_F(MainWindowCartWindows, CartsSentFromTheBrowserGoOnTheProgramsPad) {
    uAudioBrowser& control = *window->AudioBrowser()->ctlBrowser();
    control.SetSelectedReference("1005");
    control.SendSelectedToPad();
    EXPECT_EQ(window->Root()->Pad().Carts(), QStringList({"1005"}));
    ASSERT_NE(window->LoadedPadWindow(), nullptr);
    EXPECT_EQ(window->LoadedPadWindow()->ctlPad()->ShownCarts(), QStringList({"1005"}));
}

TEST_F(MainWindowCartWindows, TheBreakEditorsBrowseButtonAddsTheCartChosenInTheBrowser) {
    int added = -1;
    ModalDriver<frmEditBreak> edit([&](frmEditBreak* editor) {
        const int before = editor->SplitList(1)->topLevelItemCount();
        ModalDriver<frmAudioBrowser> pick([&](frmAudioBrowser* browser) {
            browser->ctlBrowser()->SetSearchText("1007");
            QTest::keyClick(browser->ctlBrowser()->SearchBox(), Qt::Key_Return);
        });
        editor->cmdBrowse_Click(1);
        EXPECT_TRUE(pick.seen);
        const int rows = editor->SplitList(1)->topLevelItemCount();
        added = rows - before;
        if (rows > 0) {
            EXPECT_EQ(editor->SplitList(1)->topLevelItem(rows - 1)->text(0).toInt(), 1007);
        }
        editor->cmdCancel_Click();
    });
    window->EditBreak(seconds("10:00:00"));
    ASSERT_TRUE(edit.seen);
    EXPECT_EQ(added, 1);
}

TEST_F(MainWindowCartWindows, ShutDownUnloadsTheBrowserAndThePad) {
    ASSERT_EQ(macro("PAD ADD 1001"), cCommandProcessor::kSuccess);
    window->Unload();
    EXPECT_EQ(gAudioBrowser, nullptr);
    EXPECT_EQ(window->AudioBrowser(), nullptr);
    EXPECT_EQ(window->LoadedPadWindow(), nullptr);
}

} // namespace
