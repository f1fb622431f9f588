/*
 * Tests cSettings and its dialog frmSettings against profile files that ControllerFixture writes.
 * They cover reading Split1.ini and the shared Settings.ini, naming unreadable files with a
 * reason, and writing back only the keys the controller owns. They also cover saving while a
 * separate worker process saves the same file, reading the QVT source file only under a control
 * source, and the dialog's Load and Ok checks. Most tests call writeProfile and then
 * ReadSettings(kProfile) before any setter, because WriteSettings hands back the profile that the
 * read remembered.
 */
#include "ButtonKeys.h"
#include "ControllerFixture.h"
#include "DataRoot.h"
#include "LockWaitsAsLongAsHeld.h"
#include "MessageBox.h"
#include "PrivateProfile.h"
#include "TextFits.h"
#include "cNetworkControl.h"
#include "cQVTFileSource.h"
#include "frmSettings.h"
#include "uNetworkMasterPresets.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace ControllerFixture;
using controller::cSettings;
using controller::frmSettings;

QString splitFile() {
    return profileFile(QStringLiteral("Split1.ini"));
}

// No writeProfile here, so Split1.ini does not exist. The read returns false but still leaves the
// defaults: empty names and port 1. An empty profile name is refused in the same way.
TEST(ControllerSettings, AMissingSplitFileReadsAsDefaultsAndIsIncomplete) {
    cSettings settings;
    EXPECT_FALSE(settings.ReadSettings(kProfile));
    EXPECT_EQ(settings.StationName(), "");
    EXPECT_EQ(settings.QVTServerName(), "");
    EXPECT_EQ(settings.QVTControlPort(), 1);
    EXPECT_FALSE(settings.ReadSettings(QString()));
}

// A file the read cannot take, root included: a folder in its place, or a Windows export.
struct UnreadableSettingsFile {
    // Labels the case in SCOPED_TRACE.
    const char* name;
    QString file;
    // Spoils the file in place, after writeProfile has created it.
    std::function<void(const QString& file)> make;
    // The reason expected after "cannot be read: " in ReadRefusal.
    QString why;
};

// A failed ASSERT here returns only from this helper, and the calling test goes on.
void folderInItsPlace(const QString& file) {
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(QDir().mkpath(file));
}

void utf16(const QString& file) {
    // The explicit length of 8 keeps the embedded zero bytes, which a plain char pointer would cut
    // off at the first one.
    TestFiles::write(file, QByteArray("\xFF\xFE[\0G\0]\0", 8));
}

// Each file the controller reads, each way it may be unreadable: the read names the file and
// why, and says nothing once the file can be read again.
TEST(ControllerSettings, AnUnreadableSettingsFileIsNamedWithTheReason) {
    const QString split = splitFile();
    const QString links = ProfileIni::SettingsFile(kProfile);
    const QString folder = "file to open is a directory";
    const QString wide = "it is written in UTF-16 or UTF-32";
    for (const auto& [name, file, make, why] : std::initializer_list<UnreadableSettingsFile>{
             {"Split1.ini, a folder", split, folderInItsPlace, folder},
             {"Split1.ini, UTF-16", split, utf16, wide},
             {"Settings.ini, a folder", links, folderInItsPlace, folder},
             {"Settings.ini, UTF-16", links, utf16, wide}}) {
        SCOPED_TRACE(name);
        // Rewritten for each case, so only the one file named by the case is spoiled.
        writeProfile();
        make(file);
        cSettings settings;
        EXPECT_FALSE(settings.ReadSettings(kProfile));
        // The refusal quotes the full path, then gives the reason.
        EXPECT_EQ(settings.ReadRefusal(), "'" + file + "' cannot be read: " + why);
        // Both removals run because the case leaves either a folder or a file at the path.
        QDir(file).removeRecursively();
        QFile::remove(file);
        writeProfile();
        // The same cSettings object reads again, which shows that a successful read clears the
        // earlier refusal.
        EXPECT_TRUE(settings.ReadSettings(kProfile));
        EXPECT_EQ(settings.ReadRefusal(), "");
    }
    // Both at once: both are named.
    folderInItsPlace(split);
    utf16(links);
    cSettings settings;
    EXPECT_FALSE(settings.ReadSettings(kProfile));
    // Split1.ini is named before Settings.ini, and the two are joined by "; ".
    EXPECT_EQ(settings.ReadRefusal(), "'" + split + "' cannot be read: " + folder + "; '" + links +
                                          "' cannot be read: " + wide);
}

