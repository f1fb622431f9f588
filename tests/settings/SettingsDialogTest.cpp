/*
 * Drives frmSettings over a cSettings read from profile "Main" with fake audio settings, and
 * checks what OK, Cancel, the close box and leaving a box do to the dialog, to the settings in
 * memory and to the settings files. The fixture's open replaces the message box presenter with one
 * that records each message and the tab current at that moment, and always answers Ok so nothing
 * blocks; TearDown restores the earlier presenter. Parameter tables pin the order of OK's checks,
 * the corrections made when a box is left, and the Tavrin port prompt. Other tests go through
 * DisplaySettings and act on the modal dialog from a timer. Byte comparisons of the settings file
 * before and after show that a refused OK writes nothing.
 */
#include "ButtonKeys.h"
#include "FakeAudioSettings.h"
#include "FakeEngine.h"
#include "FileSizeLimit.h"
#include "ModalDriver.h"
#include "PrivateProfile.h"
#include "ProfileIni.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "TextFits.h"
#include "cNetworkControl.h"
#include "cQVTFileSource.h"
#include "cSettings.h"
#include "frmSettings.h"
#include "uListSettings.h"
#include "uNetworkMasterPresets.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

// Used both to read the settings in SetUp and to build the paths of the settings file and the
// profile folder.
const QString kProfile = QStringLiteral("Main");

QString settingsFile() {
    return ProfileIni::SettingsFile(kProfile);
}

QString profileFile(const QString& name) {
    return ProfileIni::ProfileFolder(kProfile) + QLatin1Char('/') + name;
}

