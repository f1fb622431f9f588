#include "AudioTestHelpers.h"
#include "ColourValue.h"
#include "FakePlayoutClient.h"
#include "HeldCatalogueText.h"
#include "IGeneralUtility.h"
#include "INetworkMaster.h"
#include "IPlayoutGeneral.h"
#include "ISplitDisplay.h"
#include "LinkSettings.h"
#include "MainWindowFixture.h"
#include "ModalDriver.h"
#include "PlayerCodes.h"
#include "PrivateProfile.h"
#include "ProfileIni.h"
#include "QtPrinters.h"
#include "ShellGlobals.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "TextFits.h"
#include "bwGeneral.h"
#include "cCartGroupSplit.h"
#include "cCartStore.h"
#include "cNetworkControl.h"
#include "cNetworkMoment.h"
#include "cProgramRoot.h"
#include "cQVTFileSource.h"
#include "cSettings.h"
#include "cSplit.h"
#include "cSplits.h"
#include "frmEditBreak.h"
#include "frmNetworkMaster.h"
#include "frmSplitDisplay.h"
#include "frmSplitSettings.h"
#include "uHoverButton.h"
#include "uLogPicture.h"
#include "uLogPlayer.h"
#include "uPanel3.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTreeWidget>

namespace {

class MainWindow : public MainWindowFixture {
protected:
    cSplits& splits() { return *window->Splits(); }
    float currentBreak() { return splits().GetCurrentBreakDate().Seconds; }
    int logPlayerStatus(int split) { return gPlayers->Player(3 * split - 2)->Status(); }
    float shownBreak(int split) {
        return splits().SplitDisplay(split) ? splits().SplitDisplay(split)->DisplayBreakTime()
                                            : -2.0f;
    }
    void click(const char* button) {
        uHoverButton* found = window->TransportButton(button);
        ASSERT_NE(found, nullptr) << button;
        QTest::mouseClick(found, Qt::LeftButton);
    }
};

TEST_F(MainWindow, LoadsOneWindowAndMenuEntryPerSplitAndStartsTheTick) {
    ASSERT_EQ(splits().NumberSplits(), 2);
    ASSERT_NE(window->SplitSubWindow(1), nullptr);
    ASSERT_NE(window->SplitSubWindow(2), nullptr);
    EXPECT_EQ(window->SplitSubWindow(3), nullptr);
    EXPECT_EQ(window->SplitSubWindow(1)->windowTitle(), "1 : North");
    QStringList captions;
    for (QAction* entry : window->SplitMenuEntries(true))
        captions << entry->text();
    EXPECT_EQ(captions, QStringList({"&1 : North", "&2 : South"}));
    EXPECT_EQ(window->SplitMenuEntries(false).size(), 2);
    EXPECT_TRUE(window->TickTimer().isActive());
    EXPECT_EQ(window->TickTimer().interval(), 100);
    // The demo's break of 10:00 is cued on both splits at 09:58:30.
    EXPECT_EQ(currentBreak(), seconds("10:00:00"));
    EXPECT_EQ(network.loads, 1);
    EXPECT_TRUE(window->PlayersStripShown());
    EXPECT_EQ(window->MiniPlayerCount(), 12);
    EXPECT_TRUE(window->SettingsMenu()->isVisible());
    EXPECT_EQ(window->StatusPanelText("logging"), "Logging OK");
    EXPECT_EQ(window->StatusPanelText("audio"), "Audio: silent output (no sound server)");
}

TEST_F(MainWindow, TheLoggingPanelSaysSoWhileARecordCannotBeWritten) {
    splits().SetRecordProblem(2, "Cannot append to 'AD101115.rec': No space left on device");
    EXPECT_EQ(window->StatusPanelText("logging"), "Logging FAILED");
    auto* panel = window->findChild<QLabel*>("logging");
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->toolTip().contains("No space left on device"));
    splits().SetRecordProblem(2, QString()); // the next record went in
    EXPECT_EQ(window->StatusPanelText("logging"), "Logging OK");
    EXPECT_TRUE(panel->toolTip().isEmpty());
}

TEST_F(MainWindow, TheLoggingPanelCountsTheErrorLogLinesThatWaitForTheDisk) {
    splits().SetWaitingErrorLogLines(1, 2);
    splits().SetWaitingErrorLogLines(2, 1);
    EXPECT_EQ(window->StatusPanelText("logging"), "Logging FAILED (3 waiting)");
    auto* panel = window->findChild<QLabel*>("logging");
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->toolTip().contains("3 error log lines wait"))
        << panel->toolTip().toStdString();
    splits().SetWaitingErrorLogLines(1, 0);
    splits().SetWaitingErrorLogLines(2, 0);
    EXPECT_EQ(window->StatusPanelText("logging"), "Logging OK");
}

// A debug log the disk refuses is said in the logging panel as soon as it is, with why, and no
// longer once a line goes in again.
TEST_F(MainWindow, TheLoggingPanelSaysSoWhileTheDebugLogCannotBeWritten) {
    IGeneralUtility::SetDebugLevel(5);
    IGeneralUtility::SetDebugPath(TestEnvironment::dataRoot() + "/debug/");
    const QString file = bwGeneral::CurrentDebugLogFile();
    ASSERT_TRUE(QDir().mkpath(file)); // a folder in the file's place refuses it
    testing::internal::CaptureStderr();
    bwGeneral::WriteDebugLog("refused");
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return window->StatusPanelText("logging") == "Debug log FAILED"; }, 5000))
        << window->StatusPanelText("logging").toStdString();
    auto* panel = window->findChild<QLabel*>("logging");
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->toolTip().contains("The debug log cannot be written to '" + file + "'"))
        << panel->toolTip().toStdString();
    ASSERT_TRUE(QDir(file).removeRecursively());
    bwGeneral::WriteDebugLog("in again");
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return window->StatusPanelText("logging") == "Logging OK"; }, 5000));
    testing::internal::CaptureStderr();
    bwGeneral::ResetDebugLogState();
    testing::internal::GetCapturedStderr();
    IGeneralUtility::SetDebugLevel(0);
    IGeneralUtility::SetDebugPath(QString());
}

TEST_F(MainWindow, SplitWindowsStandSideBySideAcrossTheClientArea) {
    const QRect first = window->SplitSubWindow(1)->geometry();
    const QRect second = window->SplitSubWindow(2)->geometry();
    EXPECT_EQ(first.left(), 0);
    EXPECT_EQ(first.width(), second.width());
    EXPECT_LE(std::abs(second.left() - first.width()), 1);
    EXPECT_EQ(first.height(), second.height());
}

