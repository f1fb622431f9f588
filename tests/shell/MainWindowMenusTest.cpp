#include "DemoProfile.h"
#include "MainWindowFixture.h"
#include "ModalDriver.h"
#include "PlayerCodes.h"
#include "ProfileIni.h"
#include "RegistryStore.h"
#include "ShellGlobals.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "cAudioSettingsDialog.h"
#include "cSettings.h"
#include "cSplits.h"
#include "frmAbout.h"
#include "frmCartGroups.h"
#include "frmDatePicker.h"
#include "frmPrintPreview.h"
#include "frmSettings.h"
#include "frmSplash.h"
#include "uHoverButton.h"
#include "uPanel3.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QSpinBox>
#include <QTabBar>
#include <QTest>
#include <QTextEdit>

namespace {

QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class MainWindowMenus : public MainWindowFixture {
protected:
    cSplits& splits() { return *window->Splits(); }

    // The menu entry with that caption, in any menu of the bar.
    QAction* entry(const QString& caption) {
        for (QAction* top : window->menuBar()->actions()) {
            for (QAction* item : top->menu()->actions()) {
                if (item->text() == caption)
                    return item;
            }
        }
        return nullptr;
    }
    void trigger(const QString& caption) {
        QAction* action = entry(caption);
        ASSERT_NE(action, nullptr) << caption.toStdString();
        ASSERT_TRUE(action->isEnabled()) << caption.toStdString();
        action->trigger();
    }
    QString settingsFile() const { return ProfileIni::SettingsFile(DemoProfile::kProfileName); }
};

TEST_F(MainWindowMenus, TheSettingsDialogIsModalToTheWindowAndOkReloadsTheProfile) {
    const QByteArray before = contents(settingsFile());
    ModalDriver<frmSettings> cancel([&](frmSettings* dialog) {
        EXPECT_EQ(dialog->parentWidget(), window.get());
        dialog->CancelSettings();
    });
    trigger("&Tavrin (Network) Settings");
    EXPECT_TRUE(cancel.seen);
    EXPECT_EQ(network.loads, 1); // not reloaded
    EXPECT_EQ(contents(settingsFile()), before);

    ModalDriver<frmSettings> confirm(
        [](frmSettings* dialog) { EXPECT_TRUE(dialog->ConfirmSettings()); });
    trigger("&Tavrin (Network) Settings");
    EXPECT_TRUE(confirm.seen);
    EXPECT_EQ(network.loads, 2); // the profile went through LoadSettings again
    EXPECT_NE(window->SplitSubWindow(2), nullptr);
}

TEST_F(MainWindowMenus, TheCartGroupEditorWritesAndTheRangeTabsFollow) {
    ModalDriver<frmCartGroups> edit([&](frmCartGroups* editor) {
        EXPECT_EQ(editor->parentWidget(), window.get());
        editor->SelectRange(1);
        editor->findChild<QLineEdit*>("txtRangeName")->setText("Imaging");
        editor->SaveCartGroups();
        if (editor->isVisible())
            editor->reject();
    });
    trigger("&Cart Groups");
    ASSERT_TRUE(edit.seen);
    EXPECT_EQ(splits().Settings().CartGroupRangeName(1), "Imaging");
    EXPECT_TRUE(contents(ProfileIni::ProfileFolder(DemoProfile::kProfileName) + "/CartGroups.ini")
                    .contains("Imaging"));
    EXPECT_EQ(window->CartGroupTabs()->tabText(0), "Imaging");
    EXPECT_EQ(window->CartGroupRangePanel(1)->Caption(), "Imaging");
}

TEST_F(MainWindowMenus, JumpCuesTheFirstBreakAtOrAfterTheChosenTime) {
    ModalDriver<frmDatePicker> pick([&](frmDatePicker* picker) {
        EXPECT_EQ(picker->parentWidget(), window.get());
        EXPECT_FALSE(picker->txtHours->isHidden());
        picker->txtHours->setText("10");
        picker->txtMinutes->setText("05");
        picker->cmdOK_Click();
    });
    trigger("&Jump To Date/Time");
    ASSERT_TRUE(pick.seen);
    EXPECT_EQ(splits().GetCurrentBreakDate().Seconds, seconds("10:06:00"));

    ModalDriver<frmDatePicker> cancel([](frmDatePicker* picker) { picker->reject(); });
    trigger("&Jump To Date/Time");
    ASSERT_TRUE(cancel.seen);
    EXPECT_EQ(splits().GetCurrentBreakDate().Seconds, seconds("10:06:00"));
}

TEST_F(MainWindowMenus, JumpIsRefusedWhileABreakPlays) {
    QTest::mouseClick(window->TransportButton("cmdPlayBreak"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor(
        [] { return gPlayers->Player(1)->Status() == PlayerCodes::kStatusPlaying; }));
    const qsizetype shown = TestEnvironment::shownMessages().size();
    window->mnuJump_Click();
    ASSERT_EQ(TestEnvironment::shownMessages().size(), shown + 1);
    EXPECT_EQ(TestEnvironment::shownMessages().last().text,
              "You cannot Jump while a Break is playing");
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<frmDatePicker*>(w) && w->isVisible());
}

class MainWindowAudioMenus : public MainWindowMenus {
protected:
    void startBreak() {
        QTest::mouseClick(window->TransportButton("cmdPlayBreak"), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor(
            [] { return gPlayers->Player(1)->Status() == PlayerCodes::kStatusPlaying; }));
    }
    QStringList messagesSince(qsizetype first) const {
        QStringList texts;
        const auto& shown = TestEnvironment::shownMessages();
        for (qsizetype i = first; i < shown.size(); ++i)
            texts << shown[i].text;
        return texts;
    }
};

const QString kAvoidWhilePlaying = QStringLiteral(
    "You should avoid changing any Audio Settings while a cart is playing\n\nAre you sure you "
    "want to continue?");
const QString kNextStart =
    QStringLiteral("Any changes made to your Player Sound Cart Assignments will take effect the "
                   "next time you start Tavrin Network");

TEST_F(MainWindowAudioMenus, AudioSettingsAsksOnceWhilePlayersHoldItemsAndNoEndsIt) {
    startBreak();
    const qsizetype first = TestEnvironment::shownMessages().size();
    TestEnvironment::answerMessagesWith(MessageBox::Answer::No);
    {
        ModalDriver<cAudioSettingsDialog> never([](cAudioSettingsDialog* d) { d->reject(); });
        trigger("&Audio Settings");
        EXPECT_FALSE(never.seen);
    }
    EXPECT_EQ(messagesSince(first), QStringList{kAvoidWhilePlaying});

    // Yes opens the dialog; cancelling it says nothing more.
    TestEnvironment::answerMessagesWith(MessageBox::Answer::Yes);
    ModalDriver<cAudioSettingsDialog> cancel([](cAudioSettingsDialog* d) { d->reject(); });
    trigger("&Audio Settings");
    EXPECT_TRUE(cancel.seen);
    EXPECT_EQ(messagesSince(first), QStringList({kAvoidWhilePlaying, kAvoidWhilePlaying}));
}

TEST_F(MainWindowAudioMenus, OnlyChangedAudioSettingsSayWhenTheyTakeEffect) {
    const struct {
        const char* name;
        int morePlayers;
        QStringList said;
    } cases[] = {
        {"confirmed unchanged", 0, {}},
        {"one player more", 1, {kNextStart}},
    };
    for (const auto& c : cases) {
        const qsizetype first = TestEnvironment::shownMessages().size();
        ModalDriver<cAudioSettingsDialog> confirm([&](cAudioSettingsDialog* d) {
            auto* players = d->findChild<QSpinBox*>();
            players->setValue(players->value() + c.morePlayers);
            d->accept();
        });
        trigger("&Audio Settings");
        EXPECT_TRUE(confirm.seen) << c.name;
        EXPECT_EQ(messagesSince(first), c.said) << c.name;
    }
}

TEST_F(MainWindowAudioMenus, EnterOnTheQuestionWhilePlayingAnswersNo) {
    startBreak();
    const MessageBox::Presenter recording = MessageBox::setPresenter({});
    ModalDriver<QMessageBox> enter([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Return); });
    ModalDriver<cAudioSettingsDialog> never([](cAudioSettingsDialog* d) { d->reject(); });
    trigger("&Audio Settings");
    MessageBox::setPresenter(recording);
    EXPECT_TRUE(enter.seen);
    EXPECT_FALSE(never.seen) << "Enter answered Yes";
}