// Looks a control up by object name. When the name is missing, a failure naming it is recorded
// before the null result is used.
template <typename T> T* child(QWidget& parent, const char* name) {
    T* found = parent.findChild<T*>(QLatin1String(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// What a message box saw: its text, icon and the tab shown while it was up.
struct Shown {
    QString text;
    MessageBox::Icon icon;
    int tab;
};

class SettingsDialog : public testing::Test {
public:
    // The audio settings are attached before the read, so the read and the dialog's player count
    // both see the fake.
    void SetUp() override {
        settings.SetAudioSettings(&audio);
        ASSERT_TRUE(settings.ReadSettings(kProfile));
    }

    void TearDown() override { MessageBox::setPresenter(m_previous); }

    // Opens the dialog on the settings and records every message box with the tab shown.
    frmSettings& open() {
        dialog = std::make_unique<frmSettings>(settings);
        // The presenter reads dialog->Tabs() at each message, so dialog is assigned first. Each
        // call to open stores whatever presenter was in place, in m_previous.
        m_previous = MessageBox::setPresenter([this](const MessageBox::Request& request) {
            shown.append({request.text, request.icon, dialog->Tabs()->currentIndex()});
            return MessageBox::Answer::Ok;
        });
        return *dialog;
    }

    // Valid only after open, since it searches the current dialog.
    template <typename T> T* control(const char* name) { return child<T>(*dialog, name); }
    QLineEdit* box(const char* name) { return control<QLineEdit>(name); }
    QCheckBox* check(const char* name) { return control<QCheckBox>(name); }
    QRadioButton* opt(const char* name) { return control<QRadioButton>(name); }
    QComboBox* combo(const char* name) { return control<QComboBox>(name); }

    QTabWidget* Tabs() { return dialog->Tabs(); }

    // Shows the dialog as the active window, so that focus moves as the user moves it.
    void showActive() {
        dialog->show();
        dialog->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    }

    // Types into a box that has the focus and leaves it, as the user does with Tab.
    void typeAndLeave(QLineEdit* edit, const QString& text) {
        edit->setFocus();
        QApplication::processEvents();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
        control<QPushButton>("cmdCancel")->setFocus();
        QApplication::processEvents();
    }

    // The old dialog is destroyed before a new one is built from the settings, so the new one
    // shows what the last ConfirmSettings stored and none of the unsaved edits.
    void reopen() {
        dialog.reset();
        open();
    }

    FakeAudioSettings audio{12};
    cSettings settings;
    std::unique_ptr<frmSettings> dialog;
    // Not cleared by reopen, so it holds every message box shown in the test.
    QList<Shown> shown;

    MessageBox::Presenter m_previous;
};

// --- The checks of OK in their order -------------------------------------------------------

struct CheckCase {
    const char* name;
    // Runs after open and edits controls into two failing states, unless the case needs only one.
    std::function<void(SettingsDialog&)> arrange;
    QString message;
    // The tab current while the box is up; tabAfter is the tab current once ConfirmSettings has
    // returned.
    int tab; // shown while the box is up
    int tabAfter;
    MessageBox::Icon icon = MessageBox::Icon::Exclamation;
};

void emptyMasterName(SettingsDialog& t) {
    t.opt("optNetMasterTavNet")->setChecked(true);
    // Only blanks, so the check must trim the name before it finds it empty.
    t.box("txtNetworkMaster")->setText("   ");
}
void negativeDropMinutes(SettingsDialog& t) {
    t.check("chkDropBreak")->setChecked(true);
    t.box("txtDropMins")->setText("-5");
}
void serialMasterWithoutSerial(SettingsDialog& t) {
    t.check("chkSerialEnabled")->setChecked(false);
    t.opt("optNetMasterSerial")->setChecked(true);
}
// Index 2 is three splits. Three splits of 3 players need 9, and 7 / 3 allows only 2.
void threeSplitsOnSevenPlayers(SettingsDialog& t) {
    t.audio.players = 7;
    t.combo("comboNumberSplits")->setCurrentIndex(2);
}
// Ticks serial control but leaves the profile list unchosen.
void serialWithoutProfile(SettingsDialog& t) {
    t.check("chkSerialEnabled")->setChecked(true);
}
// Index 0 is the first profile listed, so the test must first write at least one .ns3 file into
// the profile folder.
void serialWithProfile(SettingsDialog& t) {
    t.check("chkSerialEnabled")->setChecked(true);
    t.combo("comboDataProfile")->setCurrentIndex(0);
}
// Fills every COM port field with a valid value, so each case can break just one of them.
void comPortReady(SettingsDialog& t) {
    serialWithProfile(t);
    t.opt("optSerialCOMMPort")->setChecked(true);
    t.combo("comboSerialPort")->setCurrentIndex(0);
    t.combo("comboSerialHandshaking")->setCurrentIndex(0);
    t.box("txtSerialSettings")->setText("9600,n,8,1");
}
void checkInterval(SettingsDialog& t, const char* seconds) {
    t.check("chkCheckForUpdatedLogFiles")->setChecked(true);
    t.opt("optLogFileCheckPeriodic")->setChecked(true);
    t.box("txtCheckLogFilePeriodic")->setText(seconds);
}
// Changes the settings rather than the dialog and then reopens, so the cases call it before any
// other edit; reopening discards edits made earlier.
void presetSevenWithoutAddress(SettingsDialog& t) {
    cNetworkControl& control = t.settings.NetworkControl();
    control.SetMasterHWBCDMode(7, nmTavrinNetwork);
    t.reopen();
}
void invalidRecRange(SettingsDialog& t) {
    t.check("chkRecAudioRange")->setChecked(true);
    t.box("txtRecAudioRangeStart")->setText("");
}

const QString kMasterName = QStringLiteral(
    "You must enter the name or address of the Network Master computer running 'Tavrin Network'");
const QString kDropMinutes =
    QStringLiteral("You must enter a number of minutes to drop a break after if it isn't played");
const QString kInterval =
    QStringLiteral("You must set the update interval to a number between 0 and 65 seconds");
const QString kWholeInterval =
    QStringLiteral("You must set the update interval to a whole number of seconds, from 1 to 65");
const QString kNoProfile =
    QStringLiteral("You must select the Serial Profile to use for Serial Control");

// Each case sets up two failures, and the expected message is the one OK reports first, so the
// table pins the order of the checks and the tab each one shows.
const CheckCase kCheckCases[] = {
    {"MasterNameBeforeDropMinutes",
     [](SettingsDialog& t) {
         negativeDropMinutes(t);
         emptyMasterName(t);
     },
     kMasterName, 1, 1},
    {"SerialMasterBeforePlayers",
     [](SettingsDialog& t) {
         threeSplitsOnSevenPlayers(t);
         serialMasterWithoutSerial(t);
     },
     "You must configure the Serial options to use it as the Network Controller", 1, 1},
    {"PlayersBeforeDropMinutes",
     [](SettingsDialog& t) {
         negativeDropMinutes(t);
         threeSplitsOnSevenPlayers(t);
     },
     "You only have 7 Cart Players, and each split requires 3 players, so you can currently "
     "only have a maximum of 2 splits",
     0, 0},
    {"DropMinutesBeforeSerial",
     [](SettingsDialog& t) {
         // The Serial failure is arranged while tab 3 is current, yet the drop-minutes message is
         // shown on tab 0: the dialog turns to the failing check's tab before the box appears.
         t.Tabs()->setCurrentIndex(3);
         serialWithoutProfile(t);
         negativeDropMinutes(t);
     },
     kDropMinutes, 0, 0},
    {"SerialProfileBeforeLogFiles",
     [](SettingsDialog& t) {
         // An interval of 66 is out of range, but the missing serial profile is reported first.
         checkInterval(t, "66");
         serialWithoutProfile(t);
     },
     kNoProfile, 1, 1},
    // Settings.ini keeps its code page: such text would come back changed.
    {"TextBeyondTheCodePage",
     [](SettingsDialog& t) {
         serialWithProfile(t);
         t.box("txtSerialQVTSource")->setText(QString::fromUtf8("/feeds/Łódź.txt"));
         // Only Ł and ź are listed in the message; ó is not among the characters reported.
         emptyMasterName(t); // reported after the text
     },
     QString::fromUtf8(
         "\"/feeds/Łódź.txt\" holds characters that the settings files cannot store: Ł ź"),
     1, 1},
    {"SerialRemoteAddress",
     [](SettingsDialog& t) {
         serialWithProfile(t);
         t.opt("optSerialRemoteTCP")->setChecked(true);
         t.box("txtSerialRemoteAddress")->setText(" ");
     },
     "You must enter the Name/IP address to connect to for Serial Control", 1, 1},
    {"SerialTCPPortZero",
     [](SettingsDialog& t) {
         serialWithProfile(t);
         t.opt("optSerialTCPPort")->setChecked(true);
         // 0, 65536 and 0.4 all give the same message: only a whole number from 1 to 65535 passes.
         t.box("txtSerialTCPPort")->setText("0");
     },
     "You must enter the TCP/IP Port Number to listen for Serial Control", 1, 1},
    {"SerialTCPPortBeyondTheLast",
     [](SettingsDialog& t) {
         serialWithProfile(t);
         t.opt("optSerialTCPPort")->setChecked(true);
         t.box("txtSerialTCPPort")->setText("65536");
     },
     "You must enter the TCP/IP Port Number to listen for Serial Control", 1, 1},
    {"SerialTCPPortFractional",
     [](SettingsDialog& t) {
         serialWithProfile(t);
         t.opt("optSerialTCPPort")->setChecked(true);
         t.box("txtSerialTCPPort")->setText("0.4");
     },
     "You must enter the TCP/IP Port Number to listen for Serial Control", 1, 1},
    {"SerialCOMPort",
     [](SettingsDialog& t) {
         comPortReady(t);
         // Index -1 leaves the combo with nothing selected.
         t.combo("comboSerialPort")->setCurrentIndex(-1);
     },
     "You must select the Serial Port to use for Serial Control", 1, 1},
    {"SerialHandshaking",
     [](SettingsDialog& t) {
         comPortReady(t);
         t.combo("comboSerialHandshaking")->setCurrentIndex(-1);
     },
     "You must select the type of Serial Handshaking to use for Serial Control", 1, 1},
    {"SerialPortSettings",
     [](SettingsDialog& t) {
         comPortReady(t);
         // The settings text lacks its first field, the speed.
         t.box("txtSerialSettings")->setText(",n,8,1");
     },
     "You must enter the Serial Port Settings for Serial Control", 1, 1},
    {"NoCheckOptionTabAfterTheBox",
     [](SettingsDialog& t) {
         t.check("chkCheckForUpdatedLogFiles")->setChecked(true);
         for (const char* name : {"optLogFileCheckPeriodic", "optLogFileCheckHourly"}) {
             // Auto-exclusive radio buttons cannot both be unchecked, so exclusivity is turned off
             // first. Here the box is shown on tab 0, and the tab turns to 3 only afterwards.
             t.opt(name)->setAutoExclusive(false);
             t.opt(name)->setChecked(false);
         }
     },
     "To use the 'Check for updated Log File' option, you must select 'Check every X Seconds' "
     "or 'Once an hour'",
     0, 3},
    {"IntervalSixtySixBeforePresets",
     [](SettingsDialog& t) {
         // The interval message on tab 3 comes before the preset message on tab 2, so the checks
         // do not run in tab order.
         presetSevenWithoutAddress(t);
         checkInterval(t, "66");
     },
     kInterval, 3, 3, MessageBox::Icon::Information},
    {"IntervalZero", [](SettingsDialog& t) { checkInterval(t, "0"); }, kInterval, 3, 3,
     MessageBox::Icon::Information},
    // The interval is stored as a whole number of seconds: a half would read back as 0.
    {"IntervalFractional", [](SettingsDialog& t) { checkInterval(t, "0.5"); }, kWholeInterval, 3, 3,
     MessageBox::Icon::Information},
    {"IntervalWithAFraction", [](SettingsDialog& t) { checkInterval(t, "30.25"); }, kWholeInterval,
     3, 3, MessageBox::Icon::Information},
    {"IntervalAboveTheRangeWithAFraction", [](SettingsDialog& t) { checkInterval(t, "65.5"); },
     kInterval, 3, 3, MessageBox::Icon::Information},
    {"NoResyncOptionTabAfterTheBox",
     [](SettingsDialog& t) {
         t.check("chkAutomaticLogResync")->setChecked(true);
         for (const char* name : {"optLogResyncDaily", "optLogResyncHourly"}) {
             t.opt(name)->setAutoExclusive(false);
             t.opt(name)->setChecked(false);
         }
     },
     "To use the Automatic Re-Sync options, you must select 'Once a day' or 'Once an hour'", 0, 3},
    {"PresetWithoutAddressBeforeRecRange",
     [](SettingsDialog& t) {
         // An active preset without an address is reported before the rec range check.
         presetSevenWithoutAddress(t);
         invalidRecRange(t);
     },
     "You have not specified a Network Name for Network Master 7 (BCD)", 2, 2},
    {"RecRangeInvalid", invalidRecRange,
     "You must specify a valid Start and End Range to use when logging plays to the REC files.", 3,
     3},
    {"RecStartAfterEnd",
     [](SettingsDialog& t) {
         t.check("chkRecAudioRange")->setChecked(true);
         t.box("txtRecAudioRangeStart")->setText("500");
         t.box("txtRecAudioRangeEnd")->setText("400");
     },
     "You must specify a Start Cart number that is before the End Cart Number to use when "
     "logging plays to the REC files.",
     3, 3},
};

// Runs each CheckCase on a fresh fixture.
class OkChecks : public SettingsDialog, public testing::WithParamInterface<CheckCase> {};

TEST_P(OkChecks, OnlyTheFirstFailingCheckIsReportedOnItsTabAndNothingIsWritten) {
    // Gives the profile list one entry, so the serialWithProfile arrangements have an index 0 to
    // choose.
    TestFiles::write(profileFile("Serial.ns3"), "[General]\r\nProfileName=Desk\r\n");
    open();
    // Clears preset 7 in the settings, so only cases that run presetSevenWithoutAddress, which
    // sets it again and reopens, fail on a preset.
    settings.NetworkControl().SetMasterHWBCDMode(7, nmNone);
    const CheckCase& c = GetParam();
    c.arrange(*this);
    // The snapshot is taken after arrange, so the check covers only what ConfirmSettings itself
    // writes.
    const QByteArray before = TestFiles::read(settingsFile());
    const std::int16_t splits = settings.NumberSplits();
    const std::int32_t masterMode = settings.NetworkControl().MasterMode();

    EXPECT_FALSE(dialog->ConfirmSettings());

    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].text, c.message);
    EXPECT_EQ(shown[0].icon, c.icon);
    EXPECT_EQ(shown[0].tab, c.tab);
    EXPECT_EQ(dialog->Tabs()->currentIndex(), c.tabAfter);
    EXPECT_TRUE(dialog->Cancelled());
    EXPECT_EQ(settings.NumberSplits(), splits);
    EXPECT_EQ(settings.NetworkControl().MasterMode(), masterMode);
    // A refused OK leaves Cancelled set, changes neither splits nor master mode in memory, and
    // leaves the settings file byte for byte the same.
    EXPECT_EQ(TestFiles::read(settingsFile()), before);
}

INSTANTIATE_TEST_SUITE_P(InOrder, OkChecks, testing::ValuesIn(kCheckCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Clicking OK with an empty master name shows one message, keeps the dialog up and puts the focus
// where the name is typed.
TEST_F(SettingsDialog, AFailedMasterCheckPutsTheFocusOnTheMasterName) {
    open();
    showActive();
    emptyMasterName(*this);
    control<QPushButton>("cmdOK")->click();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(dialog->focusWidget(), box("txtNetworkMaster"));
    EXPECT_TRUE(dialog->isVisible());
}

// The serial profile chosen by its title is written by its file name: one that the settings
// files cannot store is refused like a typed text, on its tab with the list in focus, before
// anything is written.
TEST_F(SettingsDialog, AProfileFileNameBeyondTheCodePageIsRefusedBeforeAnythingIsWritten) {
    // The file name is Cyrillic while ProfileName is plain, so only the file name, which is what
    // gets stored, fails the code page check.
    TestFiles::write(profileFile(QString::fromUtf8("Студия.ns3")),
                     "[General]\r\nProfileName=Studio\r\n");
    QString name = kProfile;
    // Writes the settings file first, so there are bytes to compare afterwards.
    ASSERT_TRUE(settings.WriteSettings(name));
    const QByteArray before = TestFiles::read(settingsFile());
    open();
    showActive();
    combo("comboNumberSplits")->setCurrentIndex(1);
    check("chkSerialEnabled")->setChecked(true);
    combo("comboDataProfile")->setCurrentIndex(0);
    control<QPushButton>("cmdOK")->click();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].text,
              QString::fromUtf8("The serial profile file \"Студия.ns3\" holds characters that "
                                "the settings files cannot store: С т у д и я"));
    EXPECT_EQ(shown[0].tab, frmSettings::tabNetworkControl);
    EXPECT_EQ(dialog->focusWidget(), combo("comboDataProfile"));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->Cancelled());
    // The splits edit made before OK does not reach memory either: the refusal comes before
    // anything is stored.
    EXPECT_EQ(settings.NumberSplits(), 1);
    EXPECT_EQ(settings.NetworkControl().SerialProfileName(), "");
    EXPECT_EQ(TestFiles::read(settingsFile()), before);
}