TEST_F(MainWindow, SplitWindowsTakeTheSpaceOfTheCartGroupStripWhenItIsHidden) {
    window->show();
    const QWidget* area = window->findChild<QMdiArea*>()->viewport();
    for (const bool shown : {false, true, false}) {
        window->SetCartGroupsShown(shown);
        // Whatever the window still had to lay out is done: the area has its final width.
        QCoreApplication::processEvents();
        const QRect first = window->SplitSubWindow(1)->geometry();
        const QRect second = window->SplitSubWindow(2)->geometry();
        EXPECT_EQ(first.left(), 0) << shown;
        EXPECT_LE(std::abs(second.right() - (area->width() - 1)), 1)
            << "a gap on the right with the strip " << (shown ? "shown" : "hidden");
        EXPECT_LE(std::abs(second.left() - first.width()), 1) << shown;
    }
}

// The demo's splits carry breaks of the same lengths but one that differs on purpose: the
// log display shows the current break, the playing break and the differing one each in its
// own colour.
TEST_F(MainWindow, TheDemoBreaksAgreeBetweenTheSplitsButOneThatDiffersOnPurpose) {
    const auto states = [&](int split) {
        auto* display = qobject_cast<frmSplitDisplay*>(window->SplitSubWindow(split)->widget());
        display->UpdateLogDisplay(false);
        QStringList shown;
        for (const LogDisplay::Block& block : display->BreakBlocks()) {
            const QString time = QTime(0, 0).addSecs(int(block.BreakTime)).toString("HH:mm");
            switch (block.State) {
            case LogDisplay::BlockState::Normal:
                break;
            case LogDisplay::BlockState::Current:
                shown << time + " current";
                break;
            case LogDisplay::BlockState::Playing:
                shown << time + " playing";
                break;
            case LogDisplay::BlockState::Mismatch:
                shown << time + " differs";
                break;
            }
        }
        return shown;
    };
    window->resize(1280, 1600); // room for a few breaks
    for (int split = 1; split <= 2; ++split)
        EXPECT_EQ(states(split), QStringList({"10:00 current", "10:03 differs"})) << split;
    click("cmdPlayBreak");
    ASSERT_TRUE(WaitUntil([&] { return logPlayerStatus(1) == PlayerCodes::kStatusPlaying; }));
    EXPECT_EQ(states(1), QStringList({"10:00 playing", "10:03 differs"}));
}

// A cart without audio whose first text field lists carts stands for them when it is dropped on
// a break: they go in front of the break's items, the last listed first.
TEST_F(MainWindow, AListCartDroppedOnABreakPutsTheCartsOfItsTextInFront) {
    auto* store = dynamic_cast<cCartStore*>(gPlayoutGeneral->Audio());
    ASSERT_NE(store, nullptr);
    CartRecord list;
    list.Reference = "3000";
    list.Title = "Package";
    list.ExtraText1 = "1005,1012";
    ASSERT_TRUE(store->AddCart(list));
    ASSERT_EQ(store->GetItem("3000")->Length(), 0.0f);

    auto* display = qobject_cast<frmSplitDisplay*>(window->SplitSubWindow(1)->widget());
    ASSERT_NE(display, nullptr);
    display->UpdateLogDisplay(false);
    ASSERT_FALSE(display->BreakBlocks().isEmpty());
    const LogDisplay::Block first = display->BreakBlocks().first();
    ASSERT_TRUE(display->LogDrop("!BWHardDiskItem Reference=3000", first.StartY + 5.0));
    const LogItemsPtr items = splits().Split(1)->GetBreak(first.BreakIndex, 1, false);
    ASSERT_TRUE(items && items->Count() >= 3);
    EXPECT_EQ(items->Item(1)->CartReference(), "1012");
    EXPECT_EQ(items->Item(2)->CartReference(), "1005");
    EXPECT_NE(items->Item(3)->CartReference(), "3000");
}

// The demo with two, three or four splits, in the smallest main window.
class MainWindowWithMoreSplits : public MainWindow, public testing::WithParamInterface<int> {
protected:
    void adjustDemo(DemoProfile::Options& options) override { options.Splits = GetParam(); }
};

// Every text of a split window reads whole: its caption, the titles of its breaks, every title
// and length of its log player and every caption of its players and status area; no split
// window lies over the next nor is cut by it.
TEST_P(MainWindowWithMoreSplits, TheSplitWindowsReadWholeInTheSmallestWindow) {
    window->show();
    window->resize(window->minimumSize());
    ASSERT_EQ(window->size(), QSize(1000, 650));
    QCoreApplication::processEvents();
    const int count = GetParam();
    for (int n = 1; n <= count; ++n) {
        SCOPED_TRACE(n);
        QMdiSubWindow* place = window->SplitSubWindow(n);
        ASSERT_NE(place, nullptr);
        const int right = n < count ? window->SplitSubWindow(n + 1)->geometry().left()
                                    : place->mdiArea()->viewport()->width();
        EXPECT_LE(place->geometry().right(), right) << "lies over what stands right of it";
        auto* display = qobject_cast<frmSplitDisplay*>(place->widget());
        ASSERT_NE(display, nullptr);
        display->UpdateLogDisplay(false);
        EXPECT_TRUE(place->rect().contains(display->geometry()))
            << "the window's own width is cut by its place";

        const auto* caption = display->findChild<uPanel3*>();
        ASSERT_NE(caption, nullptr);
        EXPECT_LE(caption->fontMetrics().horizontalAdvance(caption->Caption()),
                  caption->width() - 8)
            << caption->Caption().toStdString();
        ASSERT_FALSE(display->BreakBlocks().isEmpty());
        int titles = 0;
        for (const LogDisplay::Block& block : display->BreakBlocks()) {
            for (const LogDisplay::Row& row : block.Rows) {
                EXPECT_FALSE(row.Title.contains(QChar(0x2026))) << row.Title.toStdString();
                ++titles;
            }
        }
        EXPECT_GT(titles, 0);
        const QTreeWidget* items = display->LogPlayerControl()->ItemList();
        ASSERT_GT(items->topLevelItemCount(), 1);
        for (int row = 0; row < items->topLevelItemCount(); ++row) {
            for (const int column : {0, 1}) {
                const QModelIndex cell = items->model()->index(row, column);
                EXPECT_EQ(TextFits::Cell(*items, cell), "");
                EXPECT_LE(items->visualRect(cell).height(), items->viewport()->height())
                    << "a row the list cannot show whole: " << cell.data().toString().toStdString();
            }
        }
        for (const char* name : {"pnlFutureLogStatus", "pnlQVTStatus", "pnlRemoteStatus"})
            EXPECT_NE(display->findChild<QLabel*>(name), nullptr) << name;
        for (const QLabel* label : display->findChildren<QLabel*>()) {
            const QString shown = label->text();
            if (!label->isVisible() || shown.isEmpty())
                continue;
            EXPECT_FALSE(shown.contains(QChar(0x2026))) << shown.toStdString();
            if (label->wordWrap())
                EXPECT_LE(label->heightForWidth(label->width()), label->height())
                    << shown.toStdString();
            else
                EXPECT_LE(label->fontMetrics().horizontalAdvance(shown),
                          label->contentsRect().width())
                    << shown.toStdString();
        }
    }
}