TEST_F(MainWindowAudioMenus, FileLocationsAreRefusedWhileACartIsLoaded) {
    startBreak();
    const qsizetype first = TestEnvironment::shownMessages().size();
    trigger("Tavrin &File Locations");
    EXPECT_EQ(messagesSince(first),
              QStringList{"You cannot change the File Locations while a cart is playing!"});
}

TEST_F(MainWindowAudioMenus, FileLocationsAndCommandsShowWhereTheyAre) {
    const qsizetype first = TestEnvironment::shownMessages().size();
    trigger("Tavrin &File Locations");
    trigger("&Edit Commands");
    const QStringList shown = messagesSince(first);
    ASSERT_EQ(shown.size(), 2);
    EXPECT_TRUE(shown[0].startsWith("Play-out folder: ")) << shown[0].toStdString();
    EXPECT_TRUE(shown[1].startsWith("The play-out commands are kept in")) << shown[1].toStdString();
}

TEST_F(MainWindowMenus, AboutShowsTheAboutBoxOwnedByTheWindow) {
    ModalDriver<frmAbout> about([&](frmAbout* box) {
        EXPECT_EQ(box->parentWidget(), window.get());
        EXPECT_TRUE(box->lblVersion->text().startsWith("Version "));
        box->accept();
    });
    trigger("&About Tavrin Network...");
    EXPECT_TRUE(about.seen);
}

