/*
 * Tests the main window's cart group strip: five range tabs plus a "More" tab, twenty group panels
 * showing the displayed range's groups, and a chooser of twenty range buttons opened from "More".
 * The fixture routes the splits' network output to a RecordingNetwork, so each test checks both
 * what the window shows and the lines it sends, such as "DIS CG RG,<base>" for a range change and
 * "CG PLAY <group>" for a group played. Tests drive the window through its methods, mouse presses,
 * hot keys and a resized, shown window.
 */
#include "ColourValue.h"
#include "IGraphicsRenderer.h"
#include "IPlayers.h"
#include "ISplitDisplay.h"
#include "MainWindowFixture.h"
#include "ShellGlobals.h"
#include "TextFits.h"
#include "cCartGroup.h"
#include "cSettings.h"
#include "cSplit.h"
#include "cSplits.h"
#include "frmSplitDisplay.h"
#include "uCartGroupTabs.h"
#include "uLogPlayer.h"
#include "uPanel3.h"

#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabBar>
#include <QTest>
#include <QToolTip>
#include <QTreeWidget>

namespace {

class CartGroupPanels : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        // The links are copied, changed and set back whole, so only NetworkMaster changes; from
        // then on the splits' outgoing lines land in recorder.down.
        cSplits::Links links = splits().GetLinks();
        links.NetworkMaster = &recorder;
        splits().SetLinks(links);
    }
    cSplits& splits() { return *window->Splits(); }
    cSettings& settings() { return splits().Settings(); }
    uPanel3& panel(int index) { return *window->CartGroupPanel(index); }
    QTabBar& tabs() { return *window->CartGroupTabs(); }
    void setCarts(int split, int group, const QStringList& carts) {
        splits().Split(split)->GetCartGroupSplit(group)->SetHDReferences(carts);
    }
    // A press on the tab strip at a height given in sixths of the strip, from the top.
    void pressTabStrip(double sixths) {
        // The tabs stack vertically, one per sixth of the strip, so 1.5 hits the middle of tab 1
        // and 5.5 the middle of the "More" tab.
        const QPoint at(tabs().width() / 2, int(tabs().height() * sixths / 6.0));
        QTest::mousePress(&tabs(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(&tabs(), Qt::LeftButton, {}, at);
    }
    // The "More" tab's caption gains the range name while a range behind it is shown.
    QString moreCaption() { return tabs().tabText(frmMain::kCartGroupTabs - 1); }

    RecordingNetwork recorder;
};

TEST_F(CartGroupPanels, TabsCarryTheFirstFiveRangeNamesAndTheButtonsAllTwentyWithoutAccessKeys) {
    // Tabs keep access-key ampersands; chooser buttons drop every ampersand, so "Pro&mos && more"
    // becomes "Promos  more". Unnamed range n covers groups 20n-19 to 20n, as "Groups 81 to 100"
    // for tab 4. Range 7 appears only on a button, since tabs carry ranges 1 to 5.
    settings().SetCartGroupRangeName(1, "&Jingles");
    settings().SetCartGroupRangeName(2, "Sport");
    settings().SetCartGroupRangeName(7, "Pro&mos && more");
    window->UpdateCartGroupTabs();

    ASSERT_EQ(tabs().count(), 6);
    EXPECT_EQ(tabs().tabText(0), "&Jingles") << "an access key on its tab";
    EXPECT_EQ(tabs().tabText(1), "Sport");
    EXPECT_EQ(tabs().tabText(4), "Groups 81 to 100");
    EXPECT_EQ(moreCaption(), "More");
    EXPECT_EQ(window->CartGroupRangePanel(1)->Caption(), "Jingles");
    EXPECT_EQ(window->CartGroupRangePanel(7)->Caption(), "Promos  more");
    EXPECT_EQ(window->CartGroupRangePanel(20)->Caption(), "Groups 381 to 400");
    // The last button and the chooser's background both take the green renderer's colours.
    EXPECT_EQ(window->CartGroupRangePanel(20)->Renderer(), window->GreenGraphicsRenderer());
    const QWidget* chooser = window->CartGroupRangeChooser();
    EXPECT_EQ(ColourValue::FromQColor(chooser->palette().color(QPalette::Window)),
              window->GreenGraphicsRenderer()->ThirdBackgroundColour());
    EXPECT_TRUE(recorder.rangeLines().isEmpty()) << "rebuilding the tabs tells nobody";

    // The tabs share the strip's height, the "More" tab lowest.
    const int sixth = tabs().height() / 6;
    // The last tab runs to the strip's bottom pixel, taking any remainder of the division, so only
    // its top is compared with a tolerance.
    EXPECT_NEAR(tabs().tabRect(5).top(), 5 * sixth, 1);
    EXPECT_EQ(tabs().tabRect(5).bottom(), tabs().height() - 1);
}

// Each step starts where the one before left the window.
TEST_F(CartGroupPanels, TheRangeBaseFloorsToItsRangeAndRefusesWhatLiesOutside) {
    settings().SetCartGroupRangeName(20, "Last");
    settings().SetCartGroupRangeName(6, "Sixth");
    settings().CartGroup(21)->SetGroupName("Twenty-one");
    settings().CartGroup(381)->SetGroupName("Three eighty-one");
    window->UpdateCartGroupTabs();
    struct Step {
        int newBase;
        bool notify;
        bool result;
        int base;
        int tab;
        const char* more;
        const char* firstPanel;
        QStringList lines;
    };
    // Bases floor to a multiple of 20: 39 lies in range 2 (groups 21 to 40) and becomes 20, tab 1.
    // -1 and 381 are refused and change nothing. Bases 380 and 100 lie behind "More", so tab 5 is
    // selected and its caption carries that range's name; at 100 panel 1 shows group 101, which is
    // empty. Only steps with notify set send the range line.
    const Step steps[] = {
        {39, true, true, 20, 1, "More", "Twenty-one", {"DIS CG RG,20"}},
        {-1, true, false, 20, 1, "More", "Twenty-one", {}},
        {381, true, false, 20, 1, "More", "Twenty-one", {}},
        {380, false, true, 380, 5, "Last (More)", "Three eighty-one", {}},
        {100, true, true, 100, 5, "Sixth (More)", "", {"DIS CG RG,100"}},
        {20, true, true, 20, 1, "More", "Twenty-one", {"DIS CG RG,20"}},
        {0, false, true, 0, 0, "More", "", {}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.newBase);
        recorder.down.clear();
        EXPECT_EQ(window->SetDisplayCartGroupRangeBase(s.newBase, s.notify), s.result);
        EXPECT_EQ(window->DisplayCartGroupRangeBase(), s.base);
        EXPECT_EQ(tabs().currentIndex(), s.tab);
        EXPECT_EQ(moreCaption(), s.more);
        EXPECT_EQ(panel(1).Caption(), s.firstPanel);
        EXPECT_EQ(recorder.down, s.lines);
    }
}

TEST_F(CartGroupPanels, PanelsShowTheNameOrTheFirstCartOrTheGroupNumber) {
    settings().CartGroup(43)->SetGroupName("Station idents");
    settings().CartGroup(44)->SetGroupName("Named, with carts");
    setCarts(2, 44, {"1001"});
    setCarts(2, 45, {"1001"});
    setCarts(1, 46, {"9999"}); // no such cart: no title to show
    // At base 40 panel n shows group 40+n. Group 43 has a name but no carts, so it is shown
    // disabled; 44's name wins over its cart; 45 shows its first cart's title; 46's only cart does
    // not exist, so it shows "Group 46" yet stays enabled; 47 has nothing and is blank and
    // disabled.
    window->SetDisplayCartGroupRangeBase(40, false);

    struct Case {
        int panel;
        const char* caption;
        bool enabled;
    };
    for (const Case& c :
         {Case{3, "Station idents", false}, Case{4, "Named, with carts", true},
          Case{5, "Harbour Bakery", true}, Case{6, "Group 46", true}, Case{7, "", false}}) {
        SCOPED_TRACE(c.panel);
        EXPECT_EQ(panel(c.panel).Caption(), c.caption);
        EXPECT_EQ(panel(c.panel).isEnabled(), c.enabled);
    }
}

TEST_F(CartGroupPanels, LengthLabelsShowWhatEachGroupPlaysNext) {
    // The demo's short carts: 1001 lasts 1 s, 1005 3 s.
    setCarts(1, 3, {"1005", "1001"});
    setCarts(2, 3, {"1001"});
    setCarts(1, 4, {"1001"});
    settings().CartGroup(5)->SetGroupName("Named, no carts");
    settings().CartGroup(6)->SetRequiredLength(30.0f);
    setCarts(1, 6, {"1001"});
    window->UpdateCartGroupDisplay();
    const auto labels = [&] {
        QStringList texts;
        for (int panel = 3; panel <= 6; ++panel)
            texts << window->CartGroupLengthCaption(panel);
        return texts;
    };
    settings().SetTimeStretchCartGroups(false);
    window->UpdateCartGroupDisplay();
    EXPECT_EQ(labels(), QStringList({"0:03", "0:01", "", "0:01"})) << "the longest of the splits";
    settings().SetTimeStretchCartGroups(true);
    window->UpdateCartGroupDisplay();
    EXPECT_EQ(labels(), QStringList({"0:03", "0:01", "", "0:30"})) << "stretched to 30 s";

    // Played in order: the next is the second cart.
    settings().SetTimeStretchCartGroups(false);
    // Playing group 3 on split 1 moves that split's next item to 1001, so the longest next length
    // drops to 0:01.
    ASSERT_TRUE(splits().CartGroupPlay(3, false, 0));
    EXPECT_EQ(window->CartGroupLengthCaption(3), "0:01");
}

TEST_F(CartGroupPanels, AClickPlaysBasePlusIndexOnEverySplitAndLightsItsPanelBriefly) {
    setCarts(1, 45, {"1001"});
    setCarts(2, 45, {"1012"});
    setCarts(1, 61, {"1002"});
    // With split 2's window active, a press on panel 5 (group 45) must also make split 1's window
    // active.
    window->SetDisplayCartGroupRangeBase(40, false);
    window->MdiArea()->setActiveSubWindow(window->SplitSubWindow(2));

    QTest::mouseClick(&panel(5), Qt::LeftButton);
    // One "CG PLAY 45" goes out, yet both splits start the group, each on its primary player
    // tagged "GRP:45".
    EXPECT_EQ(recorder.down, QStringList{"CG PLAY 45"});
    for (int n = 1; n <= 2; ++n) {
        EXPECT_EQ(splits().Split(n)->CGActive(1), 45) << n;
        EXPECT_EQ(gPlayers->Player(splits().Split(n)->CartGroupPrimaryPlayer())->Tag(), "GRP:45")
            << n;
    }
    EXPECT_EQ(panel(5).Highlight(), 1);
    EXPECT_EQ(window->MdiArea()->activeSubWindow(), window->SplitSubWindow(1));
    // The highlight must fall back to 0 by itself; QTRY_COMPARE keeps running the event loop until
    // it does or times out.
    QTRY_COMPARE(panel(5).Highlight(), 0);

    // A group played from elsewhere lights its panel only while its range is shown.
    ASSERT_TRUE(splits().CartGroupPlay(61, false, 0));
    for (int i = 1; i <= frmMain::kCartGroupPanels; ++i)
        EXPECT_EQ(panel(i).Highlight(), 0) << i;
    // A panel without carts cannot be pressed.
    recorder.down.clear();
    QTest::mouseClick(&panel(6), Qt::LeftButton);
    EXPECT_TRUE(recorder.down.isEmpty());
}

TEST_F(CartGroupPanels, TheMoreTabTogglesTheChooserWhoseButtonsChooseARangeOnce) {
    EXPECT_FALSE(window->CartGroupRangesVisible());
    // Pressing "More" selects tab 5 and opens the chooser, but keeps base 0 and sends no range
    // line.
    pressTabStrip(5.5);
    EXPECT_TRUE(window->CartGroupRangesVisible());
    EXPECT_TRUE(window->CartGroupRangeChooser()->isVisible());
    EXPECT_EQ(tabs().currentIndex(), 5);
    EXPECT_TRUE(recorder.rangeLines().isEmpty()) << "the More tab changes no range";
    EXPECT_EQ(window->DisplayCartGroupRangeBase(), 0);

    // Range button 3 sets base 40, (3-1)*20, selects tab 2, sends one range line and closes the
    // chooser.
    QTest::mouseClick(window->CartGroupRangePanel(3), Qt::LeftButton);
    EXPECT_EQ(recorder.rangeLines(), QStringList{"DIS CG RG,40"});
    EXPECT_EQ(window->DisplayCartGroupRangeBase(), 40);
    EXPECT_EQ(tabs().currentIndex(), 2);
    EXPECT_FALSE(window->CartGroupRangesVisible());
    EXPECT_FALSE(window->CartGroupRangeChooser()->isVisible());

    // Pressed twice, the More tab opens and closes the chooser and leaves the range.
    pressTabStrip(5.5);
    EXPECT_TRUE(window->CartGroupRangesVisible());
    pressTabStrip(5.5);
    EXPECT_FALSE(window->CartGroupRangesVisible());
    EXPECT_EQ(tabs().currentIndex(), 2);
    EXPECT_EQ(recorder.rangeLines(), QStringList{"DIS CG RG,40"});

    // On a range behind "More" the tab is already selected: the press still opens the chooser.
    window->SetDisplayCartGroupRangeBase(200, false);
    pressTabStrip(5.5);
    EXPECT_TRUE(window->CartGroupRangesVisible());
    EXPECT_EQ(window->DisplayCartGroupRangeBase(), 200);
    // A range set while the chooser is open closes it.
    EXPECT_TRUE(window->SetDisplayCartGroupRangeBase(60, false));
    EXPECT_FALSE(window->CartGroupRangesVisible());
    EXPECT_EQ(tabs().currentIndex(), 3);
}

// In the smallest main window every panel's name and every range name of the tabs reads whole,
// a name of two lines included: beside the length, over two lines or in a smaller size.
TEST_F(CartGroupPanels, TheStripReadsWholeInTheSmallestWindow) {
    const char* const names[] = {"Station ID",   "Riverside Pharmacy Morning",
                                 "Traffic bed",  "Sport sting",
                                 "Promo: Drive", "Weather bed"};
    for (int group = 1; group <= 6; ++group) {
        settings().CartGroup(group)->SetGroupName(names[group - 1]);
        setCarts(1, group, {"1005"});
    }
    // The range of the longest default name, behind "More".
    window->SetDisplayCartGroupRangeBase(380, false);
    window->UpdateCartGroupDisplay();
    window->resize(1000, 650);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    ASSERT_EQ(tabs().tabText(5), "Groups 381 to 400 (More)");
    window->SetDisplayCartGroupRangeBase(0, false);
    for (int index = 1; index <= 20; ++index) {
        const uPanel3& shown = panel(index);
        SCOPED_TRACE(shown.Caption().toStdString());
        // An empty result from InRoom means the caption fits its rectangle with the panel's flags.
        EXPECT_EQ(TextFits::InRoom(shown.CaptionFont(), shown.Caption(), shown.CaptionRect().size(),
                                   uPanel3::kCaptionFlags),
                  "");
        const QLabel* length = shown.findChild<QLabel*>();
        ASSERT_NE(length, nullptr);
        if (length->text().isEmpty())
            continue;
        // The length's text is taken as right-aligned, so its left edge is the label's right edge
        // plus one minus the text's width; the caption must end before it.
        const int lengthLeft = length->geometry().right() + 1 -
                               length->fontMetrics().horizontalAdvance(length->text());
        EXPECT_LT(shown.CaptionRect().right(), lengthLeft) << "runs into the length";
    }
    auto& strip = static_cast<uCartGroupTabs&>(tabs());
    // Tabs are checked at base 380 so the "More" tab carries "Groups 381 to 400 (More)"; no tab
    // may need cutting.
    window->SetDisplayCartGroupRangeBase(380, false);
    for (int tab = 0; tab < strip.count(); ++tab) {
        SCOPED_TRACE(strip.tabText(tab).toStdString());
        EXPECT_EQ(TextFits::InRoom(strip.CaptionFont(tab), strip.tabText(tab),
                                   strip.CaptionPlace(tab), uCartGroupTabs::kCaptionFlags),
                  "");
        EXPECT_EQ(strip.CutCaption(tab), "");
    }
}

// A range name too long for its tab even over two lines in the smallest size is cut, and shows
// whole as its tab's tooltip.
TEST_F(CartGroupPanels, TabCaptionsCutToFitTheSmallestWindowShowWholeAsTooltips) {
    settings().SetCartGroupRangeName(1, "The breakfast show's jingles, beds and sweepers");
    settings().SetCartGroupRangeName(2, "Sport && Weather at the weekend and on holidays");
    settings().SetCartGroupRangeName(3, "News");
    window->UpdateCartGroupTabs();
    window->resize(1000, 650);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    auto& strip = static_cast<uCartGroupTabs&>(tabs());
    // CutCaption gives the whole text of a tab whose caption was cut, with a doubled ampersand
    // shown as one, and an empty string for a tab that fits.
    EXPECT_EQ(strip.CutCaption(0), "The breakfast show's jingles, beds and sweepers");
    EXPECT_EQ(strip.CutCaption(1), "Sport & Weather at the weekend and on holidays");
    EXPECT_EQ(strip.CutCaption(2), "") << "a short name fits";
    for (int tab : {0, 1}) {
        const QRect place = tabs().tabRect(tab);
        // A tooltip event at the tab's centre, as hovering there would send, must show that tab's
        // whole text; hideText keeps the tooltip from outlasting the test.
        QHelpEvent help(QEvent::ToolTip, place.center(), tabs().mapToGlobal(place.center()));
        QApplication::sendEvent(&tabs(), &help);
        EXPECT_EQ(QToolTip::text(), strip.CutCaption(tab)) << tab;
    }
    QToolTip::hideText();
}

TEST_F(CartGroupPanels, ATabClickShowsItsRangeAndTellsTheNetwork) {
    // Tab 1 is base 20 and tab 4 base 80; each click sends its own range line and leaves the
    // chooser closed.
    pressTabStrip(1.5);
    EXPECT_EQ(window->DisplayCartGroupRangeBase(), 20);
    EXPECT_EQ(recorder.rangeLines(), QStringList{"DIS CG RG,20"});
    EXPECT_FALSE(window->CartGroupRangesVisible());
    pressTabStrip(4.5);
    EXPECT_EQ(window->DisplayCartGroupRangeBase(), 80);
    EXPECT_EQ(recorder.rangeLines(), (QStringList{"DIS CG RG,20", "DIS CG RG,80"}));
}

TEST_F(CartGroupPanels, HotKeysPressPanelsStepRangesAndToggleTheChooser) {
    // Modifier bits as ProcessGlobalHotKey takes them; every key here is expected to return 0.
    constexpr int kCtrl = 2;
    constexpr int kShift = 1;
    constexpr int kAlt = 4;
    // Ctrl+Alt+3 chooses range 3, base 40, and sends the range line like a tab click.
    EXPECT_EQ(window->ProcessGlobalHotKey('3', kCtrl | kAlt), 0);
    EXPECT_EQ(window->DisplayCartGroupRangeBase(), 40);
    EXPECT_EQ(recorder.rangeLines(), QStringList{"DIS CG RG,40"});

    setCarts(1, 53, {"1001"});
    window->UpdateCartGroupDisplay();
    // Ctrl+Shift+3 at base 40 plays group 53, the range's thirteenth group, and only that group.
    EXPECT_EQ(window->ProcessGlobalHotKey('3', kCtrl | kShift), 0);
    EXPECT_EQ(recorder.down.filter("CG PLAY"), QStringList{"CG PLAY 53"});
    EXPECT_EQ(splits().Split(1)->CGActive(1), 53);

    // Ctrl+Alt+0 opens the chooser, and pressed again closes it.
    EXPECT_EQ(window->ProcessGlobalHotKey('0', kCtrl | kAlt), 0);
    EXPECT_TRUE(window->CartGroupRangesVisible());
    EXPECT_EQ(window->ProcessGlobalHotKey('0', kCtrl | kAlt), 0);
    EXPECT_FALSE(window->CartGroupRangesVisible());
}

// A hot key is carried out once wherever the focus is: in a split window, in a control of it
// that uses keys itself, or in the main window's window area.
TEST_F(CartGroupPanels, AHotKeyIsCarriedOutOnceWhereverTheFocusIs) {
    window->show();
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    auto* split = qobject_cast<frmSplitDisplay*>(window->SplitSubWindow(1)->widget());
    ASSERT_NE(split, nullptr);
    // The log player's list handles keys itself, and the window area belongs to the main window
    // rather than a split; a hot key must still be carried out from each.
    const QList<QPair<const char*, QWidget*>> focusPlaces = {
        {"split window", split},
        {"its log player's list", split->LogPlayerControl()->ItemList()},
        {"the window area", window->findChild<QMdiArea*>()}};
    setCarts(1, 1, {"1001"});
    window->UpdateCartGroupDisplay();

    struct Key {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        std::function<void(const std::string& where)> check;
    };
    // Each check asks for exactly one line of its kind, so a key carried out by both the focused
    // control and the main window fails.
    const QList<Key> keys = {
        {"Ctrl+Space", Qt::Key_Space, Qt::ControlModifier,
         [&](const std::string& where) {
             // Ctrl+Space sends one "LOG GO", keeps the cued 10:00:00 break current and leaves the
             // log running.
             EXPECT_EQ(recorder.down.filter("LOG GO"), QStringList{"LOG GO"}) << where;
             EXPECT_EQ(splits().GetCurrentBreakDate().Seconds, seconds("10:00:00")) << where;
             EXPECT_TRUE(splits().LogRunning()) << where;
         }},
        {"Ctrl+1", Qt::Key_1, Qt::ControlModifier,
         [&](const std::string& where) {
             EXPECT_EQ(recorder.down.filter("CG PLAY"), QStringList{"CG PLAY 1"}) << where;
         }},
        {"Ctrl+Alt+0", Qt::Key_0, Qt::ControlModifier | Qt::AltModifier,
         [&](const std::string& where) { EXPECT_TRUE(window->CartGroupRangesVisible()) << where; }},
    };
    for (const auto& [placeName, place] : focusPlaces) {
        for (const Key& key : keys) {
            const QString where = QString("%1 with the focus in the %2").arg(key.name, placeName);
            // Each press starts from a quiet station.
            splits().KillAllOutput(false, 0);
            splits().BreakCueSD(SDDateTime::fromDate(day(), seconds("10:00:00")), true, true, false,
                                true, 0, false);
            window->HideCartGroupRangeDisplay();
            recorder.down.clear();
            place->setFocus();
            // The focus is checked first so a failure names the place where it could not be put,
            // not the key's effect.
            ASSERT_EQ(QApplication::focusWidget(), place) << where.toStdString();
            QTest::keyClick(place, key.key, key.modifiers);
            key.check(where.toStdString());
        }
    }
}

// A split window standing in for the program's own: it counts the range pushes to its clients.
class PushCountingWindow : public QWidget, public ISplitDisplay {
public:
    // One entry per SendCurrentDisplayInformation call: its destination and forceSend.
    QList<QPair<int, bool>> pushes;
    void CheckForFutureLogFiles() override {}
    bool SendCurrentDisplayInformation(int destination, bool forceSend) override {
        pushes.append({destination, forceSend});
        return true;
    }
};

class CartGroupPanelsWithCountingWindows : public CartGroupPanels {
protected:
    void adjustServices(frmMain::Services& services) override {
        // Each split the window builds gets a counting window in place of its display, used both
        // as the window's widget and its ISplitDisplay; counting keeps them in build order.
        services.MakeSplitWindow = [this](cSplit&) {
            auto* made = new PushCountingWindow;
            counting.append(made);
            return frmMain::SplitWindow{made, made};
        };
    }
    QList<PushCountingWindow*> counting;
};

TEST_F(CartGroupPanelsWithCountingWindows, EveryRangeSetIsPushedByEverySplitWindow) {
    // The fixture's two splits give two windows; pushes made while building the window are cleared
    // before counting.
    ASSERT_EQ(counting.size(), 2);
    for (PushCountingWindow* one : counting)
        one->pushes.clear();
    // A range set without notify sends no network line, yet each split window pushes once, to
    // destination 0 without forcing.
    EXPECT_TRUE(window->SetDisplayCartGroupRangeBase(40, false));
    EXPECT_TRUE(recorder.rangeLines().isEmpty());
    for (PushCountingWindow* one : counting)
        EXPECT_EQ(one->pushes, (QList<QPair<int, bool>>{{0, false}}));
    // 400 is past the last base, 380, so it is refused and no window pushes again.
    EXPECT_FALSE(window->SetDisplayCartGroupRangeBase(400, false));
    for (PushCountingWindow* one : counting)
        EXPECT_EQ(one->pushes.size(), 1) << "a refused base pushes nothing";
}

} // namespace