// An advert's title of 719 characters in every split's log player leaves each break list half
// of the room it had, the current break still shown at its top.
TEST_P(MainWindowWithMoreSplits, ALongTitleLeavesEveryBreakListItsRoomInTheSmallestWindow) {
    window->show();
    window->resize(window->minimumSize());
    QCoreApplication::processEvents();
    const QString words = QStringLiteral("Northgate Garden Centre Spring Sale every weekend ");
    const QString title = words.repeated(15).left(719);
    for (int n = 1; n <= GetParam(); ++n) {
        SCOPED_TRACE(n);
        auto* display = qobject_cast<frmSplitDisplay*>(window->SplitSubWindow(n)->widget());
        ASSERT_NE(display, nullptr);
        const int room = display->LogPicture()->height();
        splits().Split(n)->CurrentBreak()->Item(1)->SetTitle(title);
        display->LogPlayerControl()->UpdateItemList(true);
        EXPECT_GT(display->LogPlayerControl()->ExtraHeight(), room / 2);
        EXPECT_GE(display->LogPicture()->height(), room / 2);
        ASSERT_FALSE(display->BreakBlocks().isEmpty());
        EXPECT_EQ(display->BreakBlocks().first().BreakTime, seconds("10:00:00"));
    }
}

INSTANTIATE_TEST_SUITE_P(Splits, MainWindowWithMoreSplits, testing::Values(2, 3, 4));

TEST_F(MainWindow, FewerSplitsAfterTheSettingsRemoveTheirWindowsAndEntries) {
    splits().Settings().SetNumberSplits(1);
    ASSERT_TRUE(window->LoadSettings());
    EXPECT_NE(window->SplitSubWindow(1), nullptr);
    EXPECT_EQ(window->SplitSubWindow(2), nullptr);
    EXPECT_EQ(window->SplitMenuEntries(true).size(), 1);
    EXPECT_EQ(splits().SplitDisplay(2), nullptr);
    splits().Settings().SetNumberSplits(2);
    ASSERT_TRUE(window->LoadSettings());
    EXPECT_NE(window->SplitSubWindow(2), nullptr);
    EXPECT_EQ(window->SplitMenuEntries(false).size(), 2);
}

// Loaded again after the day's last break (the demo's last is 11:57), the profile cues the next
// day's first break and holds its adverts, as when that last break has played.
TEST_F(MainWindow, LoadingTheProfileAfterTheDaysLastBreakCuesTheNextDaysFirst) {
    ASSERT_EQ(currentBreak(), seconds("10:00:00"));
    Clock::setNow(QDateTime(day(), QTime(12, 30)));
    ASSERT_TRUE(window->LoadSettings());

    const SDDateTime nextDaysFirst = SDDateTime::fromDate(day().addDays(1), 6 * 3600);
    EXPECT_EQ(splits().GetCurrentBreakDate(), nextDaysFirst);
    for (int n = 1; n <= 2; ++n) {
        SCOPED_TRACE(n);
        const LogItemsPtr& held = splits().Split(n)->CurrentBreak();
        ASSERT_GT(held->Count(), 0);
        EXPECT_EQ(held->Item(1)->BreakDate(), nextDaysFirst.Day);
    }
}

struct CaptionCase {
    const char* name;
    std::int32_t masterMode;
    bool serialEnabled;
    std::int32_t serialMode;
    INetworkMasterWindow::LinkStates states;
    QString caption;
    quint32 colour;
};

class MasterCaption : public MainWindowFixture, public testing::WithParamInterface<CaptionCase> {};

TEST_P(MasterCaption, FollowsTheModeAndTheLinkState) {
    const CaptionCase& c = GetParam();
    cNetworkControl& links = window->Splits()->Settings().NetworkControl();
    links.SetMasterMode(c.masterMode);
    links.SetMasterAddress("10.1.1.7");
    links.SetSerialEnabled(c.serialEnabled);
    links.SetSerialMode(c.serialMode);
    links.SetSerialRemoteAddress("rcs:5000");
    links.SetSerialPortNumber(7000);
    network.states = c.states;
    window->UpdateNetMasterCaption();
    EXPECT_EQ(window->MasterStatusCaption(), c.caption);
    EXPECT_EQ(window->MasterStatusColour(), c.colour);
}

INetworkMasterWindow::LinkStates playout(int state) {
    INetworkMasterWindow::LinkStates s;
    s.PlayoutState = state;
    s.PlayoutClientName = "Studio A";
    return s;
}
INetworkMasterWindow::LinkStates remote(bool connected, bool active) {
    INetworkMasterWindow::LinkStates s;
    s.RemoteConnected = connected;
    s.RemoteActive = active;
    return s;
}
INetworkMasterWindow::LinkStates serial(bool connected, bool listening, int connections) {
    INetworkMasterWindow::LinkStates s;
    s.SerialConnected = connected;
    s.SerialActive = connected;
    s.SerialListening = listening;
    s.SerialConnections = connections;
    return s;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MasterCaption,
    testing::Values(CaptionCase{"NotConfigured",
                                0,
                                false,
                                0,
                                {},
                                " Master: (Not Configured)",
                                ColourValue::kButtonFace},
                    CaptionCase{"PlayoutControlled", 1, false, 0, playout(3),
                                " Master: Connected to Studio A", 65280},
                    CaptionCase{"PlayoutListening", 1, false, 0, playout(1),
                                " Master: (No Tavrin Connection)", 65535},
                    CaptionCase{"PlayoutOff", 1, false, 0, playout(0), " Master: (Off)", 255},
                    CaptionCase{"RemoteConnected", 2, false, 0, remote(true, true),
                                " Master: Connected to 10.1.1.7", 65280},
                    CaptionCase{"RemoteTrying", 2, false, 0, remote(false, true),
                                " Master: Not connected to 10.1.1.7", 65535},
                    CaptionCase{"RemoteOff", 2, false, 0, remote(false, false), " Master: (Off)",
                                255},
                    CaptionCase{"SerialSwitchedOff", 3, false, 0, {}, " Master: ", 0},
                    CaptionCase{"TcpClientConnected", 3, true, 0, serial(true, false, 0),
                                " Master: Serial: rcs:5000 ", 65280},
                    CaptionCase{"TcpClientDown", 3, true, 0, serial(false, false, 0),
                                " Master: Serial: rcs:5000 ", 255},
                    CaptionCase{"ListenerWithClient", 3, true, 1, serial(false, true, 1),
                                " Master: Serial: TCP 7000 ", 65280},
                    CaptionCase{"ListenerWaiting", 3, true, 1, serial(false, true, 0),
                                " Master: Serial: TCP 7000 ", 65535},
                    CaptionCase{"ComPortOpen", 3, true, 2, serial(true, false, 0),
                                " Master: Serial: Com7000 ", 65280},
                    CaptionCase{"UnknownSerialMode", 3, true, 5, {}, " Master:  ", 0}),
    [](const testing::TestParamInfo<CaptionCase>& info) { return info.param.name; });

