/*
 * Tests for the controller's main window, driven through a manually set clock, a profile written
 * before each test, and the global settings loaded into gSettings. The ControllerWindow fixture
 * builds a fresh frmMain over those settings and tears everything down in reverse order. The tests
 * cover several areas: the once-a-second source check, the history list and its 500-row cap,
 * status and caption text, and the lamp that follows the QVT link. Other tests check that a
 * settings save failing on a full disk leaves caption, memory and files as they were.
 * ControllerHardware adds one serial card whose input lines select master presets by BCD bits or
 * by name.
 */
#include "Clock.h"
#include "ColourValue.h"
#include "ControllerFixture.h"
#include "FileSizeLimit.h"
#include "HWAction.h"
#include "Hardware3_FN.h"
#include "IGeneralUtility.h"
#include "ModalDriver.h"
#include "ProfileIni.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "cControllerQVTLink.h"
#include "cHardwareLines.h"
#include "cMonitorPort.h"
#include "cQVTFileSource.h"
#include "frmMain.h"
#include "frmSettings.h"

#include <QImage>
#include <QMenuBar>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <optional>

namespace {

using namespace ControllerFixture;
using controller::frmMain;
using NetQVTController3_FN::gSettings;

// Fixed starting time for the manual clock; changeSource dates each source version from it, and
// the history's time column shows it while the clock is not advanced.
const QDateTime kStart(QDate(2025, 3, 12), QTime(9, 58, 30));

class ControllerWindow : public testing::Test {
protected:
    // The clock is made manual before anything is built, so every time the window reads comes from
    // kStart. The profile is written and loaded into gSettings before the window is constructed.
    void SetUp() override {
        Clock::setManual(kStart);
        writeProfile();
        loadSettings();
        window = std::make_unique<frmMain>();
    }
    // The window is destroyed before the settings are reset, the reverse of SetUp. The hardware
    // cards and the system clock are restored so that no state carries into the next test.
    void TearDown() override {
        window.reset();
        gSettings.reset();
        Hardware3_FN::ResetHardwareCards();
        Clock::useSystemTime();
    }
    // Collects column 1 (the message) of each history row, top to bottom; column 0 holds the time.
    QStringList history() const {
        QStringList texts;
        for (int i = 0; i < window->History()->topLevelItemCount(); ++i)
            texts << window->History()->topLevelItem(i)->text(1);
        return texts;
    }
    // Joins columns 0 and 1 of the first CurrentInfo row with ':', giving for example
    // "Current:Breakfast". It returns an empty string when there is no row.
    QString currentTitle() const {
        const QTreeWidgetItem* row = window->CurrentInfo()->topLevelItem(0);
        return row ? row->text(0) + ":" + row->text(1) : QString();
    }
    // A new version of the source file, one minute later than the last.
    void changeSource(const QByteArray& content) {
        // The pre-increment dates the first version at kStart+60 s, the second at +120 s, and so
        // on, so each write has a later modification time than the last.
        writeSource(content, kStart.addSecs(60 * ++m_versions));
    }
    std::unique_ptr<frmMain> window;
    int m_versions = 0;
};

// The first Tick checks at once. Then the clock moves 500 ms and 499 ms (999 ms in all), and
// neither tick checks. The next 1 ms reaches a full second, and that check sees only the newest
// content, "Third".
TEST_F(ControllerWindow, TheFirstTickChecksAtOnceThenAtMostOnceASecond) {
    changeSource("T=Breakfast|A=Ann|\nT=News|A=Desk|\n");
    window->Tick();
    EXPECT_EQ(history(), QStringList{"QVT Information Updated"});
    EXPECT_EQ(currentTitle(), "Current:Breakfast");
    EXPECT_EQ(window->CurrentInfo()->topLevelItem(1)->text(0), "Next 1");
    EXPECT_EQ(window->CurrentInfo()->topLevelItem(1)->text(2), "Desk");

    // Two changes within the second reach the list as one update with the later items.
    changeSource("T=Second|\n");
    Clock::advance(500);
    window->Tick();
    changeSource("T=Third|\n");
    Clock::advance(499);
    window->Tick();
    EXPECT_EQ(currentTitle(), "Current:Breakfast");
    Clock::advance(1);
    window->Tick();
    EXPECT_EQ(currentTitle(), "Current:Third");
    EXPECT_EQ(history().count("QVT Information Updated"), 2);
}

// After the wall clock jumps back a day, a further 1000 ms still brings a check, so the
// once-a-second gate is not blocked by the earlier, later-dated check.
TEST_F(ControllerWindow, SettingTheWallClockBackNeverStopsTheChecks) {
    changeSource("T=Before|\n");
    window->Tick();
    Clock::setNow(kStart.addDays(-1));
    changeSource("T=After|\n");
    Clock::advance(1000);
    window->Tick();
    EXPECT_EQ(currentTitle(), "Current:After");
}

TEST_F(ControllerWindow, NoCheckOutsideAControlSourceOrWithoutALocation) {
    // With master mode 2 nothing is checked. Mode 3 with an empty source location is not checked
    // either.
    gSettings->NetworkControl().SetMasterMode(2);
    changeSource("T=Ignored|\n");
    window->Tick();
    EXPECT_TRUE(history().isEmpty());
    gSettings->NetworkControl().SetMasterMode(3);
    gSettings->NetworkControl().QVTFileSource().SetSourceLocation(QString());
    Clock::advance(1000);
    window->Tick();
    EXPECT_TRUE(history().isEmpty());
}

// The debug log is off at the default level: a link dropped as stalled is kept in the history.
TEST_F(ControllerWindow, ADroppedLinkIsKeptInTheHistoryAtTheDefaultDebugLevel) {
    // The test depends on debug level 0; it fails at once rather than pass for the wrong reason.
    ASSERT_EQ(IGeneralUtility::DebugLevel(), 0);
    const QString qvt = "Dropped:[F:QVT 10.0.0.5:6907]: 1500000 bytes waited unsent";
    const QString monitor = "Dropped:[F:Monitor 10.0.0.9:41234]: 1200000 bytes waited unsent";
    // The Dropped signals are emitted directly, without any real link, and both texts land in the
    // history unchanged and in emit order.
    emit window->QVTLink().Dropped(qvt);
    emit window->MonitorPort().Dropped(monitor);
    EXPECT_EQ(history(), QStringList({qvt, monitor}));
}

// The window's black ground is the controller page's; the menu bar keeps readable captions.
TEST_F(ControllerWindow, TheMenuBarCaptionsStandOutFromItsGround) {
    // The window must be shown and sized for grab() to render the menu bar.
    window->resize(700, 300);
    window->show();
    const QImage bar = window->menuBar()->grab().toImage();
    ASSERT_FALSE(bar.isNull());
    // The ground is sampled two pixels from the right edge at mid height. A pixel counts as
    // standing out when its lightness differs from the ground by more than 96 on the 0–255 scale,
    // and more than 40 such pixels are required.
    const int ground = bar.pixelColor(bar.width() - 2, bar.height() / 2).lightness();
    int standingOut = 0;
    for (int y = 0; y < bar.height(); ++y) {
        for (int x = 0; x < bar.width(); ++x)
            standingOut += std::abs(bar.pixelColor(x, y).lightness() - ground) > 96 ? 1 : 0;
    }
    EXPECT_GT(standingOut, 40) << "the captions are drawn in the colour of the bar";
}

TEST_F(ControllerWindow, TheHistoryKeepsTheNewest500Rows) {
    // 501 rows are added, so the oldest, "1", must be dropped, leaving "2" to "501". The clock is
    // never advanced, so each time ends in kStart's 09:58:30.
    for (int i = 1; i <= 501; ++i)
        window->AddToHistory(Clock::now(), QString::number(i));
    ASSERT_EQ(window->History()->topLevelItemCount(), 500);
    EXPECT_EQ(history().first(), "2");
    EXPECT_EQ(history().last(), "501");
    EXPECT_TRUE(window->History()->topLevelItem(0)->text(0).endsWith("09:58:30"));
}

TEST(ControllerStatusText, ALocationThatDoesNotFitKeepsItsStartAndItsLast13Characters) {
    const QString location = "/srv/feeds/studio-north/now-playing/current.txt"; // 47
    // At a width equal to its length, the location comes back unchanged. At 30 it keeps its first
    // 15 characters, "...", and the last 13. At 10 no start is left, only "..." and the last 13.
    EXPECT_EQ(frmMain::ShortenedLocation(location, 47), location);
    EXPECT_EQ(frmMain::ShortenedLocation(location, 30), "/srv/feeds/stud...g/current.txt");
    EXPECT_EQ(frmMain::ShortenedLocation(location, 10), "...g/current.txt");
}

TEST_F(ControllerWindow, LoadSettingsRetitlesTheWindowAndShowsTheSource) {
    // LoadSettings puts the profile's station name into the caption and starts the history with
    // "Loading Settings" then "Connecting to QVT".
    ASSERT_TRUE(window->LoadSettings());
    EXPECT_EQ(window->windowTitle(), "Network QVT Controller v3 - North FM");
    EXPECT_EQ(history().mid(0, 2), QStringList({"Loading Settings", "Connecting to QVT"}));
    EXPECT_FALSE(window->StatusText().isEmpty());
    // With both the source location and the QVT server name cleared, ConnectToQVT reports the
    // source as not configured.
    gSettings->NetworkControl().QVTFileSource().SetSourceLocation(QString());
    gSettings->SetQVTServerName(QString());
    window->ConnectToQVT();
    EXPECT_EQ(window->StatusText(), "Source: Not configured");
}

// Settings > a new station name > OK on a disk that cannot take the files: the user is told
// why, the dialog opens again with the edit, and once it is cancelled the caption, the settings
// in memory and both files still name the station they named before.
TEST_F(ControllerWindow, ASettingsSaveOnAFullDiskChangesNeitherCaptionNorSettingsNorFiles) {
    // The caption and station name come from the loaded profile, and both ini files are read as
    // bytes so that they can be compared after the failed save.
    ASSERT_TRUE(window->LoadSettings());
    const QString splitIni = profileFile(QStringLiteral("Split1.ini"));
    const QString settingsIni = ProfileIni::SettingsFile(kProfile);
    const QByteArray splitBefore = TestFiles::read(splitIni);
    const QByteArray settingsBefore = TestFiles::read(settingsIni);
    const qsizetype shown = TestEnvironment::shownMessages().size();
    // The size limit is on only from just before OK until the dialog is shown again; it is reset
    // there so that nothing afterwards is limited.
    std::optional<FileSizeLimit> fullDisk;
    std::unique_ptr<ModalDriver<controller::frmSettings>> shownAgain;
    QString nameShownAgain;
    ModalDriver<controller::frmSettings> rename([&](controller::frmSettings* dialog) {
        // This second driver is created from within the first handler, so it is waiting when the
        // dialog opens again after the failed save.
        shownAgain = std::make_unique<ModalDriver<controller::frmSettings>>(
            [&](controller::frmSettings* again) {
                fullDisk.reset();
                nameShownAgain = again->StationName()->text();
                static_cast<QDialog*>(again)->reject();
            });
        dialog->StationName()->setText("South FM");
        // A 64-byte limit is set just before OK so that writing the settings fails with "File too
        // large".
        fullDisk.emplace(64);
        EXPECT_EQ(dialog->OkClicked(), "");
    });
    window->ShowProgramSettings();
    ASSERT_TRUE(rename.seen);
    ASSERT_TRUE(shownAgain && shownAgain->seen);
    EXPECT_EQ(nameShownAgain, "South FM");
    // Exactly one message is shown for the failed save.
    ASSERT_EQ(TestEnvironment::shownMessages().size(), shown + 1);
    const QString text = TestEnvironment::shownMessages().back().text;
    EXPECT_TRUE(text.startsWith("The settings were not saved, and nothing was changed:"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("File too large")) << text.toStdString();
    EXPECT_EQ(window->windowTitle(), "Network QVT Controller v3 - North FM");
    EXPECT_EQ(gSettings->StationName(), "North FM");
    EXPECT_EQ(TestFiles::read(splitIni), splitBefore);
    EXPECT_EQ(TestFiles::read(settingsIni), settingsBefore);
}

// The lamp beside the status strip follows the QVT link, and a server that cannot be reached
// is said in the history once, while the link goes on trying.
TEST_F(ControllerWindow, TheLampFollowsTheQVTLinkAndAnUnreachableServerIsSaidOnce) {
    ASSERT_TRUE(window->LoadSettings());
    // A name that cannot resolve makes every connection attempt fail.
    gSettings->SetQVTServerName("not an address!");
    QSignalSpy changes(&window->QVTLink(), &controller::cControllerQVTLink::StateChanged);
    window->ConnectToQVT();
    // This counts history rows that read "QVT cannot be reached (…)" with a non-empty reason.
    const auto unreachable = [&] {
        return history().filter(QRegularExpression("^QVT cannot be reached \\(.+\\)$")).size();
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return unreachable() == 1; }, 10000))
        << history().join('|').toStdString();
    EXPECT_EQ(window->QVTLinkCaption().text, "Disconnected from not an address!");
    EXPECT_EQ(ColourValue::ToQColor(window->QVTLinkCaption().colour), QColor(Qt::red));
    // A second attempt fails the same way: not said again.
    const qsizetype before = changes.size();
    // Two more state changes mean the link went through a further attempt; the history must still
    // hold the message once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return changes.size() >= before + 2; }, 10000));
    EXPECT_EQ(unreachable(), 1);