TEST_F(MainWindowMenus, UpdateInformationWithoutItsFileDoesNothingAndRecordsNothing) {
    trigger("&Update Information");
    EXPECT_EQ(frmPrintPreview::Loaded(), nullptr);
    EXPECT_FALSE(RegistryStore::user().hasValue(TavrinNet3_FN::kApplicationKey,
                                                "UpdateInformationFileDateUTC"));
}

TEST_F(MainWindowMenus, TheDemoShipsUpdateInformationAndKeepsOneThatIsThere) {
    ASSERT_TRUE(DemoProfile::WriteUpdateInformation());
    trigger("&Update Information");
    frmPrintPreview* preview = frmPrintPreview::Loaded();
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(preview->rtfFile->toPlainText().startsWith("Tavrin Network - the demo profile"))
        << preview->rtfFile->toPlainText().toStdString();

    TestFiles::write(frmMain::UpdateInformationFile(), "{\\rtf1 Our own news}");
    ASSERT_TRUE(DemoProfile::WriteUpdateInformation());
    EXPECT_EQ(contents(frmMain::UpdateInformationFile()), "{\\rtf1 Our own news}");
}

// Update information that changed since it was last shown opens, floating, at the end of the
// start-up; the same file stays closed at the next start (the menu still shows it), a changed
// one opens again.
TEST(MainWindowStartup, NewerUpdateInformationOpensOnceAtTheEndOfTheStartUp) {
    AudioTestFiles::UseSilentOutput();
    DemoProfile::Options options;
    options.ShortCarts = true;
    options.AutoPlay = false;
    ASSERT_TRUE(DemoProfile::Create(options));
    TavrinNet3_FN::SetProfileLibraryFactory([] { return std::make_unique<DemoProfileLibrary>(); });
    const QString updates = frmMain::UpdateInformationFile();
    TestFiles::write(updates, "{\\rtf1\\ansi What is {\\b new}\\par}");
    TestFiles::setModified(updates, QDateTime(QDate(2025, 3, 1), QTime(12, 0), Qt::UTC));
    FakeNetworkMasterWindow network;
    const auto start = [&network] {
        auto window = std::make_unique<frmMain>();
        frmMain::Services services;
        services.NetworkMaster = &network;
        services.NoHardware = true;
        window->SetServices(services);
        window->resize(1280, 800);
        EXPECT_TRUE(window->Load());
        return window;
    };

    auto window = start();
    frmPrintPreview* preview = frmPrintPreview::Loaded();
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(preview->isVisible());
    EXPECT_EQ(preview->windowTitle(), "Tavrin Update Information");
    EXPECT_TRUE(preview->IsFloating());
    EXPECT_EQ(preview->rtfFile->toPlainText(), "What is new\n");
    window.reset();
    EXPECT_EQ(frmPrintPreview::Loaded(), nullptr) << "the program's unload closes it";

    window = start();
    EXPECT_EQ(frmPrintPreview::Loaded(), nullptr) << "shown once for this file";
    for (QAction* top : window->menuBar()->actions()) {
        for (QAction* item : top->menu()->actions()) {
            if (item->text() == "&Update Information")
                item->trigger();
        }
    }
    EXPECT_NE(frmPrintPreview::Loaded(), nullptr) << "the menu shows it whenever asked";
    window.reset();

    TestFiles::setModified(updates, QDateTime(QDate(2025, 3, 2), QTime(12, 0), Qt::UTC));
    window = start();
    EXPECT_NE(frmPrintPreview::Loaded(), nullptr) << "a changed file opens again";
    window.reset();
    TavrinNet3_FN::SetProfileLibraryFactory({});
}