TEST_F(MainWindow, CaptionsAreWrittenOnlyWhenTheyChange) {
    cNetworkControl& links = splits().Settings().NetworkControl();
    links.SetMasterMode(2);
    links.SetMasterAddress("10.1.1.7");
    links.SetAllowSlaveConnections(true);
    network.states = remote(true, true);
    network.slaves = 2;
    network.splits = 5;
    window->UpdateNetMasterCaption();
    EXPECT_EQ(window->StatusPanelText("netslaves"), "Slaves: 2  (Splits: 5)");
    const int writes = window->CaptionWrites();
    window->UpdateNetMasterCaption();
    window->UpdateLoggingCaption();
    EXPECT_EQ(window->CaptionWrites(), writes);
    network.states = remote(false, true);
    window->UpdateNetMasterCaption();
    EXPECT_EQ(window->CaptionWrites(), writes + 2); // caption and colour
    // Slaves not allowed: not configured, whatever is connected.
    links.SetAllowSlaveConnections(false);
    window->UpdateNetMasterCaption();
    EXPECT_EQ(window->StatusPanelText("netslaves"), "Slaves: (Not Configured)");
}

TEST_F(MainWindow, TheSlavesPanelListsOnlyNetworkComputers) {
    network.connections = {{"TavrinNet3", "3.1", "10.0.0.5", true, 1, 3},
                           {"Play-out", "9", "10.0.0.6", false, 0, 0},
                           {"", "", "", true, 0, 0}};
    window->StatusPanelClicked("netslaves");
    ASSERT_EQ(TestEnvironment::shownMessages().size(), 1);
    EXPECT_EQ(TestEnvironment::shownMessages()[0].text,
              "There are currently 1 Slaves connected:\n\nSlave: 10.0.0.5\n --> TavrinNet3 v3.1 "
              "(Number Slaves: 1, Total Number Splits:3)\n\n");
    network.connections.clear();
    window->StatusPanelClicked("netslaves");
    EXPECT_EQ(TestEnvironment::shownMessages().last().text,
              "There are no Slaves currently connected.");
    window->StatusPanelClicked("logging");
    EXPECT_EQ(TestEnvironment::shownMessages().size(), 2);
}

// The demo profile as a master whose control port for the play-out system listens on a free
// port of the loopback address.
bool controlPortOnLoopback(quint16& port) {
    {
        QTcpServer free;
        if (!free.listen(QHostAddress::LocalHost, 0))
            return false;
        port = free.serverPort();
    }
    const QString settings =
        ProfileIni::ProfileFolder(DemoProfile::kProfileName) + QStringLiteral("/Settings.ini");
    qputenv(LinkSettings::kListenAddressVariable, "127.0.0.1");
    return PrivateProfile::writeString("Network", "MasterMode", "1", settings) &&
           PrivateProfile::writeString("Network", "MasterTavrinControlPort", QString::number(port),
                                       settings);
}

// The play-out system's control port on the real network master, on the loopback address.
class MainWindowLinksAtStart : public MainWindow {
protected:
    // A window of a split that does nothing but note, as the start-up makes it, whether the
    // control port takes a peer then.
    class NotingSplitWindow : public QWidget, public ISplitDisplay {
    public:
        explicit NotingSplitWindow(quint16 port) : TakenDuringTheStart(taken(port)) {}
        void CheckForFutureLogFiles() override {}
        const bool TakenDuringTheStart;
    };
    // Without turning the event loop: the system takes a peer for a port that listens.
    static bool taken(quint16 port) {
        QTcpSocket peer;
        peer.connectToHost(QHostAddress::LocalHost, port);
        return peer.waitForConnected(10000);
    }

    void adjustServices(frmMain::Services& services) override {
        services.NetworkMaster = nullptr;
        ASSERT_TRUE(controlPortOnLoopback(port));
        services.MakeSplitWindow = [this](cSplit&) {
            made.append(new NotingSplitWindow(port));
            return frmMain::SplitWindow{made.last(), made.last()};
        };
    }
    // Before the event loop has turned once the window loaded, so before it has painted.
    bool waitsForStartWork() const override { return false; }
    void SetUp() override {
        MainWindow::SetUp();
        takenOnceLoaded = taken(port);
    }
    void TearDown() override {
        MainWindow::TearDown();
        qunsetenv(LinkSettings::kListenAddressVariable);
    }

    quint16 port = 0;
    QList<NotingSplitWindow*> made;
    bool takenOnceLoaded = false;
};

// A peer that found the control port open while the program still starts would wait behind
// the rest of the start-up's work for its answers, the window's first painting included: the
// port opens once that work is done.
TEST_F(MainWindowLinksAtStart, TheControlPortListensOnceTheStartUpWorkIsDone) {
    ASSERT_EQ(made.size(), 2);
    EXPECT_FALSE(made[0]->TakenDuringTheStart);
    EXPECT_FALSE(made[1]->TakenDuringTheStart);
    EXPECT_FALSE(takenOnceLoaded);
    FakePlayoutClient playout;
    ASSERT_TRUE(playout.connectAsSoonAsListening(QStringLiteral("127.0.0.1"), port, 10000));
    playout.hello(QStringLiteral("Status"), QStringLiteral("Test"));
    playout.askStatus();
    EXPECT_TRUE(FakePlayoutClient::waitFor([&] { return playout.statusAnswers() == 1; }));
}