    // A server that grants control turns it green.
    QVTServerOnFreeOffset qvt;
    // An offset above zero means a local QVT server is listening; that offset is used as the
    // control port.
    ASSERT_GT(qvt.offset, 0);
    gSettings->SetQVTServerName("127.0.0.1");
    gSettings->SetQVTControlPort(qvt.offset);
    window->ConnectToQVT();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return window->QVTLink().State() == controller::cControllerQVTLink::kStateControlling;
        },
        10000));
    EXPECT_EQ(window->QVTLinkCaption().text, "Controlling 127.0.0.1");
    EXPECT_EQ(ColourValue::ToQColor(window->QVTLinkCaption().colour), QColor(Qt::green));
}

class ControllerHardware : public ControllerWindow {
protected:
    // Card 1 is made a serial card with reference 1, and its line table is attached to the
    // settings. Preset 5 is mode 3 with an address and a source; preset 2 is mode 2 with address
    // "north-studio".
    void SetUp() override {
        ControllerWindow::SetUp();
        Hardware3_FN::ResetHardwareCards();
        HWCard& card = Hardware3_FN::Card(1);
        card.Type = hwCardSerial;
        card.Reference = 1;
        Hardware3_FN::GetNumberHardwareLines(card, true);
        gSettings->NetworkControl().SetHardwareLineTable(&lines);
        cNetworkControl& control = gSettings->NetworkControl();
        control.SetMasterHWBCDMode(5, 3);
        control.SetMasterHWBCDAddress(5, "10.5.5.5:5555");
        control.SetMasterHWBCDQVTSource(5, "/feeds/five.txt");
        control.SetMasterHWBCDMode(2, 2);
        control.SetMasterHWBCDAddress(2, "north-studio");
    }
    // Turns line `number` of card 1 into an input with the given action and state. StringData[1]
    // holds the name a by-name selection matches.
    void line(int number, std::int32_t action, bool state, const QString& name = QString()) {
        HWLine& record = Hardware3_FN::Card(1).Line(number);
        record.LineType = hwLineInput;
        record.Action = action;
        record.State = state;
        record.StringData[1] = name;
    }
    // Reads the settings file from disk each time, so the tests see what was written rather than
    // what is in memory.
    IniFile stored() const {
        IniFile file(ProfileIni::SettingsFile(kProfile));
        file.load();
        return file;
    }
    cHardwareLines lines;
};