// A save that the disk cannot take is said, and the dialog opens again with the edits in it;
// cancelled then, the settings in memory are what the files still hold.
TEST_F(SettingsDialog, ASaveTheDiskCannotTakeIsSaidAndTheDialogOpensAgain) {
    QString name = kProfile;
    ASSERT_TRUE(settings.WriteSettings(name));
    const QByteArray settingsBefore = TestFiles::read(settingsFile());
    const QByteArray groupsBefore = TestFiles::read(settings.IniFileCG());
    QStringList messages;
    // open is not used here, so the presenter is installed directly and m_previous keeps the one
    // TearDown restores.
    m_previous = MessageBox::setPresenter([&](const MessageBox::Request& request) {
        messages << request.text;
        return MessageBox::Answer::Ok;
    });
    std::optional<FileSizeLimit> nearlyFull;
    std::unique_ptr<ModalDriver<frmSettings>> again;
    int splitsShownAgain = -1;
    ModalDriver<frmSettings> edit([&](frmSettings* d) {
        child<QComboBox>(*d, "comboNumberSplits")->setCurrentIndex(1);
        child<QCheckBox>(*d, "chkDropBreak")->setChecked(true);
        // Created inside the first action, so it acts on the dialog shown again after the failed
        // save. It lifts the size limit first, so nothing else in the test runs under it.
        again = std::make_unique<ModalDriver<frmSettings>>([&](frmSettings* shownAgain) {
            nearlyFull.reset();
            splitsShownAgain = child<QComboBox>(*shownAgain, "comboNumberSplits")->currentIndex();
            shownAgain->CancelSettings();
        });
        // The limit is in force only around this ConfirmSettings, so the save it triggers fails.
        nearlyFull.emplace(64);
        // The dialog's own checks pass, so ConfirmSettings returns true, and the failed save comes
        // out as DisplaySettings returning false.
        EXPECT_TRUE(d->ConfirmSettings());
    });
    EXPECT_FALSE(settings.DisplaySettings());
    ASSERT_TRUE(edit.seen);
    ASSERT_TRUE(again && again->seen);
    EXPECT_EQ(splitsShownAgain, 1) << "the edits wait in the dialog";
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith("The settings were not saved, and nothing was changed:"))
        << messages[0].toStdString();
    // The message names whichever of the two files failed to write.
    EXPECT_TRUE(messages[0].contains(settingsFile()) || messages[0].contains(settings.IniFileCG()))
        << messages[0].toStdString();
    EXPECT_EQ(TestFiles::read(settingsFile()), settingsBefore);
    EXPECT_EQ(TestFiles::read(settings.IniFileCG()), groupsBefore);
    // After Cancel on the dialog shown again, memory still holds the profile's values: 1 split and
    // 0 drop minutes.
    EXPECT_EQ(settings.NumberSplits(), 1);
    EXPECT_EQ(settings.DropLateLogItems(), 0);
}