// The item store's first read held before it has the catalogue's text, as at a large catalogue:
// the window loads and shows without waiting for it. The master's lines go to a recorder.
class MainWindowWhileTheStoreReads : public MainWindow {
protected:
    // Held from just before the window loads, after the demo profile is made; group 3 holds
    // carts in both splits and has no name, so its panel shows its first cart's title.
    void adjustServices(frmMain::Services&) override {
        const QString profile = ProfileIni::ProfileFolder(DemoProfile::kProfileName);
        for (int split = 1; split <= 2; ++split)
            TestFiles::write(profile + QStringLiteral("/SplitCartGroups%1.ini").arg(split),
                             "[CartGroup3]\r\nHDReference1=1004\r\nHDReference2=1005\r\n");
        text.emplace();
    }
    bool waitsForStartWork() const override { return false; }
    void SetUp() override {
        MainWindow::SetUp();
        cSplits::Links links = splits().GetLinks();
        links.NetworkMaster = &recorder;
        splits().SetLinks(links);
        cNetworkControl& control = splits().Settings().NetworkControl();
        control.SetRespondLogPlayCommands(true);
        control.SetRespondLogOtherCommands(true);
    }
    void TearDown() override {
        if (text)
            text->Go();
        MainWindow::TearDown();
    }
    // A line from the network master, as it arrives on its link.
    bool fromMaster(const QString& line) {
        return window->Root()->NetworkMaster()->ProcessMessage("[F:Master]", line, true,
                                                               INetworkMaster::nrMasterLink, false);
    }
    static QString breakText(const char* time) {
        return QDateTime(day(), QTime::fromString(time, "HH:mm:ss"))
            .toString("yyyy-MM-ddThh:mm:ss");
    }
    // No split names a break whose items it does not hold.
    void expectNoBreakNamedUnheld() {
        for (int i = 1; i <= splits().NumberSplits(); ++i) {
            const cSplit& split = *splits().Split(i);
            EXPECT_TRUE(split.GetCurrentBreakIndex() == 0 || split.CurrentBreak()->Count() > 0)
                << "split " << i << " names break " << split.GetCurrentBreakIndex();
        }
    }
    // Both splits hold the break, loaded.
    void expectHeld(const char* time) {
        for (int i = 1; i <= splits().NumberSplits(); ++i) {
            EXPECT_EQ(splits().Split(i)->GetCurrentBreakDate().Seconds, seconds(time)) << i;
            EXPECT_GT(splits().Split(i)->CurrentBreak()->Count(), 0) << i;
        }
    }

    std::optional<HeldCatalogueText> text;
    RecordingNetwork recorder;
};

TEST_F(MainWindowWhileTheStoreReads, TheBreakDueNowIsCuedAndTheTickStartsOnceTheTextIsRead) {
    EXPECT_TRUE(text->Holding()) << "the window waited for the store's first read";
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->TickTimer().isActive());
    // The day's log is open, and no break is current until one is loaded.
    EXPECT_TRUE(splits().Split(1)->HasLogItems());
    expectNoBreakNamedUnheld();
    EXPECT_EQ(splits().GetCurrentBreakDate().Day, 0);

    text->Go();
    ASSERT_TRUE(StartWorkDone(*window));
    EXPECT_EQ(currentBreak(), seconds("10:00:00"));
    expectHeld("10:00:00");
}

// A break cued before the start's own cue came, by the network or a key, stands.
TEST_F(MainWindowWhileTheStoreReads, ABreakCuedMeanwhileStands) {
    text->Go();
    const SDDateTime later = SDDateTime::fromDate(day(), seconds("10:06:00"));
    ASSERT_TRUE(splits().BreakCueSD(later, true, true, false, true, 0, false));
    ASSERT_TRUE(StartWorkDone(*window));
    EXPECT_EQ(splits().GetCurrentBreakDate(), later);
    expectHeld("10:06:00");
}

// A master's cue of a later break before the text is read: the start's cue of the break due,
// then the master's.
TEST_F(MainWindowWhileTheStoreReads, AMastersCueMeanwhileIsHeldOnceTheTextIsRead) {
    ASSERT_TRUE(fromMaster("LOG CUE " + breakText("10:06:00") + ",1"));
    EXPECT_EQ(splits().GetCurrentBreakDate().Day, 0) << "the cue waits, not the main thread";
    expectNoBreakNamedUnheld();

    text->Go();
    ASSERT_TRUE(StartWorkDone(*window));
    expectHeld("10:06:00");
    EXPECT_EQ(logPlayerStatus(1), PlayerCodes::kStatusCued);
}

// A cart group played before the text is read plays once it is, its carts looked up only then.
TEST_F(MainWindowWhileTheStoreReads, ACartGroupPlayedMeanwhilePlaysOnceTheTextIsRead) {
    for (int split = 1; split <= 2; ++split)
        splits().Split(split)->GetCartGroupSplit(3)->SetHDReferences({"1001"});
    EXPECT_TRUE(splits().CartGroupPlay(3, true, 0));
    EXPECT_EQ(splits().CGActive(1), 0) << "the play waits, not the main thread";
    EXPECT_TRUE(recorder.down.isEmpty());

    text->Go();
    ASSERT_TRUE(StartWorkDone(*window));
    for (int split = 1; split <= 2; ++split)
        EXPECT_EQ(splits().Split(split)->CGActive(1), 3) << split;
    EXPECT_EQ(splits().CGStatus(1), PlayerCodes::kStatusPlaying);
    EXPECT_EQ(recorder.down, QStringList{"CG PLAY 3"});
}

// The cart-group panels show what the settings say while the store reads, and the carts' title
// and length once it answers.
TEST_F(MainWindowWhileTheStoreReads, CartGroupPanelsShowTheirCartsOnceTheStoreAnswers) {
    ASSERT_TRUE(text->Holding());
    uPanel3* panel = window->CartGroupPanel(3);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->Caption(), "Group 3");
    EXPECT_TRUE(panel->isEnabled());
    EXPECT_EQ(window->CartGroupLengthCaption(3), "");

    text->Go();
    ASSERT_TRUE(StartWorkDone(*window));
    const HDItemPtr first = splits().GetCartGroupFirstHD(3);
    ASSERT_TRUE(first);
    EXPECT_EQ(panel->Caption(), first->Title());
    EXPECT_EQ(window->CartGroupLengthCaption(3), window->CartGroupLengthText(3));
    EXPECT_NE(window->CartGroupLengthCaption(3), "");
}

// A split's settings confirmed while the store reads: nothing waits for the read, and the split
// takes up the network at the break due once it answers, with the other split.
TEST_F(MainWindowWhileTheStoreReads, ASplitsSettingsConfirmedMeanwhileTakeItUpAtTheBreakDue) {
    ModalDriver<frmSplitSettings> confirm(
        [](frmSplitSettings* dialog) { EXPECT_TRUE(dialog->cmdOK_Click()); });
    window->SplitMenuEntries(true).value(0)->trigger();
    ASSERT_TRUE(confirm.seen);
    EXPECT_TRUE(text->Holding()) << "the settings waited for the store's first read";
    expectNoBreakNamedUnheld();
    EXPECT_EQ(splits().GetCurrentBreakDate().Day, 0);

    text->Go();
    ASSERT_TRUE(StartWorkDone(*window));
    expectHeld("10:00:00");
}