TEST(ControllerSettings, TheThreeKeysRoundTripAndOtherKeysStayAsTheyWere) {
    // The comment line, SplitName and Extra are not among the three keys that cSettings owns, so
    // the write must leave them as they are.
    TestFiles::write(splitFile(), "; split one\n[General]\nSplitName=North\nStationName=Old\n"
                                  "[QVT]\nServerName=old-host\nControlPort=3\nExtra=keep me\n");
    cSettings settings;
    ASSERT_TRUE(settings.ReadSettings(kProfile));
    EXPECT_EQ(settings.StationName(), "Old");
    EXPECT_EQ(settings.QVTControlPort(), 3);
    settings.SetStationName("North FM");
    settings.SetQVTServerName("qvt-1");
    settings.SetQVTControlPort(20);
    QString profile;
    // WriteSettings fills its argument with the profile that ReadSettings took.
    ASSERT_TRUE(settings.WriteSettings(profile));
    EXPECT_EQ(profile, kProfile); // the remembered profile is handed back

    IniFile file(splitFile());
    ASSERT_TRUE(file.load());
    EXPECT_EQ(file.readString("General", "SplitName"), "North");
    EXPECT_EQ(file.readString("QVT", "Extra"), "keep me");
    // The port is stored as its number, 20, not as a list index.
    EXPECT_EQ(file.readString("QVT", "ControlPort"), "20");
    cSettings again;
    ASSERT_TRUE(again.ReadSettings(kProfile));
    EXPECT_EQ(again.StationName(), "North FM");
    EXPECT_EQ(again.QVTServerName(), "qvt-1");
    EXPECT_EQ(again.QVTControlPort(), 20);
}

TEST(ControllerSettings, WritingTheSharedSettingsFileKeepsTheNetworkProgramsOwnKeys) {
    writeProfile();
    cSettings settings;
    ASSERT_TRUE(settings.ReadSettings(kProfile));
    // Meanwhile the network program changes keys that the controller does not own.
    IniFile shared(ProfileIni::SettingsFile(kProfile));
    ASSERT_TRUE(shared.load());
    // These changes land on disk between the controller's read and its write, so a write that
    // replaced the whole file from its memory would lose them.
    shared.writeString("Network", "AllowSlaveConnections", "1");
    shared.writeString("Network", "MasterMode", "2");
    shared.writeString("Network", "MasterAddress", "south");
    ASSERT_TRUE(shared.save());

    // Mode 3 is set in memory only: the file keeps the network program's 2, while the preset
    // address is written.
    settings.NetworkControl().SetMasterMode(3);
    settings.NetworkControl().SetMasterHWBCDMode(4, 2);
    settings.NetworkControl().SetMasterHWBCDAddress(4, "north-studio");
    QString profile;
    ASSERT_TRUE(settings.WriteSettings(profile));

    ASSERT_TRUE(shared.load());
    EXPECT_EQ(shared.readString("Network", "AllowSlaveConnections"), "1");
    // A key the file did not have before is not added by the controller's write.
    EXPECT_FALSE(shared.hasKey("Network", "RespondLogPlayCommands"));
    // The controller's own mode (a control source) would bring the network program up in it.
    EXPECT_EQ(shared.readString("Network", "MasterMode"), "2");
    EXPECT_EQ(shared.readString("Network", "MasterAddress"), "south");
    EXPECT_EQ(shared.readString("Network", "MasterHWBCDAddress4"), "north-studio");
}