TEST_F(SettingsDialog, AllChecksPassingWritesBackHidesAndClearsCancelled) {
    open();
    // Shown first, so that hiding on success can be observed.
    dialog->show();
    EXPECT_TRUE(dialog->ConfirmSettings());
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_FALSE(dialog->Cancelled());
    EXPECT_FALSE(dialog->isVisible());
}

// A reconciliation range of a store whose carts have six digits shows whole in its boxes and is
// kept as it was, never cut to a range of other carts; typing stops at the store's width.
TEST_F(SettingsDialog, AReconciliationRangeOfLongerCartsShowsWholeAndIsKept) {
    FakeEngine::ItemStore store;
    store.highest = "999999";
    store.carts.insert("100000", {"First", 30});
    store.carts.insert("500000", {"Last", 30});
    // The store's highest cart has six digits, which sets the width of the range boxes.
    settings.SetDialogServices({{}, &store, {}, nullptr});
    settings.SetLogFilesRecAudioStartRef("100000");
    settings.SetLogFilesRecAudioEndRef("500000");
    open();
    EXPECT_TRUE(check("chkRecAudioRange")->isChecked());
    EXPECT_EQ(box("txtRecAudioRangeStart")->text(), "100000");
    EXPECT_EQ(box("txtRecAudioRangeEnd")->text(), "500000");
    dialog->show();
    EXPECT_TRUE(dialog->ConfirmSettings());
    EXPECT_EQ(settings.LogFilesRecAudioStartRef(), "100000");
    EXPECT_EQ(settings.LogFilesRecAudioEndRef(), "500000");

    reopen();
    QLineEdit* end = box("txtRecAudioRangeEnd");
    end->clear();
    // Eight digits typed, six kept: the width comes from the store's highest cart.
    QTest::keyClicks(end, "12345678");
    EXPECT_EQ(end->text(), "123456");
}

// --- Opening through the settings object ----------------------------------------------------

// Runs the modal dialog that DisplaySettings opens, acting on it once it is up.
bool displayWith(cSettings& settings, const std::function<void(frmSettings&)>& act) {
    bool acted = false;
    // A zero-delay timer runs inside the modal event loop that DisplaySettings starts, so the
    // dialog is up when it fires.
    QTimer::singleShot(0, [&] {
        // activeModalWidget can be null when the window did not become active, so a visible
        // top-level frmSettings is searched for instead.
        auto* dialog = qobject_cast<frmSettings*>(QApplication::activeModalWidget());
        if (!dialog) {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* found = qobject_cast<frmSettings*>(widget); found && found->isVisible())
                    dialog = found;
        }
        EXPECT_NE(dialog, nullptr);
        // Without a dialog nothing is done: acted stays false, so the check after DisplaySettings
        // fails too.
        if (!dialog)
            return;
        acted = true;
        act(*dialog);
    });
    const bool result = settings.DisplaySettings();
    EXPECT_TRUE(acted);
    return result;
}

TEST_F(SettingsDialog, CancelAndTheCloseBoxWriteNothing) {
    QString name = kProfile;
    ASSERT_TRUE(settings.WriteSettings(name));
    const QByteArray settingsBefore = TestFiles::read(settingsFile());
    const QByteArray groupsBefore = TestFiles::read(settings.IniFileCG());
    // The same edits are applied before each way out, so any of them leaking into memory or the
    // files would show below.
    const auto edit = [](frmSettings& d) {
        child<QComboBox>(d, "comboNumberSplits")->setCurrentIndex(3);
        child<QCheckBox>(d, "chkDropBreak")->setChecked(true);
        child<QLineEdit>(d, "txtNetworkMaster")->setText("elsewhere");
        child<QRadioButton>(d, "optNetMasterTavNet")->setChecked(true);
    };

    EXPECT_FALSE(displayWith(settings, [&](frmSettings& d) {
        edit(d);
        child<QPushButton>(d, "cmdCancel")->click();
    }));
    EXPECT_FALSE(displayWith(settings, [&](frmSettings& d) {
        edit(d);
        d.close();
    }));
    EXPECT_FALSE(displayWith(settings, [&](frmSettings& d) {
        edit(d);
        QTest::keyClick(&d, Qt::Key_Escape);
    }));
    // Enter on the focused Cancel is Cancel, never the default OK.
    EXPECT_FALSE(displayWith(settings, [&](frmSettings& d) {
        edit(d);
        // ClickedByKey returns the object names of the buttons the key clicked; only cmdCancel may
        // be listed.
        EXPECT_EQ(ButtonKeys::ClickedByKey(*child<QPushButton>(d, "cmdCancel"), Qt::Key_Return),
                  QStringList{"cmdCancel"});
    }));

    EXPECT_EQ(TestFiles::read(settingsFile()), settingsBefore);
    EXPECT_EQ(TestFiles::read(settings.IniFileCG()), groupsBefore);
    // 1 split, 0 drop minutes and nmNone are the values read in SetUp, unchanged by all four
    // attempts.
    EXPECT_EQ(settings.NumberSplits(), 1);
    EXPECT_EQ(settings.DropLateLogItems(), 0);
    EXPECT_EQ(settings.NetworkControl().MasterMode(), nmNone);
}

// Cancelled is cleared first, so close must set it again. The dialog stays a top-level widget, so
// it is hidden and not deleted.
TEST_F(SettingsDialog, TheCloseBoxOnlyHidesTheDialogAsCancel) {
    open();
    dialog->show();
    dialog->SetCancelled(false);
    dialog->close();
    EXPECT_TRUE(dialog->Cancelled());
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_NE(QApplication::topLevelWidgets().indexOf(dialog.get()), -1); // not destroyed
}