// A break edited while the store reads: the editor opens once it answers, and its save takes
// the split up at the network's break, not at the day's first.
TEST_F(MainWindowWhileTheStoreReads, TheBreakEditorOpensOnceTheStoreAnswers) {
    bool opened = false;
    ModalDriver<frmEditBreak> save([&](frmEditBreak* editor) {
        opened = true;
        EXPECT_TRUE(editor->cmdOK_Click());
    });
    window->EditBreak(seconds("10:03:00"), cNetworkMoment(splits()));
    EXPECT_FALSE(opened);
    EXPECT_TRUE(text->Holding()) << "the editor waited for the store's first read";

    text->Go();
    ASSERT_TRUE(StartWorkDone(*window));
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened; }, 10000));
    expectHeld("10:00:00");
}

// Questions whose answers need the carts, and an end, while the store reads: none waits for it.
TEST_F(MainWindowWhileTheStoreReads, QuestionsAndTheEndMeanwhileDoNotWaitForTheRead) {
    EXPECT_TRUE(fromMaster("GET LOG BL," + breakText("10:00:00")));
    EXPECT_TRUE(fromMaster("GET CG GL,3"));
    EXPECT_TRUE(fromMaster("GET CG INS,INUSE"));
    EXPECT_FALSE(fromMaster("LOG GO " + breakText("10:01:00"))) << "no break at 10:01";
    EXPECT_TRUE(text->Holding()) << "a question waited for the store's first read";

    window->Unload();
    EXPECT_TRUE(window->IsUnloaded());
    EXPECT_TRUE(text->Holding()) << "the end waited for the store's first read";
    window.reset();
    EXPECT_TRUE(text->Holding()) << "the window's end waited for the store's first read";
}

// Once the read is in, each split window draws its log in a turn of its own behind the work
// that waited, once, with the log as it stands then: a break changed by that work shows
// changed, and the window ends with the rows it shows when drawn at once.
TEST_F(MainWindowWhileTheStoreReads, EachWindowDrawsTheLogAsItStandsBehindTheWorkThatWaited) {
    auto* display = qobject_cast<frmSplitDisplay*>(window->SplitSubWindow(1)->widget());
    ASSERT_NE(display, nullptr);
    EXPECT_TRUE(display->BreakBlocks().isEmpty()) << "drawn while the store reads";
    // Behind the start's own work, whose cue asks the windows to draw: split 1's break at 10:00
    // gains a copy of its first item.
    bool drawnBeforeTheChange = true;
    int itemsBefore = 0;
    splits().WhenCartsAnswer([&] {
        drawnBeforeTheChange = !display->BreakBlocks().isEmpty();
        cSplit& split = *splits().Split(1);
        const LogItemsPtr items = split.GetBreak(1, 1, false);
        ASSERT_TRUE(items && items->Count() > 0);
        itemsBefore = items->Count();
        items->Insert(items->Item(1)->Copy(), 1);
        EXPECT_TRUE(split.SaveBreakIntoLog(seconds("10:00:00"), items));
        display->UpdateLogDisplay(false);
    });

    text->Go();
    ASSERT_TRUE(StartWorkDone(*window));
    EXPECT_FALSE(drawnBeforeTheChange) << "a window drew within the cue's turn";
    const QList<LogDisplay::Block> drawnBehind = display->BreakBlocks();
    ASSERT_FALSE(drawnBehind.isEmpty());
    EXPECT_EQ(drawnBehind.first().BreakTime, seconds("10:00:00"));
    EXPECT_EQ(drawnBehind.first().Rows.size(), itemsBefore + 1);
    display->UpdateLogDisplay(false);
    EXPECT_EQ(display->BreakBlocks(), drawnBehind) << "drawn at once now that nothing waits";
}

// The store's first read held, and the play-out system's control port on the real network
// master: what waited for the read runs a turn at a time once the read is in, and the control
// link is answered between the turns.
class MainWindowAnswersWhileWorkWaits : public MainWindowWhileTheStoreReads {
protected:
    void adjustServices(frmMain::Services& services) override {
        MainWindowWhileTheStoreReads::adjustServices(services);
        services.NetworkMaster = nullptr;
        ASSERT_TRUE(controlPortOnLoopback(port));
    }
    void TearDown() override {
        MainWindowWhileTheStoreReads::TearDown();
        qunsetenv(LinkSettings::kListenAddressVariable);
    }

    quint16 port = 0;
};

TEST_F(MainWindowAnswersWhileWorkWaits, AStatusAskedOnceTheReadIsInIsAnsweredBeforeTheWorkEnds) {
    FakePlayoutClient playout;
    ASSERT_TRUE(playout.connectAsSoonAsListening(QStringLiteral("127.0.0.1"), port, 10000));
    playout.hello(QStringLiteral("Status"), QStringLiteral("Test"));
    ASSERT_TRUE(text->Holding());
    // Behind the start's own work: the question, then many small works that each note whether
    // its answer has come.
    constexpr int kWorks = 100;
    int worksRun = 0;
    int answeredAtWork = -1;
    splits().WhenCartsAnswer([&] { playout.askStatus(); });
    for (int i = 0; i < kWorks; ++i)
        splits().WhenCartsAnswer([&] {
            ++worksRun;
            if (answeredAtWork < 0 && playout.statusAnswers() > 0)
                answeredAtWork = worksRun;
        });

    text->Go();
    ASSERT_TRUE(FakePlayoutClient::waitFor([&] { return worksRun == kWorks; }));
    EXPECT_GT(answeredAtWork, 0) << "the status waited for all the work";
    EXPECT_EQ(playout.statusAnswers(), 1);
    expectHeld("10:00:00");
    EXPECT_TRUE(window->TickTimer().isActive());
}

// Commands that reach the splits before the store can answer, by the ways they come.
class CommandsWhileTheStoreReads;
struct Meanwhile {
    const char* name;
    std::function<void(CommandsWhileTheStoreReads&)> act;
};