TEST_F(MainWindowMenus, TheSplashIsGoneOnceTheWindowRuns) {
    EXPECT_EQ(window->Splash(), nullptr);
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<frmSplash*>(w) && w->isVisible());
}

// Start-up with a profile whose settings cannot be read: the settings dialog opens while the
// splash names the step; cancelling it ends the start-up.
TEST(MainWindowStartup, UnreadableSettingsOpenTheDialogAndCancelEndsTheStartUp) {
    AudioTestFiles::UseSilentOutput();
    DemoProfile::Options options;
    options.ShortCarts = true;
    ASSERT_TRUE(DemoProfile::Create(options));
    const QString settings = ProfileIni::SettingsFile(DemoProfile::kProfileName);
    ASSERT_TRUE(QFile::remove(settings));
    ASSERT_TRUE(QDir().mkpath(settings)); // a folder where the file should be
    TavrinNet3_FN::SetProfileLibraryFactory([] { return std::make_unique<DemoProfileLibrary>(); });
    FakeNetworkMasterWindow network;
    frmMain window;
    frmMain::Services services;
    services.NetworkMaster = &network;
    services.NoHardware = true;
    window.SetServices(services);

    QString splashAction;
    bool splashShown = false;
    ModalDriver<frmSettings> cancel([&](frmSettings* dialog) {
        EXPECT_EQ(dialog->parentWidget(), &window);
        splashShown = window.Splash() && window.Splash()->isVisible();
        splashAction = window.Splash() ? window.Splash()->CurrentAction() : QString();
        dialog->CancelSettings();
    });
    EXPECT_FALSE(window.Load());
    EXPECT_TRUE(cancel.seen);
    EXPECT_TRUE(splashShown);
    EXPECT_EQ(splashAction, "Getting Tavrin Network Settings...");
    EXPECT_EQ(window.Splash(), nullptr);
    EXPECT_TRUE(window.IsUnloaded());
    EXPECT_FALSE(window.TickTimer().isActive());
    TavrinNet3_FN::SetProfileLibraryFactory({});
}

} // namespace