TEST_F(SettingsDialog, OkWritesEveryTabIntoSettingsIni) {
    // The profile holds port settings and a handshaking value, which the serial fields take up
    // when it is chosen at index 0.
    TestFiles::write(profileFile("Desk.ns3"),
                     "[General]\r\nProfileName=Desk\r\n[Serial]\r\nSettings=19200,e,7,1\r\n"
                     "Handshaking=2\r\n");
    const bool confirmed = displayWith(settings, [&](frmSettings& d) {
        // General
        child<QComboBox>(d, "comboNumberSplits")->setCurrentIndex(1);
        child<QCheckBox>(d, "chkDropBreak")->setChecked(true);
        child<QLineEdit>(d, "txtDropMins")->setText("7");
        child<QCheckBox>(d, "chkTimeStretchLogItems")->setChecked(true);
        child<QLineEdit>(d, "txtTimeStretchAdjustMS")->setText("-35");
        child<QCheckBox>(d, "chkTimeStretchCartGroups")->setChecked(true);
        // Typed and confirmed with Enter: never left its box, so never limited there.
        child<QLineEdit>(d, "txtTimeStretchMaxPerc")->setText("75");
        auto* list = child<uListSettings>(d, "ctlSettings");
        for (QTreeWidgetItemIterator it(list); *it; ++it) {
            const QString caption = (*it)->text(0);
            // The four rows are flipped from their current state, so the stored values below
            // reflect the profile's defaults turned over.
            if (caption == "Display Cart Groups At Startup" ||
                caption == "Allow other Tavrin Network Computers to connect to this computer" ||
                caption == "Automatically Play Log Items at the specified times" ||
                caption == "Cart Group Items")
                (*it)->setCheckState(0, (*it)->checkState(0) == Qt::Checked ? Qt::Unchecked
                                                                            : Qt::Checked);
        }
        // Network Control
        child<QRadioButton>(d, "optNetMasterTavNet")->setChecked(true);
        child<QLineEdit>(d, "txtNetworkMaster")->setText(" studio-b ");
        child<QCheckBox>(d, "chkSerialEnabled")->setChecked(true);
        child<QComboBox>(d, "comboDataProfile")->setCurrentIndex(0);
        child<QRadioButton>(d, "optSerialCOMMPort")->setChecked(true);
        child<QComboBox>(d, "comboSerialPort")->setCurrentIndex(0);
        child<QCheckBox>(d, "chkSerialQVTSource")->setChecked(true);
        child<QLineEdit>(d, "txtSerialQVTSource")->setText("/data/now playing.txt");
        // Audio/Hardware
        child<QLineEdit>(d, "txtAudioLengthMismatchThreshold")->setText("1.25");
        child<QLineEdit>(d, "txtBreakLengthMismatchThreshold")->setText("2");
        child<QLineEdit>(d, "txtSourceHWLine")->setText("999");
        child<QCheckBox>(d, "chkMuteSource")->setChecked(false);
        // Log Files
        child<QCheckBox>(d, "chkCheckForUpdatedLogFiles")->setChecked(true);
        child<QRadioButton>(d, "optLogFileCheckHourly")->setChecked(true);
        child<QLineEdit>(d, "mskLogFileCheckHourly")->setText("12:30");
        child<QCheckBox>(d, "chkAutomaticLogResync")->setChecked(true);
        child<QRadioButton>(d, "optLogResyncDaily")->setChecked(true);
        child<QLineEdit>(d, "mskLogResyncDaily")->setText("24:00:00");
        child<QComboBox>(d, "comboRecFileLocation")->setCurrentIndex(1);
        child<QCheckBox>(d, "chkRecAudioRange")->setChecked(true);
        child<QLineEdit>(d, "txtRecAudioRangeStart")->setText(" 100");
        child<QLineEdit>(d, "txtRecAudioRangeEnd")->setText("200 ");
        child<QTableWidget>(d, "gridWeek")->item(0, 0)->setText("4");
        child<QTableWidget>(d, "gridWeek")->item(6, 23)->setText("");
        child<QPushButton>(d, "cmdOK")->click();
    });
    ASSERT_TRUE(confirmed);
    EXPECT_TRUE(shown.isEmpty());

    const auto stored = [](const char* section, const char* key) {
        return PrivateProfile::readString(section, key, "<none>", settingsFile());
    };
    // Splits combo index 1 is stored as 2.
    EXPECT_EQ(stored("General", "NumberSplits"), "2");
    EXPECT_EQ(stored("General", "ShowCartGroups"), "0");
    EXPECT_EQ(stored("General", "DropLateLogItems"), "7");
    EXPECT_EQ(stored("General", "TimeStretchLogItems"), "1");
    EXPECT_EQ(stored("General", "TimeStretchAdjustMS"), "-35");
    // 75 was typed but 50 is stored: the limit is applied when OK stores the value, even though
    // the box was never left.
    EXPECT_EQ(stored("General", "TimeStretchMaxPercentage"), "50");
    EXPECT_EQ(stored("General", "TimeStretchCartGroups"), "1");
    EXPECT_EQ(stored("General", "AutoPlayLogItems"), "1");
    // 999 typed for the source line is stored as 300.
    EXPECT_EQ(stored("General", "SourceLine"), "300");
    EXPECT_EQ(stored("General", "SourceMuteDuringLogPlay"), "0");
    EXPECT_EQ(stored("Audio", "AudioLengthMismatchThreshold"), "1.25");
    EXPECT_EQ(stored("Audio", "BreakLengthMismatchThreshold"), "2");
    EXPECT_EQ(stored("LogFiles", "CheckMode"), "2");
    // Hourly "12:30" is 12 minutes 30 seconds: 12 × 60 + 30 = 750.
    EXPECT_EQ(stored("LogFiles", "CheckInterval"), "750");
    EXPECT_EQ(stored("LogFiles", "ResyncMode"), "1");
    // "24:00:00" is stored as 86399, the last second of the day, 23:59:59.
    EXPECT_EQ(stored("LogFiles", "ResyncInterval"), "86399");
    EXPECT_EQ(stored("LogFiles", "RecInDestDirectory"), "1");
    // The blanks typed around 100 and 200 are not stored.
    EXPECT_EQ(stored("LogFiles", "RecAudioStartRef"), "100");
    EXPECT_EQ(stored("LogFiles", "RecAudioEndRef"), "200");
    // The stored string begins with the digit of the first cell, row 0 hour 0, set to 4, and ends
    // with the last cell, row 6 hour 23, whose emptied cell is stored as 0.
    EXPECT_EQ(stored("General", "LogWarningDays").left(2), "40");
    EXPECT_EQ(stored("General", "LogWarningDays").right(1), "0");

    // What the network links read back.
    cSettings reread;
    ASSERT_TRUE(reread.ReadSettings(kProfile));
    const cNetworkControl& control = reread.NetworkControl();
    EXPECT_EQ(control.MasterMode(), nmTavrinNetwork);
    // The blanks around the typed master name are gone in the stored address.
    EXPECT_EQ(control.MasterAddress(), "studio-b");
    EXPECT_TRUE(control.AllowSlaveConnections());
    EXPECT_TRUE(control.QVTOnAirShowGroupsNow());
    EXPECT_TRUE(control.SerialEnabled());
    EXPECT_EQ(control.SerialProfileName(), "Desk.ns3");
    EXPECT_EQ(control.SerialMode(), smCOMPort);
    // Combo index 0 is port 1 ("Com 1"). The port settings and handshaking come from Desk.ns3, not
    // from any box.
    EXPECT_EQ(control.SerialPortNumber(), 1);
    EXPECT_EQ(control.SerialCommSettings(), "19200,e,7,1");
    EXPECT_EQ(control.SerialCommHandshaking(), 2);
    EXPECT_EQ(control.QVTFileSource().SourceLocation(), "/data/now playing.txt");
    // GetLogWarningDays counts days from 1, so grid row 0 is day 1 and row 6 is day 7.
    EXPECT_EQ(reread.GetLogWarningDays(1, 0), 4);
    EXPECT_EQ(reread.GetLogWarningDays(7, 23), 0);
}