class CommandsWhileTheStoreReads : public MainWindowWhileTheStoreReads,
                                   public testing::WithParamInterface<Meanwhile> {
public:
    using MainWindowWhileTheStoreReads::breakText;
    using MainWindowWhileTheStoreReads::click;
    using MainWindowWhileTheStoreReads::fromMaster;
    using MainWindowWhileTheStoreReads::splits;

protected:
    // The command, and nothing of it shows before the text is read.
    void actMeanwhile() {
        GetParam().act(*this);
        QCoreApplication::processEvents();
        EXPECT_FALSE(splits().LogRunning());
        EXPECT_EQ(logPlayerStatus(1), PlayerCodes::kStatusEmpty);
        EXPECT_TRUE(recorder.up.isEmpty()) << recorder.up.join('\n').toStdString();
        expectNoBreakNamedUnheld();
    }
    QStringList reportedPlayed() const {
        return recorder.up.filter(QRegularExpression("^LOG PLAYED "));
    }
};

// A play: the break due plays whole once the text is read, and is reported played only then.
class PlayWhileTheStoreReads : public CommandsWhileTheStoreReads {};

TEST_P(PlayWhileTheStoreReads, PlaysTheBreakDueOnceTheTextIsRead) {
    actMeanwhile();

    text->Go();
    ASSERT_TRUE(StartWorkDone(*window));
    EXPECT_TRUE(splits().LogRunning());
    expectHeld("10:00:00");
    for (int split = 1; split <= 2; ++split)
        EXPECT_EQ(logPlayerStatus(split), PlayerCodes::kStatusPlaying) << split;
    EXPECT_TRUE(reportedPlayed().isEmpty());

    RunClock(30000, 50);
    ASSERT_TRUE(WaitUntil([&] { return !splits().LogRunning(); }));
    EXPECT_EQ(reportedPlayed(), QStringList{"LOG PLAYED " + breakText("10:00:00")});
    expectHeld("10:03:00");
}

INSTANTIATE_TEST_SUITE_P(
    Ways, PlayWhileTheStoreReads,
    testing::Values(
        Meanwhile{"PlayButton",
                  [](CommandsWhileTheStoreReads& test) { test.click("cmdPlayBreak"); }},
        Meanwhile{"MastersGo",
                  [](CommandsWhileTheStoreReads& test) { EXPECT_TRUE(test.fromMaster("LOG GO")); }},
        Meanwhile{"MastersCueOfTheDueBreakThenGo",
                  [](CommandsWhileTheStoreReads& test) {
                      EXPECT_TRUE(test.fromMaster(
                          "LOG CUE " + CommandsWhileTheStoreReads::breakText("10:00:00") + ",1"));
                      EXPECT_TRUE(test.fromMaster("LOG GO"));
                  }}),
    [](const testing::TestParamInfo<Meanwhile>& info) { return info.param.name; });

// A dump, or a play and then a kill: the break due is ended once the text is read, reported
// dumped and never played, and the next break is held.
class EndWhileTheStoreReads : public CommandsWhileTheStoreReads {};

TEST_P(EndWhileTheStoreReads, EndsTheBreakDueOnceTheTextIsRead) {
    actMeanwhile();

    text->Go();
    ASSERT_TRUE(StartWorkDone(*window));
    EXPECT_FALSE(splits().LogRunning());
    EXPECT_NE(logPlayerStatus(1), PlayerCodes::kStatusPlaying);
    EXPECT_TRUE(recorder.up.contains("LOG DUMPED " + breakText("10:00:00")))
        << recorder.up.join('\n').toStdString();
    EXPECT_TRUE(reportedPlayed().isEmpty());
    expectHeld("10:03:00");
}

INSTANTIATE_TEST_SUITE_P(
    Ways, EndWhileTheStoreReads,
    testing::Values(Meanwhile{"DumpButton",
                              [](CommandsWhileTheStoreReads& test) { test.click("cmdDumpBreak"); }},
                    Meanwhile{"MastersDump",
                              [](CommandsWhileTheStoreReads& test) {
                                  EXPECT_TRUE(test.fromMaster("LOG DUMP"));
                              }},
                    Meanwhile{"PlayButtonThenKill",
                              [](CommandsWhileTheStoreReads& test) {
                                  test.click("cmdPlayBreak");
                                  EXPECT_TRUE(test.splits().KillAllOutput(true, 0));
                              }}),
    [](const testing::TestParamInfo<Meanwhile>& info) { return info.param.name; });

TEST_F(MainWindow, TransportButtonsDriveTheBreakOnAllSplits) {
    click("cmdPlayBreak");
    ASSERT_TRUE(WaitUntil([&] { return logPlayerStatus(1) == PlayerCodes::kStatusPlaying; }));
    EXPECT_EQ(logPlayerStatus(2), PlayerCodes::kStatusPlaying);
    EXPECT_TRUE(splits().LogRunning());

    click("cmdDumpBreak");
    EXPECT_NE(logPlayerStatus(1), PlayerCodes::kStatusPlaying);
    EXPECT_NE(logPlayerStatus(2), PlayerCodes::kStatusPlaying);
    EXPECT_EQ(currentBreak(), seconds("10:03:00"));

    click("cmdPreviousBreak");
    EXPECT_EQ(currentBreak(), seconds("10:00:00"));

    click("cmdPlayBreak");
    ASSERT_TRUE(WaitUntil([&] { return logPlayerStatus(1) == PlayerCodes::kStatusPlaying; }));
    click("cmdCueBreak");
    EXPECT_NE(logPlayerStatus(1), PlayerCodes::kStatusPlaying);
    EXPECT_EQ(currentBreak(), seconds("10:00:00"));

    // A play that runs to its end leaves the players for the next break.
    click("cmdPlayBreak");
    ASSERT_TRUE(WaitUntil([&] { return logPlayerStatus(2) == PlayerCodes::kStatusPlaying; }));
    RunClock(30000, 50);
    ASSERT_TRUE(WaitUntil([&] { return !splits().LogRunning(); }));
    EXPECT_EQ(window->SplitSubWindow(1), window->MdiArea()->activeSubWindow());
}

// A control that uses every key it gets.
class KeyEater : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void keyPressEvent(QKeyEvent* event) override { event->accept(); }
    void keyReleaseEvent(QKeyEvent* event) override { event->accept(); }
};