// The network program saves its settings 150 times while the controller saves its own into the
// same profile as often: a value the network program's save has put in the file is never taken
// out again by a controller's save that read the file before it, and the last of each program's
// values is there at the end.
TEST(ControllerSettings, BothProgramsSavingTheSharedSettingsAtOnceLoseNoValue) {
    // The worker prints "ready", waits for "go", and then saves kRounds times, reporting each save
    // on a line. The controller saves in a loop at the same time and checks after each of its
    // saves that the worker's reported value is still in the file.
    constexpr int kRounds = 150;
    writeProfile();
    QProcess network;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Lets the worker resolve the same data root, and so the same profile files, as this process.
    environment.insert(DataRoot::kEnvironmentVariable, DataRoot::root());
    network.setProcessEnvironment(environment);
    network.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    network.start(QStringLiteral(SETTINGS_SAVE_WORKER), {kProfile, QString::number(kRounds)});
    ASSERT_TRUE(network.waitForStarted());
    ASSERT_TRUE(QTest::qWaitFor([&] { return network.canReadLine(); }, 30000));
    ASSERT_EQ(network.readLine(), "ready\n");
    // The network program's value; it must never fall below the last round the worker
    // acknowledged.
    const auto networksValue = [] {
        return PrivateProfile::readInt("General", "TimeStretchAdjustMS", 0,
                                       ProfileIni::SettingsFile(kProfile));
    };
    int acknowledged = 0;
    const auto readAcknowledged = [&] {
        network.waitForReadyRead(0);
        while (network.canReadLine())
            acknowledged = network.readLine().mid(6).trimmed().toInt();
    };
    cSettings settings;
    ASSERT_TRUE(settings.ReadSettings(kProfile));
    // The worker waits as long for this process's holds.
    const LockWaitsAsLongAsHeld waitsForTheNetworkProgram;
    network.write("go\n");
    int round = 0;
    // Runs at least kRounds times and goes on while the worker still runs, so round can end above
    // 150. The last station name written is then "North " followed by that round.
    while (round < kRounds || network.state() == QProcess::Running) {
        settings.SetStationName(QStringLiteral("North %1").arg(++round));
        QString profile;
        ASSERT_TRUE(settings.WriteSettings(profile));
        readAcknowledged();
        // A controller save that read the file before the worker's save would put back an older,
        // smaller value and fail here.
        ASSERT_GE(networksValue(), acknowledged) << "round " << round;
    }
    EXPECT_EQ(network.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(network.exitCode(), 0);
    readAcknowledged();
    EXPECT_EQ(acknowledged, kRounds);
    EXPECT_EQ(networksValue(), kRounds);
    cSettings again;
    ASSERT_TRUE(again.ReadSettings(kProfile));
    EXPECT_EQ(again.StationName(), QStringLiteral("North %1").arg(round));
}

TEST(ControllerSettings, CheckQVTSourceReadsOnlyUnderAControlSourceAndKeepsItemsOnFailure) {
    writeProfile();
    writeSource("T=One|A=First|\n");
    cSettings settings;
    ASSERT_TRUE(settings.ReadSettings(kProfile));
    settings.NetworkControl().SetMasterMode(2);
    // Mode 2 is not a control source, so the file that writeSource wrote is not read and the list
    // stays empty.
    EXPECT_FALSE(settings.CheckQVTSource());
    EXPECT_EQ(settings.GetCurrentQVTItems()->Count(), 0);
    settings.NetworkControl().SetMasterMode(3);
    // Under mode 3 the file is read, and item 1 (counting from one) holds its T= value.
    ASSERT_TRUE(settings.CheckQVTSource());
    ASSERT_GE(settings.GetCurrentQVTItems()->Count(), 1);
    EXPECT_EQ(settings.GetCurrentQVTItems()->Item(1)->Title(), "One");
    // Unchanged, then gone: the items stay as they were.
    EXPECT_FALSE(settings.CheckQVTSource());
    QFile::remove(sourceFile());
    // A missing file returns false, just like an unchanged one, and the items read before stay.
    EXPECT_FALSE(settings.CheckQVTSource());
    EXPECT_EQ(settings.GetCurrentQVTItems()->Item(1)->Title(), "One");
}

class ControllerSettingsDialog : public testing::Test {
public:
    void SetUp() override {
        writeProfile();
        ASSERT_TRUE(settings.ReadSettings(kProfile));
    }
    // The dialog after Load, with the presets the test set on the settings.
    std::unique_ptr<frmSettings> open() {
        // The dialog works on the fixture's settings, so presets set before open are what Load
        // shows.
        auto dialog = std::make_unique<frmSettings>(settings);
        dialog->Load();
        return dialog;
    }
    void preset(int n, int mode, const QString& address, const QString& source = QString()) {
        cNetworkControl& control = settings.NetworkControl();
        // The preset number is narrowed to std::int16_t, the type the network control's setters
        // take.
        control.SetMasterHWBCDMode(static_cast<std::int16_t>(n), mode);
        control.SetMasterHWBCDAddress(static_cast<std::int16_t>(n), address);
        control.SetMasterHWBCDQVTSource(static_cast<std::int16_t>(n), source);
    }
    cSettings settings;
};

TEST_F(ControllerSettingsDialog, LoadShowsTheSettingsAndTheSerialProfileByItsName) {
    auto dialog = open();
    EXPECT_EQ(dialog->windowTitle(), "Program Settings");
    // Each expected value comes from the profile that writeProfile wrote; the serial profile
    // appears by its title rather than its file name.
    EXPECT_EQ(dialog->StationName()->text(), "North FM");
    EXPECT_EQ(dialog->QVTServer()->text(), "127.0.0.1");
    EXPECT_EQ(dialog->QVTPort()->count(), 20);
    EXPECT_EQ(dialog->QVTPort()->currentText(), "Port 1");
    EXPECT_EQ(dialog->DataProfile()->currentText(), "Studio RCS");
    EXPECT_EQ(dialog->SerialQVTSource()->text(), sourceFile());
}

// Every mode reads whole in the presets grid, and in the list that opens over its cell.
TEST_F(ControllerSettingsDialog, EveryPresetModeReadsWholeInTheGridAndItsList) {
    preset(1, 1, QString());
    preset(2, 2, "south-studio");
    preset(3, 3, "127.0.0.1:6941", "/tmp/feed.txt");
    auto dialog = open();
    dialog->show();
    // The window must be exposed before header and cell geometry, and the click position taken
    // from visualRect, are real.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    QTableWidget& grid = *dialog->Presets()->Grid();
    EXPECT_EQ(TextFits::Heading(*grid.horizontalHeader(), 0), "");
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(TextFits::Cell(grid, grid.model()->index(row, 0)), "");
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {},
                      grid.visualRect(grid.model()->index(1, 0)).center());
    const QComboBox& modes = *dialog->Presets()->ModeEditor();
    ASSERT_TRUE(modes.isVisible());
    EXPECT_EQ(modes.currentText(), "TavrinNetwork");
    // The editor must be at least as wide as its own size hint, so the longest mode name is not
    // cut.
    EXPECT_LE(modes.sizeHint().width(), modes.width());
}