TEST_F(SettingsDialog, TheDialogShowsWhatTheProfileHolds) {
    settings.SetNumberSplits(9);
    settings.SetDropLateLogItems(12);
    settings.SetTimeStretchAdjustMS(250);
    settings.SetLogFilesCheckMode(2);
    settings.SetLogFilesCheckInterval(600);
    settings.SetLogResyncMode(2);
    settings.SetLogReSyncInterval(90);
    settings.NetworkControl().SetSerialMode(smCOMPort);
    settings.NetworkControl().SetSerialPortNumber(3);
    settings.NetworkControl().SetSerialCommHandshaking(1);
    open();
    EXPECT_EQ(combo("comboNumberSplits")->currentText(), "4 Splits");
    EXPECT_TRUE(check("chkDropBreak")->isChecked());
    EXPECT_EQ(box("txtDropMins")->text(), "12");
    EXPECT_TRUE(box("txtDropMins")->isEnabled());
    // A positive adjustment is shown with its sign.
    EXPECT_EQ(box("txtTimeStretchAdjustMS")->text(), "+250");
    EXPECT_TRUE(opt("optLogFileCheckHourly")->isChecked());
    // Mode 2 is hourly, and 600 seconds shows as "10:00" in minutes and seconds. The periodic box,
    // unused, shows 20 and is disabled.
    EXPECT_EQ(box("mskLogFileCheckHourly")->text(), "10:00");
    EXPECT_EQ(box("txtCheckLogFilePeriodic")->text(), "20");
    EXPECT_FALSE(box("txtCheckLogFilePeriodic")->isEnabled());
    // 90 seconds shows as "01:30" in the hourly resync box; the daily box shows "00:05:00".
    EXPECT_EQ(box("mskLogResyncHourly")->text(), "01:30");
    EXPECT_EQ(box("mskLogResyncDaily")->text(), "00:05:00");
    EXPECT_EQ(combo("comboSerialPort")->currentText(), "Com 3");
    EXPECT_EQ(combo("comboSerialHandshaking")->currentText(), "Hardware (XON/XOFF)");
    // The port list offers 16 entries whatever port is stored.
    EXPECT_EQ(combo("comboSerialPort")->count(), 16);
    EXPECT_EQ(dialog->Tabs()->currentIndex(), 0);
    EXPECT_EQ(dialog->windowTitle(), "General Settings:");
}

// Every option of the General tab's list reads whole, a caption longer than the list is wide
// over more lines.
TEST_F(SettingsDialog, EveryOptionOfTheGeneralListReadsWhole) {
    open();
    showActive();
    const auto& list = *control<uListSettings>("ctlSettings");
    int options = 0;
    bool wrapped = false;
    // The height of the first heading row is the one-line height; any option row taller than it
    // has wrapped.
    const int oneLine = list.visualItemRect(list.topLevelItem(0)).height();
    for (int category = 0; category < list.topLevelItemCount(); ++category) {
        const QTreeWidgetItem* heading = list.topLevelItem(category);
        // TextFits::Cell is expected to return an empty string for a cell whose text fits.
        EXPECT_EQ(TextFits::Cell(list, list.indexFromItem(heading)), "");
        for (int row = 0; row < heading->childCount(); ++row) {
            const QTreeWidgetItem* option = heading->child(row);
            EXPECT_EQ(TextFits::Cell(list, list.indexFromItem(option)), "");
            wrapped = wrapped || list.visualItemRect(option).height() > oneLine;
            ++options;
        }
    }
    EXPECT_GT(options, 10);
    // Passes only if at least one caption needs a second line, so the wrapping is actually
    // exercised.
    EXPECT_TRUE(wrapped) << "the longest caption fits on one line: the case is not shown";
}

TEST_F(SettingsDialog, DropBreakUntickedShowsAGreyFiveThatTickingSaves) {
    open();
    EXPECT_FALSE(check("chkDropBreak")->isChecked());
    // With the box unticked, the disabled box still holds 5, and ticking it stores that 5.
    EXPECT_EQ(box("txtDropMins")->text(), "5");
    EXPECT_FALSE(box("txtDropMins")->isEnabled());
    check("chkDropBreak")->setChecked(true);
    EXPECT_TRUE(box("txtDropMins")->isEnabled());
    ASSERT_TRUE(dialog->ConfirmSettings());
    EXPECT_EQ(settings.DropLateLogItems(), 5);

    reopen();
    check("chkDropBreak")->setChecked(true);
    // A ticked box left empty stores 0.
    box("txtDropMins")->clear();
    ASSERT_TRUE(dialog->ConfirmSettings());
    EXPECT_EQ(settings.DropLateLogItems(), 0);
}

TEST_F(SettingsDialog, TickingLogFileCheckingOnModeZeroOffersTwentySeconds) {
    settings.SetLogFilesCheckMode(0);
    open();
    EXPECT_FALSE(box("txtCheckLogFilePeriodic")->isEnabled());
    // Under mode 0, ticking chooses the periodic option with 20 seconds and leaves the hourly box
    // disabled at its 10:00.
    check("chkCheckForUpdatedLogFiles")->setChecked(true);
    EXPECT_TRUE(opt("optLogFileCheckPeriodic")->isChecked());
    EXPECT_TRUE(box("txtCheckLogFilePeriodic")->isEnabled());
    EXPECT_EQ(box("txtCheckLogFilePeriodic")->text(), "20");
    EXPECT_FALSE(box("mskLogFileCheckHourly")->isEnabled());
    EXPECT_EQ(box("mskLogFileCheckHourly")->text(), "10:00");
}

TEST_F(SettingsDialog, AnIntervalOfSixtyFivePasses) {
    open();
    checkInterval(*this, "65");
    EXPECT_TRUE(dialog->ConfirmSettings());
    // 65 is the top of the accepted range; the interval is stored as a float.
    EXPECT_EQ(settings.LogFilesCheckInterval(), 65.0f);
}

// --- Boxes that correct themselves when left ------------------------------------------------

struct LeaveCase {
    const char* name;
    // Object name of the box typed into.
    const char* box;
    const char* typed;
    // What the box holds after focus leaves it.
    const char* shown;
};

// Percent is kept within 1 to 50, and an empty box gives 1. The adjustment gains a sign, and an
// empty box gives +0. Time masks are capped at 23:59:59 or 59:59, and seconds over 59 carry:
// "1275" reads as 12:75, which becomes 13:15.
const LeaveCase kLeaveCases[] = {
    {"MaxPercentAboveFifty", "txtTimeStretchMaxPerc", "75", "50"},
    {"MaxPercentZero", "txtTimeStretchMaxPerc", "0", "1"},
    {"MaxPercentEmpty", "txtTimeStretchMaxPerc", "", "1"},
    {"AdjustEmpty", "txtTimeStretchAdjustMS", "", "+0"},
    {"AdjustNegative", "txtTimeStretchAdjustMS", "-35", "-35"},
    {"AdjustPositive", "txtTimeStretchAdjustMS", "35", "+35"},
    {"DailyPastTheDay", "mskLogResyncDaily", "250000", "23:59:59"},
    {"DailyExactlyADay", "mskLogResyncDaily", "240000", "23:59:59"},
    {"DailyWithinTheDay", "mskLogResyncDaily", "073005", "07:30:05"},
    {"HourlyPastTheHour", "mskLogResyncHourly", "7500", "59:59"},
    {"HourlyExactlyAnHour", "mskLogResyncHourly", "6000", "59:59"},
    {"HourlySecondsCarry", "mskLogResyncHourly", "1275", "13:15"},
    {"CheckHourlyPastTheHour", "mskLogFileCheckHourly", "7500", "59:59"},
};