// Ctrl+Tab steps through the split windows wherever the focus is in them: also in a control
// that uses every key itself, which never sees it. Tab alone changes nothing.
TEST_F(MainWindow, CtrlTabStepsToTheNextSplitWindowWhereverTheFocusIs) {
    window->show();
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QMdiArea* area = window->MdiArea();
    auto* split = qobject_cast<frmSplitDisplay*>(window->SplitSubWindow(1)->widget());
    ASSERT_NE(split, nullptr);
    auto* eater = new KeyEater(split);
    eater->setFocusPolicy(Qt::StrongFocus);
    eater->show();
    const QList<QPair<const char*, QWidget*>> focusPlaces = {
        {"split window", split},
        {"its log player's list", split->LogPlayerControl()->ItemList()},
        {"a control that uses every key", eater}};
    for (const auto& [placeName, place] : focusPlaces) {
        area->setActiveSubWindow(window->SplitSubWindow(1));
        place->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), place) << placeName;
        QTest::keyClick(place, Qt::Key_Tab);
        EXPECT_EQ(area->activeSubWindow(), window->SplitSubWindow(1)) << placeName;

        QTest::keyPress(place, Qt::Key_Control);
        QTest::keyClick(place, Qt::Key_Tab, Qt::ControlModifier);
        QTest::keyRelease(place, Qt::Key_Control);
        EXPECT_EQ(area->activeSubWindow(), window->SplitSubWindow(2)) << placeName;
    }
}

// Ctrl+Tab tapped, again and again, moves on to the next split window each time, the third and
// the fourth included and round to the first; Ctrl+Shift+Tab goes back the same way.
class MainWindowOfFourSplits : public MainWindow {
protected:
    void adjustDemo(DemoProfile::Options& options) override { options.Splits = 4; }
};

TEST_F(MainWindowOfFourSplits, CtrlTabTappedMovesOnThroughEverySplitWindow) {
    ASSERT_NE(window->SplitSubWindow(4), nullptr);
    window->show();
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QMdiArea* area = window->MdiArea();
    area->setActiveSubWindow(window->SplitSubWindow(1));
    const auto tap = [&](bool back) {
        QWidget* place = area->activeSubWindow()->widget();
        place->setFocus();
        QTest::keyPress(place, Qt::Key_Control);
        if (back)
            QTest::keyClick(place, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        else
            QTest::keyClick(place, Qt::Key_Tab, Qt::ControlModifier);
        QTest::keyRelease(place, Qt::Key_Control);
        for (int n = 1; n <= 4; ++n) {
            if (area->activeSubWindow() == window->SplitSubWindow(n))
                return n;
        }
        return 0;
    };
    QList<int> reached;
    for (int i = 0; i < 5; ++i)
        reached << tap(false);
    EXPECT_EQ(reached, (QList<int>{2, 3, 4, 1, 2}));
    reached.clear();
    for (int i = 0; i < 3; ++i)
        reached << tap(true);
    EXPECT_EQ(reached, (QList<int>{1, 4, 3}));
}

TEST_F(MainWindow, ScrollButtonsRepeatAfterHalfASecondThenEveryTenthUntilReleased) {
    uPanel3* down = window->ScrollButton(true);
    const float start = shownBreak(1);
    ASSERT_GE(start, 0.0f);

    // A short press scrolls once, by its click.
    QTest::mousePress(down, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(window->ScrollTimer().isActive());
    EXPECT_EQ(window->ScrollTimer().interval(), 500);
    QTest::mouseRelease(down, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(window->ScrollTimer().isActive());
    EXPECT_EQ(shownBreak(1), start + 180.0f);
    EXPECT_EQ(shownBreak(2), start + 180.0f);

    // Held: one step per timer tick, 500 ms to the first and 100 ms to each next.
    QSignalSpy ticks(&window->ScrollTimer(), &QTimer::timeout);
    QTest::mousePress(down, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(ticks.wait(5000));
    EXPECT_EQ(window->ScrollTimer().interval(), 100);
    EXPECT_EQ(shownBreak(1), start + 2 * 180.0f);
    ASSERT_TRUE(ticks.wait(5000));
    EXPECT_EQ(shownBreak(1), start + 3 * 180.0f);
    // The release's click adds no step after a hold.
    QTest::mouseRelease(down, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(window->ScrollTimer().isActive());
    EXPECT_EQ(shownBreak(1), start + 3 * 180.0f);
    EXPECT_FALSE(ticks.wait(300));

    // Up goes back break by break; back to the current break at once.
    QTest::mouseClick(window->ScrollButton(false), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(shownBreak(1), start + 2 * 180.0f);
    window->ScrollToCurrent();
    EXPECT_EQ(shownBreak(1), currentBreak());
}

TEST_F(MainWindow, InControlSourceModeTheTickTakesWhatIsOnAirFromTheSourceFile) {
    cNetworkControl& links = splits().Settings().NetworkControl();
    const QString path = TestEnvironment::dataRoot() + "/feeds/onair.txt";
    TestFiles::write(path, "Now\r\nNext\r\n");
    links.QVTFileSource().SetSourceLocation(path);
    links.SetMasterMode(nmSerial);
    const LogItemsPtr before = splits().GetCurrentQVTItems();
    window->MainTick().Tick();
    const LogItemsPtr items = splits().GetCurrentQVTItems();
    EXPECT_NE(items, before);
    EXPECT_EQ(items, links.QVTFileSource().LogItems()) << "the source's items are on air";
}

TEST_F(MainWindow, EnterOnTheQuitQuestionKeepsTheProgramRunningAndEscToo) {
    const MessageBox::Presenter recording = MessageBox::setPresenter({});
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        ModalDriver<QMessageBox> press([key](QMessageBox* box) { QTest::keyClick(box, key); });
        EXPECT_FALSE(window->ConfirmQuit()) << key;
        EXPECT_TRUE(press.seen) << key;
    }
    MessageBox::setPresenter(recording);
    EXPECT_FALSE(window->IsUnloaded());
}

TEST_F(MainWindow, ClosingAsksTheQuestionAndNoKeepsTheProgramRunning) {
    TestEnvironment::answerMessagesWith(MessageBox::Answer::No);
    EXPECT_FALSE(window->ConfirmQuit());
    EXPECT_EQ(TestEnvironment::shownMessages().last().text,
              "Are you sure you want to quit from Brackwell Tavrin Network v3?");
    EXPECT_FALSE(window->IsUnloaded());
}

TEST_F(MainWindow, UnloadKillsTheOutputAndReleasesEverythingOnce) {
    click("cmdPlayBreak");
    ASSERT_TRUE(WaitUntil([&] { return logPlayerStatus(1) == PlayerCodes::kStatusPlaying; }));
    QSignalSpy unloaded(window.get(), &frmMain::Unloaded);
    window->Unload();
    window->Unload();
    EXPECT_EQ(unloaded.count(), 1);
    EXPECT_FALSE(window->TickTimer().isActive());
    EXPECT_EQ(gSplits, nullptr);
    EXPECT_EQ(gPlayers, nullptr);
    EXPECT_EQ(gAudioSettings, nullptr);
    EXPECT_EQ(window->SplitSubWindow(1), nullptr);
}

} // namespace