struct OkCase {
    const char* name;
    // Sets up the failure, either on the dialog's boxes or on the fixture's presets.
    std::function<void(ControllerSettingsDialog&, frmSettings&)> arrange;
    // The exact text OkClicked must return and show.
    const char* message;
};

class OkChecks : public ControllerSettingsDialog, public testing::WithParamInterface<OkCase> {};

TEST_P(OkChecks, TheFirstFailingCheckIsShownAndTheDialogStaysOpen) {
    auto dialog = open();
    // The first call puts presets into the settings before Load reads them. Load then refills the
    // boxes, which wipes out any box edits, so the second call makes them again.
    GetParam().arrange(*this, *dialog);
    dialog->Load();
    GetParam().arrange(*this, *dialog); // the boxes again, after Load refilled them
    dialog->show();
    // Exactly one new message, with the exclamation icon, must come from this Ok.
    const auto before = TestEnvironment::shownMessages().size();
    EXPECT_EQ(dialog->OkClicked(), GetParam().message);
    ASSERT_EQ(TestEnvironment::shownMessages().size(), before + 1);
    EXPECT_EQ(TestEnvironment::shownMessages().last().icon, MessageBox::Icon::Exclamation);
    // After a refused Ok the dialog stays cancelled and open.
    EXPECT_TRUE(dialog->Cancelled());
    EXPECT_TRUE(dialog->isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    Controller, OkChecks,
    testing::Values(
        OkCase{"BlankStation",
               [](auto&, frmSettings& d) {
                   // Blank after trimming; the server is cleared as well, to show that the station
                   // check runs first.
                   d.StationName()->setText("   ");
                   d.QVTServer()->clear(); // the station is reported first
               },
               "You must enter a Split Name"},
        OkCase{"NoServer", [](auto&, frmSettings& d) { d.QVTServer()->setText(" "); },
               "You must enter a Computer address and Port Number for QVT"},
        OkCase{"NoPort", [](auto&, frmSettings& d) { d.QVTPort()->setCurrentIndex(-1); },
               "You must enter a Computer address and Port Number for QVT"},
        OkCase{"NoSerialProfile",
               [](auto&, frmSettings& d) { d.DataProfile()->setCurrentIndex(-1); },
               "You must select the Serial Profile to use for Serial Control"},
        OkCase{"LowerPresetFirst",
               [](ControllerSettingsDialog& t, frmSettings&) {
                   t.preset(7, 1, "named");
                   // Preset 3 is set after preset 7, yet the message names 3: the presets are
                   // checked in number order, not in the order they were set.
                   t.preset(3, 2, "");
               },
               "You have not specified a Network Name for Network Master 3 (BCD)"},
        OkCase{"PlayoutPresetWithAName",
               [](ControllerSettingsDialog& t, frmSettings&) {
                   t.preset(7, 1, "named");
                   // Preset 9 in mode 3 with no name passes, so the failure comes from preset 7's
                   // name in mode 1.
                   t.preset(9, 3, "");
               },
               "You cannot specify a Network Name for Network Master 7 (BCD) set to 'Tavrin'"},
        // Split1.ini and Settings.ini keep their code page: such text would come back changed.
        OkCase{"StationBeyondTheCodePage",
               [](auto&, frmSettings& d) { d.StationName()->setText("Radio Łódź"); },
               "\"Radio Łódź\" holds characters that the settings files cannot store: Ł ź"},
        OkCase{"SourcePathBeyondTheCodePage",
               [](auto&, frmSettings& d) { d.SerialQVTSource()->setText("/feeds/Łódź.txt"); },
               "\"/feeds/Łódź.txt\" holds characters that the settings files cannot store: Ł ź"},
        OkCase{"PresetBeyondTheCodePage",
               [](ControllerSettingsDialog& t, frmSettings&) { t.preset(4, 2, "Gdańsk"); },
               "\"Gdańsk\" holds characters that the settings files cannot store: ń"},
        // A profile chosen by its title is stored by its file name.
        OkCase{"SerialProfileFileBeyondTheCodePage",
               [](auto&, frmSettings& d) {
                   // A second serial profile whose title is "Studio" but whose file name the code
                   // page cannot hold. It is chosen by its title, and the message names the file.
                   TestFiles::write(profileFile("Студия.ns3"),
                                    "[General]\nProfileName=Studio\nProfileMode=11\n");
                   d.DataProfile()->setCurrentIndex(d.DataProfile()->findText("Studio"));
               },
               "The serial profile file \"Студия.ns3\" holds characters that the settings files "
               "cannot store: С т у д и я"}),
    [](const testing::TestParamInfo<OkCase>& info) { return info.param.name; });

TEST_F(ControllerSettingsDialog,
       OkStoresTrimmedNamesAndDropsTheSourceOfPresetsNotOnAControlSource) {
    preset(2, 2, "north", "/feeds/north.txt");
    // Preset 5 keeps its source under mode 3 and stores its address trimmed of spaces, while
    // preset 2 in mode 2 loses its source.
    preset(5, 3, " 10.0.0.5:4000 ", "/feeds/studio.txt");
    auto dialog = open();
    dialog->StationName()->setText("  South FM ");
    dialog->QVTServer()->setText(" qvt-2 ");
    // Index 19 is the last of the 20 entries and is stored as port 20.
    dialog->QVTPort()->setCurrentIndex(19);
    dialog->SerialQVTSource()->setText("/feeds/other.txt");
    EXPECT_EQ(dialog->OkClicked(), "");
    EXPECT_FALSE(dialog->Cancelled());
    EXPECT_EQ(settings.StationName(), "South FM");
    EXPECT_EQ(settings.QVTServerName(), "qvt-2");
    EXPECT_EQ(settings.QVTControlPort(), 20);
    const cNetworkControl& control = settings.NetworkControl();
    EXPECT_EQ(control.MasterHWBCDQVTSource(2), "");
    EXPECT_EQ(control.MasterHWBCDQVTSource(5), "/feeds/studio.txt");
    EXPECT_EQ(control.MasterHWBCDAddress(5), "10.0.0.5:4000");
    EXPECT_EQ(control.SerialProfileName(), kSerialProfile);
    EXPECT_EQ(control.QVTFileSource().SourceLocation(), "/feeds/other.txt");
}

TEST_F(ControllerSettingsDialog, WithoutSerialProfilesOkAlwaysAsksForOne) {
    // With the only serial profile file gone the list is empty, so no box edit can satisfy the
    // profile check.
    QFile::remove(profileFile(kSerialProfile));
    auto dialog = open();
    EXPECT_EQ(dialog->DataProfile()->count(), 0);
    EXPECT_EQ(dialog->OkClicked(), "You must select the Serial Profile to use for Serial Control");
}

TEST_F(ControllerSettingsDialog, DisplaySettingsSavesOnlyWhenConfirmed) {
    // Cancelled: nothing changes on disk.
    QTimer::singleShot(0, [] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            d->reject();
    });
    EXPECT_FALSE(settings.DisplaySettings());
    // Enter on the focused Cancel is Cancel, never the default OK.
    QTimer::singleShot(0, [] {
        auto* d = qobject_cast<frmSettings*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        d->StationName()->setText("Entered");
        // Return on the focused Cancel button must cancel, so "Entered" is neither returned as
        // confirmed nor saved.
        ButtonKeys::ClickedByKey(*d->findChild<QPushButton*>("cmdCancel"), Qt::Key_Return);
    });
    EXPECT_FALSE(settings.DisplaySettings());
    QTimer::singleShot(0, [] {
        auto* d = qobject_cast<frmSettings*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        d->StationName()->setText("Confirmed");
        d->OkClicked();
    });
    EXPECT_TRUE(settings.DisplaySettings());
    cSettings again;
    // A fresh cSettings read shows that the confirmed name reached disk, not just memory.
    ASSERT_TRUE(again.ReadSettings(kProfile));
    EXPECT_EQ(again.StationName(), "Confirmed");
}

} // namespace