class LeavingABox : public SettingsDialog, public testing::WithParamInterface<LeaveCase> {};

TEST_P(LeavingABox, ShowsTheCorrectedValue) {
    // Time stretch on, hourly checking and daily resync, so each box in the table is enabled
    // before typing.
    settings.SetTimeStretchLogItems(true);
    settings.SetLogFilesCheckMode(2);
    settings.SetLogResyncMode(1);
    open();
    showActive();
    check("chkAutomaticLogResync")->setChecked(true);
    const LeaveCase& c = GetParam();
    QLineEdit* edit = box(c.box);
    // The hourly resync box is enabled only once its option is chosen over the daily one.
    if (std::string(c.box) == "mskLogResyncHourly")
        opt("optLogResyncHourly")->setChecked(true);
    ASSERT_TRUE(edit->isEnabled());
    typeAndLeave(edit, c.typed);
    EXPECT_EQ(edit->text(), c.shown);
}

INSTANTIATE_TEST_SUITE_P(Boxes, LeavingABox, testing::ValuesIn(kLeaveCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsDialog, NumberBoxesDropLettersAndTheMasterNameDropsBlanks) {
    open();
    showActive();
    check("chkDropBreak")->setChecked(true);
    QLineEdit* minutes = box("txtDropMins");
    minutes->setFocus();
    minutes->clear();
    QTest::keyClicks(minutes, "1x2");
    // The letter is dropped as it is typed, so "1x2" leaves 12.
    EXPECT_EQ(minutes->text(), "12");

    opt("optNetMasterTavNet")->setChecked(true);
    QLineEdit* master = box("txtNetworkMaster");
    master->setFocus();
    QTest::keyClicks(master, "stu dio");
    // The blank typed inside the name is dropped as well.
    EXPECT_EQ(master->text(), "studio");
}

// --- The week table -------------------------------------------------------------------------

TEST_F(SettingsDialog, TheWeekEditorTakesOneDigitIntoItsCell) {
    open();
    showActive();
    // The week grid is on the Log Files tab, and its editor is usable once log file checking is
    // ticked.
    dialog->Tabs()->setCurrentIndex(frmSettings::tabLogFiles);
    check("chkCheckForUpdatedLogFiles")->setChecked(true);
    auto* grid = control<QTableWidget>("gridWeek");
    QLineEdit* editor = box("txtLogWarning");
    QPushButton* ok = control<QPushButton>("cmdOK");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));

    // Friday 16:00 holds 3 in the default table.
    const QRect cell = grid->visualRect(grid->model()->index(4, 16));
    // Clicking a cell puts the editor over it at the cell's size, with the cell's digit selected,
    // and OK stops being the default button.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    ASSERT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->geometry().size(), cell.size());
    EXPECT_EQ(editor->text(), "3");
    EXPECT_EQ(editor->selectedText(), "3");
    EXPECT_FALSE(ok->isDefault());

    // Each accepted digit is written into the cell at once. A letter is refused, and 0 leaves the
    // cell empty.
    QTest::keyClicks(editor, "7");
    EXPECT_EQ(grid->item(4, 16)->text(), "7");
    editor->selectAll();
    QTest::keyClicks(editor, "x");
    EXPECT_EQ(editor->text(), "7"); // the letter was dropped
    editor->selectAll();
    QTest::keyClicks(editor, "0");
    EXPECT_EQ(grid->item(4, 16)->text(), "");
    editor->selectAll();
    QTest::keyClicks(editor, "2");
    // Because OK is not the default while editing, Return only closes the editor; OK becomes the
    // default again afterwards.
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_TRUE(dialog->isVisible()); // Enter closed the editor, not the dialog
    EXPECT_TRUE(ok->isDefault());
    EXPECT_EQ(grid->item(4, 16)->text(), "2");

    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    ASSERT_TRUE(editor->isVisible());
    // Escape closes the editor without clearing the 2, and the dialog stays open.
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_TRUE(dialog->isVisible());

    ASSERT_TRUE(dialog->ConfirmSettings());
    // Row 4 is day 5, so the edited Friday 16:00 holds 2 while 15:00 keeps its default of 3.
    EXPECT_EQ(settings.GetLogWarningDays(5, 16), 2);
    EXPECT_EQ(settings.GetLogWarningDays(5, 15), 3);
}

// --- Network control ------------------------------------------------------------------------

TEST_F(SettingsDialog, SerialProfilesAreListedByTheirNamesAndTheStoredOneIsChosen) {
    // a.ns3 and b.ns3 share one ProfileName, so the choice is made by file: the stored "B.NS3"
    // selects b.ns3 at index 1 despite the different case.
    TestFiles::write(profileFile("a.ns3"), "[General]\r\nProfileName=Studio Desk\r\n");
    TestFiles::write(profileFile("b.ns3"),
                     "[General]\r\nProfileName=Studio Desk\r\n[Serial]\r\nSettings=4800,n,8,2\r\n");
    // A file without ProfileName is listed as "No Name Found".
    TestFiles::write(profileFile("c.ns3"), "[Serial]\r\nHandshaking=3\r\n");
    settings.NetworkControl().SetSerialProfileName("B.NS3");
    open();
    QComboBox* profiles = combo("comboDataProfile");
    ASSERT_EQ(profiles->count(), 3);
    EXPECT_EQ(profiles->itemText(0), "Studio Desk");
    EXPECT_EQ(profiles->itemText(1), "Studio Desk");
    EXPECT_EQ(profiles->itemText(2), "No Name Found");
    EXPECT_EQ(profiles->currentIndex(), 1);
    // Stored mode 0: the port settings are the chosen profile's.
    EXPECT_EQ(box("txtSerialSettings")->text(), "4800,n,8,2");

    profiles->setCurrentIndex(2); // no settings of its own: they stay
    EXPECT_EQ(box("txtSerialSettings")->text(), "4800,n,8,2");
    // Only the handshaking value from c.ns3 is applied; the port settings from b.ns3 stay.
    EXPECT_EQ(combo("comboSerialHandshaking")->currentIndex(), 3);
}

TEST_F(SettingsDialog, AStoredProfileWithoutItsFileLeavesTheListUnchosenAndTheNameKept) {
    TestFiles::write(profileFile("a.ns3"), "[General]\r\nProfileName=Desk\r\n");
    settings.NetworkControl().SetSerialProfileName("gone.ns3");
    open();
    // No file matches the stored name, so nothing is chosen, and OK keeps the stored name instead
    // of clearing it.
    EXPECT_EQ(combo("comboDataProfile")->currentIndex(), -1);
    ASSERT_TRUE(dialog->ConfirmSettings());
    EXPECT_EQ(settings.NetworkControl().SerialProfileName(), "gone.ns3");
}