TEST_F(ControllerHardware, ThreeBcdLinesSelectThePresetTheirBitsName) {
    line(1, hwaSelectMasterBCD, true);  // bit 0
    line(2, hwaSelectMasterBCD, false); // bit 1
    line(4, hwaSelectMasterBCD, true);  // bit 2
    window->ProcessHardware(1, 4);
    const cNetworkControl& control = gSettings->NetworkControl();
    EXPECT_EQ(control.MasterMode(), 3);
    EXPECT_EQ(control.SerialRemoteAddress(), "10.5.5.5:5555");
    EXPECT_EQ(control.QVTFileSource().SourceLocation(), "/feeds/five.txt");
    EXPECT_EQ(window->StatusText(), "/feeds/five.txt");
    // The chosen preset's address is written to the settings file under Serial.
    EXPECT_EQ(stored().readString("Serial", "RemoteAddress"), "10.5.5.5:5555");
}

TEST_F(ControllerHardware, ALineByNameSelectsAPresetRefusesAnUnknownNameAndEmptyClears) {
    // "NORTH-STUDIO" matches the preset address "north-studio" regardless of case, and selects
    // preset 2.
    line(7, hwaSelectMaster, true, "NORTH-STUDIO");
    window->ProcessHardware(1, 7);
    EXPECT_EQ(gSettings->NetworkControl().MasterMode(), 2);
    EXPECT_EQ(gSettings->NetworkControl().MasterAddress(), "north-studio");

    line(7, hwaSelectMaster, true, "nowhere");
    window->ProcessHardware(1, 7);
    EXPECT_EQ(gSettings->NetworkControl().MasterAddress(), "north-studio");

    // An empty name clears the selection, returning to mode 0 with no address.
    line(7, hwaSelectMaster, true, "");
    window->ProcessHardware(1, 7);
    EXPECT_EQ(gSettings->NetworkControl().MasterMode(), 0);
    EXPECT_EQ(gSettings->NetworkControl().MasterAddress(), "");
    // The selection is the controller's own; the network program's master stays in the file.
    EXPECT_FALSE(stored().hasKey("Network", "MasterMode"));
    EXPECT_FALSE(stored().hasKey("Network", "MasterAddress"));
}

TEST_F(ControllerHardware, OtherLinesAndLinesOutsideTheTableChangeNothing) {
    line(3, hwaSelectMaster, false, "north-studio"); // going off
    line(5, hwaKillAllAudio, true);
    for (auto [card, number] : {std::pair{1, 3}, {1, 5}, {0, 1}, {4, 1}, {1, 101}})
        window->ProcessHardware(static_cast<std::int16_t>(card), static_cast<std::int16_t>(number));
    EXPECT_EQ(gSettings->NetworkControl().MasterMode(), 3);
    EXPECT_FALSE(stored().hasKey("Network", "MasterMode"));
}

} // namespace