TEST_F(SettingsDialog, SerialControlsFollowTheirCheckBoxAndOptions) {
    open();
    // The serial master option stays disabled until serial control is ticked, and the TCP port
    // option enables only its own box.
    EXPECT_FALSE(opt("optNetMasterSerial")->isEnabled());
    check("chkSerialEnabled")->setChecked(true);
    EXPECT_TRUE(opt("optNetMasterSerial")->isEnabled());
    opt("optSerialTCPPort")->setChecked(true);
    EXPECT_TRUE(box("txtSerialTCPPort")->isEnabled());
    EXPECT_FALSE(box("txtSerialRemoteAddress")->isEnabled());
    EXPECT_FALSE(combo("comboSerialPort")->isEnabled());
    opt("optNetMasterSerial")->setChecked(true);
    check("chkSerialEnabled")->setChecked(false);
    // Unticking serial disables the option without unchoosing it, which is what the serial-master
    // check in the OK table relies on.
    EXPECT_TRUE(opt("optNetMasterSerial")->isChecked()); // still chosen, only disabled
    EXPECT_FALSE(opt("optNetMasterSerial")->isEnabled());
    EXPECT_FALSE(box("txtSerialTCPPort")->isEnabled());
}

struct PortCase {
    const char* name;
    std::optional<const char*> entered; // nothing: the box was cancelled
    std::int32_t port;
};

// Only a whole number from 1 to 65535 is taken. Anything else, or a cancelled box, leaves the
// default 6969.
const PortCase kPortCases[] = {
    {"Accepted", "7000", 7000},     {"Zero", "0", 6969},
    {"Letters", "abc", 6969},       {"Empty", "", 6969},
    {"PastTheLast", "99999", 6969}, {"Cancelled", std::nullopt, 6969},
    {"Fractional", "0.4", 6969},    {"WithAFraction", "7000.5", 6969},
};

class SelectPort : public SettingsDialog, public testing::WithParamInterface<PortCase> {};

TEST_P(SelectPort, OnlyAPortNumberIsTaken) {
    open();
    const PortCase& c = GetParam();
    QString prompt;
    // The input box is replaced. Returning true without touching value stands for the cancelled
    // box; returning false passes the entered text back.
    dialog->SetInputBox([&](const QString& text, const QString& title, QString& value, int max) {
        prompt = text;
        EXPECT_EQ(title, "Select Tavrin Control Port");
        EXPECT_EQ(value, "6969");
        EXPECT_EQ(max, 5);
        if (!c.entered)
            return true;
        value = *c.entered;
        return false;
    });
    opt("optNetMasterTavrin")->setChecked(true);
    control<QPushButton>("cmdNetMasterTavrinPort")->click();
    EXPECT_EQ(prompt, "Enter the TCP/IP Port number used to accept connections from Tavrin:\n\n"
                      "(Default is 6969)");
    // The dialog shows the result at once, and OK stores it with master mode nmTavrin.
    EXPECT_EQ(dialog->TavrinControlPort(), c.port);
    ASSERT_TRUE(dialog->ConfirmSettings());
    EXPECT_EQ(settings.NetworkControl().MasterTavrinControlPort(), c.port);
    EXPECT_EQ(settings.NetworkControl().MasterMode(), nmTavrin);
}

INSTANTIATE_TEST_SUITE_P(Entries, SelectPort, testing::ValuesIn(kPortCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsDialog, AComPortChosenIsShownAgainNextTime) {
    TestFiles::write(profileFile("a.ns3"), "[General]\r\nProfileName=Desk\r\n");
    open();
    comPortReady(*this);
    ASSERT_TRUE(dialog->ConfirmSettings());
    // Combo index 0 is stored as port 1, and reopening shows "Com 1" again.
    EXPECT_EQ(settings.NetworkControl().SerialPortNumber(), 1);
    reopen();
    EXPECT_EQ(combo("comboSerialPort")->currentText(), "Com 1");
}

TEST_F(SettingsDialog, TheSevenNetworkRowsChangeTheLinkSettingsOnly) {
    open();
    auto* list = control<uListSettings>("ctlSettings");
    // Ticks every checkable row of the General list, headings included where they are checkable.
    for (QTreeWidgetItemIterator it(list); *it; ++it)
        if ((*it)->flags() & Qt::ItemIsUserCheckable)
            (*it)->setCheckState(0, Qt::Checked);
    ASSERT_TRUE(dialog->ConfirmSettings());
    const cNetworkControl& control = settings.NetworkControl();
    // The seven network-link flags land on cNetworkControl; the other four rows set cSettings
    // values.
    EXPECT_TRUE(control.AllowSlaveConnections());
    EXPECT_TRUE(control.AllowTCPControl());
    EXPECT_TRUE(control.SendPlayFromHardware());
    EXPECT_TRUE(control.RespondLogPlayCommands());
    EXPECT_TRUE(control.RespondLogOtherCommands());
    EXPECT_TRUE(control.QVTOnAirShowAdvertsNow());
    EXPECT_TRUE(control.QVTOnAirShowGroupsNow());
    EXPECT_TRUE(settings.CueLogItemsImmediately());
    EXPECT_TRUE(settings.LogCartGroupPlays());
    EXPECT_TRUE(settings.LogWhenController());
    EXPECT_TRUE(settings.DisplayLogUseLargeFont());
}

TEST_F(SettingsDialog, ModeOnePresetsLoseTheirAddressEvenWhenALaterCheckFails) {
    cNetworkControl& control = settings.NetworkControl();
    // Preset 3 is nmTavrin with an address, preset 4 is nmNone with one, and preset 9 is nmSerial
    // while serial control is off, which makes OK fail.
    control.SetMasterHWBCDMode(3, nmTavrin);
    control.SetMasterHWBCDAddress(3, "old");
    control.SetMasterHWBCDMode(4, nmNone);
    control.SetMasterHWBCDAddress(4, "kept");
    control.SetMasterHWBCDMode(9, nmSerial);
    open();
    EXPECT_FALSE(dialog->ConfirmSettings());
    ASSERT_EQ(shown.size(), 1);
    // The dialog's own preset table has already lost preset 3's address during the failed OK,
    // while the settings still hold "old".
    EXPECT_EQ(dialog->Presets()->Address(3), "");
    EXPECT_EQ(control.MasterHWBCDAddress(3), "old"); // nothing written yet

    // Clearing preset 9 removes the failure, so the reopened dialog's OK goes through.
    control.SetMasterHWBCDMode(9, nmNone);
    reopen();
    ASSERT_TRUE(dialog->ConfirmSettings());
    // After a successful OK, preset 3's address is stored empty, while preset 4, an nmNone preset,
    // keeps "kept".
    EXPECT_EQ(control.MasterHWBCDAddress(3), "");
    EXPECT_EQ(control.MasterHWBCDAddress(4), "kept");
}

} // namespace
