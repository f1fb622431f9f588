/*
 * Tests the main window's menus and the dialogs they open, on the demo profile that
 * MainWindowFixture builds, with the manual clock at 09:58:30 before the 10:00 first break. The
 * areas covered are program settings and the split count, cart groups, jumping to a time, audio
 * settings and file locations, hardware cards, the help menu, a split window's break menu, and
 * cart-wall output formats, plus some start-ups run without the fixture. Free helpers find menu
 * entries, read files and count splits from settings content. Dialogs are answered by ModalDriver
 * callbacks built before the trigger that opens them. Messages are read from TestEnvironment's
 * record or caught by a MessageBox presenter, which a test must set back to the previous one.
 */
#include "DebugLogCapture.h"
#include "DemoProfile.h"
#include "DesktopUrls.h"
#include "Hardware3_FN.h"
#include "HelpMenu.h"
#include "ICartWall.h"
#include "IPlayoutAudio.h"
#include "IniFile.h"
#include "MainWindowFixture.h"
#include "MessageBox.h"
#include "ModalDriver.h"
#include "PlayerCodes.h"
#include "ProfileIni.h"
#include "RegistryStore.h"
#include "ShellGlobals.h"
#include "SupportAddress.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "cAudioSettings.h"
#include "cAudioSettingsDialog.h"
#include "cCartWallSettingsDialog.h"
#include "cNetworkMoment.h"
#include "cSettings.h"
#include "cSplits.h"
#include "frmAbout.h"
#include "frmCartGroups.h"
#include "frmDatePicker.h"
#include "frmEditBreak.h"
#include "frmHardwareSettings3.h"
#include "frmPrintPreview.h"
#include "frmSettings.h"
#include "frmSplash.h"
#include "frmSplitDisplay.h"
#include "frmSplitSettings.h"
#include "frmSupportFile.h"
#include "uHoverButton.h"
#include "uPanel3.h"

#include <QAction>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QTabBar>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>

namespace {

// The main window on the fake network master window and without hardware.
void useTestServices(frmMain& window, FakeNetworkMasterWindow& network) {
    // Used for windows a test builds itself: the same fake master and no hardware as the fixture,
    // without the fixture's adjustServices hook. It has to run before Load.
    frmMain::Services services;
    services.NetworkMaster = &network;
    services.NoHardware = true;
    window.SetServices(services);
}

QByteArray contents(const QString& path) {
    QFile file(path);
    // A file that cannot be opened gives an empty array, so a missing file and an empty file
    // compare equal.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The split count that settings file content holds.
int storedSplits(const QByteArray& settingsContent) {
    IniFile ini(QStringLiteral("Settings.ini"));
    // The content comes from the bytes given, not from load(), so a snapshot taken earlier can be
    // read after the file has changed.
    ini.loadContent(settingsContent);
    // A missing key reads as 0, which no real profile holds, so a failed parse shows up as a
    // mismatch.
    return ini.readInt("General", "NumberSplits", 0);
}

class MainWindowMenus : public MainWindowFixture {
protected:
    cSplits& splits() { return *window->Splits(); }

    // The menu entry with that caption, in any menu of the bar.
    QAction* entry(const QString& caption) {
        // Searches only the direct entries of each top-level menu, in bar order, and returns the
        // first exact caption match. Submenu entries are not reached.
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
        // A failed ASSERT here ends only this helper, and the test goes on. The stream text names
        // the caption that was missing or disabled.
        ASSERT_NE(action, nullptr) << caption.toStdString();
        ASSERT_TRUE(action->isEnabled()) << caption.toStdString();
        action->trigger();
    }
    QString settingsFile() const { return ProfileIni::SettingsFile(DemoProfile::kProfileName); }
};

// The letter after a single "&", upper case; empty without one.
QString accessKey(const QString& caption) {
    // The loop bound guarantees a character after each '&', so a trailing '&' gives no key.
    // Examples: "Tavrin &File Locations" gives "F", "A&&B" gives empty, and "&&&X" skips the pair
    // and gives "X".
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != '&')
            continue;
        if (caption[i + 1] != '&')
            return caption.mid(i + 1, 1).toUpper();
        ++i; // "&&" is an ampersand
    }
    return {};
}

// Every menu and submenu, the bar's entries as one of them.
void collectMenus(const QList<QAction*>& entries, const QString& name,
                  QList<QPair<QString, QList<QAction*>>>& menus) {
    // Depth first: each list is added before its submenus, and each submenu is named by the
    // caption of the entry that holds it.
    menus.append({name, entries});
    for (QAction* entry : entries) {
        if (entry->menu())
            collectMenus(entry->menu()->actions(), entry->text(), menus);
    }
}

TEST_F(MainWindowMenus, EveryEntryOfAMenuHasAnAccessKeyOfItsOwn) {
    QList<QPair<QString, QList<QAction*>>> menus;
    collectMenus(window->menuBar()->actions(), "menu bar", menus);
    // Makes sure the bar was actually searched and holds a known entry, so an empty bar cannot
    // pass the loop below.
    ASSERT_NE(entry("&Split Settings"), nullptr);
    for (const auto& [name, entries] : menus) {
        // Keys are compared within one menu at a time, so entries in different menus may share a
        // key. Entries without a key are skipped.
        QMap<QString, QString> taken;
        for (QAction* item : entries) {
            const QString key = accessKey(item->text());
            if (key.isEmpty())
                continue;
            EXPECT_FALSE(taken.contains(key))
                << name.toStdString() << ": " << item->text().toStdString() << " and "
                << taken.value(key).toStdString() << " share Alt+" << key.toStdString();
            taken.insert(key, item->text());
        }
    }
}

TEST_F(MainWindowMenus, TheSettingsDialogIsModalToTheWindowAndOkReloadsTheProfile) {
    const QByteArray before = contents(settingsFile());
    ModalDriver<frmSettings> cancel([&](frmSettings* dialog) {
        EXPECT_EQ(dialog->parentWidget(), window.get());
        dialog->CancelSettings();
    });
    trigger("&Tavrin (Network) Settings");
    EXPECT_TRUE(cancel.seen);
    // The count of 1 comes from the fixture's own Load, and cancelling must add nothing and leave
    // the settings file byte for byte as it was.
    EXPECT_EQ(network.loads, 1); // not reloaded
    EXPECT_EQ(contents(settingsFile()), before);

    ModalDriver<frmSettings> confirm(
        [](frmSettings* dialog) { EXPECT_TRUE(dialog->ConfirmSettings()); });
    trigger("&Tavrin (Network) Settings");
    EXPECT_TRUE(confirm.seen);
    EXPECT_EQ(network.loads, 2); // the profile went through LoadSettings again
    // After the reload, split 2's sub-window still exists.
    EXPECT_NE(window->SplitSubWindow(2), nullptr);
}

// Settings > three splits > OK, then Esc in the new split's dialog: the profile keeps its two
// splits in the file, in memory and in the window, whose splits keep their breaks, the user is
// told why, and the next start goes through without waiting at any dialog.
TEST_F(MainWindowMenus, ANewSplitWhoseSetUpIsCancelledIsNotAdded) {
    QStringList messages;
    // Records every message text and answers Ok. The previous presenter is kept so it can be put
    // back before the restart below.
    const MessageBox::Presenter previous =
        MessageBox::setPresenter([&](const MessageBox::Request& request) {
            messages << request.text;
            return MessageBox::Answer::Ok;
        });
    // The current break is captured before the change, to prove that both splits still hold it
    // afterwards.
    const SDDateTime due = splits().GetCurrentBreakDate();
    ASSERT_GT(due.Day, 0);
    ModalDriver<frmSettings> threeSplits([](frmSettings* dialog) {
        // Index n of the combo means n + 1 splits, so index 2 asks for three; the test further
        // down uses index 0 for one split.
        dialog->findChild<QComboBox*>("comboNumberSplits")->setCurrentIndex(2);
        EXPECT_TRUE(dialog->ConfirmSettings());
    });
    QString cancelled;
    QByteArray whileAsked;
    ModalDriver<frmSplitSettings> cancel([&](frmSplitSettings* dialog) {
        cancelled = dialog->windowTitle();
        whileAsked = contents(settingsFile()); // what a kill now would leave
        dialog->cmdCancel_Click();
    });
    trigger("&Tavrin (Network) Settings");
    ASSERT_TRUE(threeSplits.seen);
    EXPECT_EQ(cancelled, "Split Settings : Split 3");
    // The stream prints the whole snapshot if the count is wrong.
    EXPECT_EQ(storedSplits(whileAsked), 2) << whileAsked.toStdString();
    EXPECT_EQ(messages, QStringList{"The settings of Split 3 were cancelled, and it has no "
                                    "directory to check for new log files: the profile keeps "
                                    "its 2 split(s)"});
    IniFile stored(settingsFile());
    ASSERT_TRUE(stored.load());
    EXPECT_EQ(stored.readInt("General", "NumberSplits", 0), 2);
    EXPECT_EQ(splits().Settings().NumberSplits(), 2);
    EXPECT_EQ(splits().NumberSplits(), 2);
    EXPECT_NE(window->SplitSubWindow(2), nullptr);
    EXPECT_EQ(window->SplitSubWindow(3), nullptr);
    EXPECT_EQ(window->SplitMenuEntries(true).size(), 2);
    for (int n = 1; n <= 2; ++n)
        EXPECT_EQ(splits().Split(n)->GetCurrentBreakDate(), due) << n;
    // Set back before the restart, so the new window's messages do not go to this test's recorder.
    MessageBox::setPresenter(previous);

    window.reset();
    window = std::make_unique<frmMain>();
    useTestServices(*window, network);
    // This driver would cancel any split dialog during the restart. Its seen flag staying false
    // shows that the stored count of two splits asks nothing at start.
    ModalDriver<frmSplitSettings> none([](frmSplitSettings* dialog) { dialog->cmdCancel_Click(); });
    ASSERT_TRUE(window->Load());
    EXPECT_FALSE(none.seen);
    EXPECT_EQ(window->Splits()->NumberSplits(), 2);
}

// What stands at the new split's log folder when its set-up is cancelled.
struct CancelledSplitFolder {
    const char* name;
    // The parameter list below gives each case's name, which becomes the suffix of the test's
    // name.
    bool thereBefore;     // the folder was there before the split was added
    bool filledMeanwhile; // a file was put in it while the split's dialog waited
    // The expected result: whether the folder still exists after the cancel.
    bool leftAfter;
};

class MainWindowCancelledSplit : public MainWindowMenus,
                                 public testing::WithParamInterface<CancelledSplitFolder> {};

// Settings > three splits > OK, then Cancel in the new split's dialog: the split leaves nothing
// it made, and only that: a folder that was there before, or that holds anything, stays.
TEST_P(MainWindowCancelledSplit, LeavesNothingItMade) {
    const QString profile = ProfileIni::ProfileFolder(DemoProfile::kProfileName);
    // Split 3's log folder inside the profile folder. It must be absent at first, so in the "there
    // before" case the test itself creates it.
    const QString logFolder = profile + "/Split 3 LogFiles";
    ASSERT_FALSE(QFileInfo::exists(logFolder));
    if (GetParam().thereBefore) {
        ASSERT_TRUE(QDir().mkdir(logFolder));
    }
    {
        // The settings' own files as a confirmed settings dialog leaves them.
        ModalDriver<frmSettings> unchanged(
            [](frmSettings* dialog) { EXPECT_TRUE(dialog->ConfirmSettings()); });
        trigger("&Tavrin (Network) Settings");
        ASSERT_TRUE(unchanged.seen);
    }
    // Taken after a confirmed, unchanged settings dialog, so any files a confirm writes are
    // already listed. The only difference left afterwards is what the cancelled split leaves.
    const QStringList before =
        QDir(profile).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    const MessageBox::Presenter previous =
        MessageBox::setPresenter([](const MessageBox::Request&) { return MessageBox::Answer::Ok; });
    ModalDriver<frmSettings> threeSplits([](frmSettings* dialog) {
        dialog->findChild<QComboBox*>("comboNumberSplits")->setCurrentIndex(2);
        EXPECT_TRUE(dialog->ConfirmSettings());
    });
    ModalDriver<frmSplitSettings> cancel([&](frmSplitSettings* dialog) {
        // The folder exists while the dialog waits in every case: either the split made it, or it
        // was already there.
        EXPECT_TRUE(QFileInfo(logFolder).isDir()) << "the split made its folder";
        if (GetParam().filledMeanwhile)
            TestFiles::write(logFolder + "/Dropped.log", "10:00|");
        dialog->cmdCancel_Click();
    });
    trigger("&Tavrin (Network) Settings");
    MessageBox::setPresenter(previous);
    ASSERT_TRUE(cancel.seen);
    EXPECT_EQ(splits().NumberSplits(), 2);
    EXPECT_EQ(QFileInfo(logFolder).isDir(), GetParam().leftAfter);
    if (GetParam().filledMeanwhile) {
        EXPECT_TRUE(QFileInfo::exists(logFolder + "/Dropped.log"));
    }
    QStringList after =
        QDir(profile).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    // In the filled case the kept folder is the only new entry, so it is dropped before comparing.
    // In the "there before" case the folder is already in the earlier list.
    if (GetParam().filledMeanwhile)
        after.removeOne("Split 3 LogFiles");
    EXPECT_EQ(after, before);
}

// Three cases: a folder the split made and that stayed empty is removed, while a folder that
// existed before, or one that was filled meanwhile, is kept.
INSTANTIATE_TEST_SUITE_P(
    Folders, MainWindowCancelledSplit,
    testing::Values(CancelledSplitFolder{"MadeByTheSplit", false, false, false},
                    CancelledSplitFolder{"ThereBefore", true, false, true},
                    CancelledSplitFolder{"FilledWhileItsDialogWaited", false, true, true}),
    [](const testing::TestParamInfo<CancelledSplitFolder>& info) { return info.param.name; });

// Settings > three splits > OK: while split 3's dialog waits the file keeps two splits; once
// its settings are accepted the file holds three, and later saves write the count as it is.
TEST_F(MainWindowMenus, ANewSplitIsCountedInTheFileOnceItsSettingsAreAccepted) {
    const QString incoming = TestEnvironment::dataRoot() + "/Split3Incoming";
    // Split 3 needs an existing directory to check for new log files, since a split without one is
    // refused, as the cancellation message earlier says.
    ASSERT_TRUE(QDir().mkpath(incoming));
    ModalDriver<frmSettings> threeSplits([](frmSettings* dialog) {
        dialog->findChild<QComboBox*>("comboNumberSplits")->setCurrentIndex(2);
        EXPECT_TRUE(dialog->ConfirmSettings());
    });
    QByteArray whileAsked;
    ModalDriver<frmSplitSettings> setUp([&](frmSplitSettings* dialog) {
        whileAsked = contents(settingsFile());
        dialog->findChild<QLineEdit*>("txtSourceDirectory")->setText(incoming);
        EXPECT_TRUE(dialog->cmdOK_Click());
    });
    trigger("&Tavrin (Network) Settings");
    ASSERT_TRUE(setUp.seen);
    // Snapshot taken while split 3's dialog waited: it must still count two splits, so a kill at
    // that point leaves a profile that can be loaded.
    EXPECT_EQ(storedSplits(whileAsked), 2) << whileAsked.toStdString();
    EXPECT_EQ(splits().NumberSplits(), 3);
    EXPECT_NE(window->SplitSubWindow(3), nullptr);
    IniFile stored(settingsFile());
    ASSERT_TRUE(stored.load());
    EXPECT_EQ(stored.readInt("General", "NumberSplits", 0), 3);

    // Back to one split: written at once, no dialog waits for it.
    ModalDriver<frmSettings> oneSplit([](frmSettings* dialog) {
        // Going down to one split asks no split dialog, so the file is written during the confirm
        // itself.
        dialog->findChild<QComboBox*>("comboNumberSplits")->setCurrentIndex(0);
        EXPECT_TRUE(dialog->ConfirmSettings());
    });
    trigger("&Tavrin (Network) Settings");
    ASSERT_TRUE(oneSplit.seen);
    ASSERT_TRUE(stored.load());
    EXPECT_EQ(stored.readInt("General", "NumberSplits", 0), 1);
}

TEST_F(MainWindowMenus, TheCartGroupEditorWritesAndTheRangeTabsFollow) {
    ModalDriver<frmCartGroups> edit([&](frmCartGroups* editor) {
        EXPECT_EQ(editor->parentWidget(), window.get());
        // Range 1 shows as tab index 0 and as range panel 1 in the checks below.
        editor->SelectRange(1);
        editor->findChild<QLineEdit*>("txtRangeName")->setText("Imaging");
        editor->SaveCartGroups();
        // If saving leaves the editor open, it is rejected so that the modal call returns.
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
        // The hours field is visible, so the picker takes a time as well as a date.
        EXPECT_FALSE(picker->txtHours->isHidden());
        picker->txtHours->setText("10");
        picker->txtMinutes->setText("05");
        picker->cmdOK_Click();
    });
    trigger("&Jump To Date/Time");
    ASSERT_TRUE(pick.seen);
    // With breaks every three minutes from 10:00, the chosen 10:05 falls between 10:03 and 10:06,
    // so the first break at or after it is 10:06.
    EXPECT_EQ(splits().GetCurrentBreakDate().Seconds, seconds("10:06:00"));

    ModalDriver<frmDatePicker> cancel([](frmDatePicker* picker) { picker->reject(); });
    trigger("&Jump To Date/Time");
    ASSERT_TRUE(cancel.seen);
    // Rejecting the picker leaves the cued break where the earlier jump put it.
    EXPECT_EQ(splits().GetCurrentBreakDate().Seconds, seconds("10:06:00"));
}

// Jumped to the next day, every split window shows that day's breaks and only those, each one
// its split holds: none of the day before that the other split still held as the first was cued.
TEST_F(MainWindowMenus, JumpToTheNextDayShowsOnlyThatDaysBreaksInEverySplitWindow) {
    ModalDriver<frmDatePicker> pick([&](frmDatePicker* picker) {
        // The next day at 09:59 comes just before that day's 10:00 first break, which the
        // assertion below expects as current.
        picker->dtMonth->setSelectedDate(day().addDays(1));
        picker->txtHours->setText("09");
        picker->txtMinutes->setText("59");
        picker->cmdOK_Click();
    });
    trigger("&Jump To Date/Time");
    ASSERT_TRUE(pick.seen);
    // The break is 10 × 3600 = 36000 seconds into the next day.
    ASSERT_EQ(splits().GetCurrentBreakDate(), SDDateTime::fromDate(day().addDays(1), 10 * 3600));
    for (int n = 1; n <= 2; ++n) {
        SCOPED_TRACE(n);
        const auto* display = qobject_cast<frmSplitDisplay*>(window->SplitSubWindow(n)->widget());
        ASSERT_NE(display, nullptr);
        QStringList shown;
        // A positive break index and a state other than Mismatch mean each block shown is a break
        // its split really holds.
        for (const LogDisplay::Block& block : display->BreakBlocks()) {
            shown << block.TimeText;
            EXPECT_GT(block.BreakIndex, 0) << block.TimeText.toStdString();
            EXPECT_NE(block.State, LogDisplay::BlockState::Mismatch)
                << block.TimeText.toStdString();
        }
        // Checked as fatal first, so mid(0, 2) below always has two blocks to compare.
        ASSERT_GE(shown.size(), 2);
        EXPECT_EQ(shown.mid(0, 2), (QStringList{"10:00", "10:30"})) << "the next day's breaks";
    }
}

TEST_F(MainWindowMenus, JumpIsRefusedWhileABreakPlays) {
    // Clicking the transport's play-break button starts the break, and the wait ends once player 1
    // reports playing.
    QTest::mouseClick(window->TransportButton("cmdPlayBreak"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor(
        [] { return gPlayers->Player(1)->Status() == PlayerCodes::kStatusPlaying; }));
    const qsizetype shown = TestEnvironment::shownMessages().size();
    // Called directly rather than from the menu, so the refusal is checked without any picker
    // driver. Exactly one message must be added, and no picker may be visible.
    window->mnuJump_Click();
    ASSERT_EQ(TestEnvironment::shownMessages().size(), shown + 1);
    EXPECT_EQ(TestEnvironment::shownMessages().last().text,
              "You cannot Jump while a Break is playing");
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<frmDatePicker*>(w) && w->isVisible());
}

// The master plays the break while the picker is open: the jump chosen then is refused as one
// chosen while the break plays, and the break plays on.
TEST_F(MainWindowMenus, AJumpChosenAfterABreakBeganWhileThePickerWasOpenIsRefused) {
    const qsizetype shown = TestEnvironment::shownMessages().size();
    ModalDriver<frmDatePicker> pick([&](frmDatePicker* picker) {
        // The break starts through the master link while the picker is open, and is waited for
        // until player 1 plays before OK is pressed on 10:05.
        EXPECT_TRUE(splits().BreakPlay(false, INetworkMaster::nrMasterLink));
        EXPECT_TRUE(QTest::qWaitFor(
            [] { return gPlayers->Player(1)->Status() == PlayerCodes::kStatusPlaying; }));
        picker->txtHours->setText("10");
        picker->txtMinutes->setText("05");
        picker->cmdOK_Click();
    });
    trigger("&Jump To Date/Time");
    ASSERT_TRUE(pick.seen);
    ASSERT_EQ(TestEnvironment::shownMessages().size(), shown + 1);
    EXPECT_EQ(TestEnvironment::shownMessages().last().text,
              "You cannot Jump while a Break is playing");
    EXPECT_TRUE(splits().LogRunning());
    EXPECT_EQ(gPlayers->Player(1)->Status(), PlayerCodes::kStatusPlaying);
    // The current break stays at 10:00 instead of moving to the 10:06 that the refused jump would
    // have cued.
    EXPECT_EQ(splits().GetCurrentBreakDate().Seconds, seconds("10:00:00"));
}

class MainWindowAudioMenus : public MainWindowMenus {
protected:
    void startBreak() {
        QTest::mouseClick(window->TransportButton("cmdPlayBreak"), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor(
            [] { return gPlayers->Player(1)->Status() == PlayerCodes::kStatusPlaying; }));
    }
    // Returns only the message texts from index first onward, so messages from set-up and earlier
    // steps do not affect the comparison.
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
        // Answered No, the question closes the path, so the dialog never opens.
        EXPECT_FALSE(never.seen);
    }
    EXPECT_EQ(messagesSince(first), QStringList{kAvoidWhilePlaying});

    // Yes opens the dialog; cancelling it says nothing more.
    TestEnvironment::answerMessagesWith(MessageBox::Answer::Yes);
    ModalDriver<cAudioSettingsDialog> cancel([](cAudioSettingsDialog* d) { d->reject(); });
    trigger("&Audio Settings");
    EXPECT_TRUE(cancel.seen);
    // Yes opens the dialog after the same single question, so two questions in total, and
    // cancelling the dialog adds no further message.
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
            // The first spin box found is taken as the player count. Raising it by 0 is a confirm
            // that changes nothing.
            auto* players = d->findChild<QSpinBox*>();
            players->setValue(players->value() + c.morePlayers);
            d->accept();
        });
        trigger("&Audio Settings");
        EXPECT_TRUE(confirm.seen) << c.name;
        // Only a changed player count says that the change takes effect at the next start; an
        // unchanged confirm stays silent.
        EXPECT_EQ(messagesSince(first), c.said) << c.name;
    }
}

// The dialog refuses what the next start would refuse: fewer than three players a split.
TEST_F(MainWindowAudioMenus, TooFewPlayersForTheSplitsAreRefusedInTheDialog) {
    const int stored = gAudioSettings->NumberPlayers();
    // Two splits at three players each need at least 6. The cases 0 and 5 fall short and are
    // refused, while 6 is accepted and stored.
    const QString tooFew = "Tavrin Network is set to use 2 splits, so you must allocate at least 6 "
                           "Cart Players";
    const struct {
        int players;
        bool refused;
    } cases[] = {{0, true}, {5, true}, {6, false}};
    for (const auto& c : cases) {
        const qsizetype first = TestEnvironment::shownMessages().size();
        bool stayedOpen = false;
        ModalDriver<cAudioSettingsDialog> confirm([&](cAudioSettingsDialog* d) {
            d->PlayersBox()->setValue(c.players);
            d->accept();
            // A refused accept leaves the dialog open, so the callback records that and rejects it
            // to end the modal call.
            stayedOpen = d->isVisible();
            if (stayedOpen)
                d->reject();
        });
        trigger("&Audio Settings");
        ASSERT_TRUE(confirm.seen) << c.players;
        EXPECT_EQ(stayedOpen, c.refused) << c.players;
        const QStringList said = messagesSince(first);
        EXPECT_EQ(said.contains(tooFew), c.refused) << c.players << said.join('|').toStdString();
        // A refusal keeps the stored count. An accept stores the new value, and the cases run in
        // order, so the final value is 6.
        EXPECT_EQ(gAudioSettings->NumberPlayers(), c.refused ? stored : c.players) << c.players;
    }
}

// The dialog is wide enough for its whole title beside a title bar's icon and buttons, and as tall
// as the player rows it shows: lowering the count takes the rows away and the height with them.
TEST_F(MainWindowAudioMenus, AudioSettingsShowTheirWholeTitleAndFitTheRowsShown) {
    ModalDriver<cAudioSettingsDialog> look([](cAudioSettingsDialog* d) {
        QFont bold = QFontDatabase::systemFont(QFontDatabase::TitleFont);
        bold.setBold(true);
        const int titleBar = d->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, d);
        // The title's width in a bold title font, plus four title-bar heights for the icon and
        // buttons, must fit inside the dialog's width.
        EXPECT_GE(d->width(), QFontMetrics(bold).horizontalAdvance(d->windowTitle()) + 4 * titleBar)
            << d->windowTitle().toStdString();
        QSpinBox* players = d->PlayersBox();
        const int count = players->value();
        const int tall = d->height();
        // Halving the count removes rows. For example, 8 players drop to 4 rows, so the device
        // combo at index 3 is the last one shown and must end within the shrunken height.
        players->setValue(count / 2);
        EXPECT_LT(d->height(), tall);
        EXPECT_EQ(d->height(), d->sizeHint().height());
        const auto* lastShown = d->findChildren<QComboBox*>().at(count / 2 - 1);
        EXPECT_LE(lastShown->geometry().bottom(), d->height()) << "every row shown fits";
        players->setValue(count);
        // Restoring the count brings back exactly the first height.
        EXPECT_EQ(d->height(), tall);
        d->reject();
    });
    trigger("&Audio Settings");
    ASSERT_TRUE(look.seen);
}

// With as many players as the dialog takes the rows scroll: the window keeps to the screen, OK
// and Cancel on it, and every row can be reached.
TEST_F(MainWindowAudioMenus, AudioSettingsOfSixtyFourPlayersScrollWithinTheScreen) {
    ModalDriver<cAudioSettingsDialog> look([](cAudioSettingsDialog* d) {
        // 64 players make the rows taller than the screen. Only the scroll area grows, and the
        // frame and button box stay within the screen.
        d->PlayersBox()->setValue(64);
        const QRect screen = d->screen()->availableGeometry();
        EXPECT_LT(d->frameGeometry().height(), screen.height() + 1);
        auto* buttons = d->findChild<QDialogButtonBox*>();
        ASSERT_NE(buttons, nullptr);
        EXPECT_LE(buttons->geometry().bottom(), d->height()) << "OK and Cancel are in the window";
        auto* rows = d->findChild<QScrollArea*>(QStringLiteral("scrPlayers"));
        ASSERT_NE(rows, nullptr);
        EXPECT_GT(rows->verticalScrollBar()->maximum(), 0);
        const QList<QComboBox*> devices = rows->widget()->findChildren<QComboBox*>();
        ASSERT_EQ(devices.size(), 64);
        rows->ensureWidgetVisible(devices.last());
        // The last row's top-left corner, mapped into the viewport after ensureWidgetVisible, must
        // lie inside the viewport's rectangle.
        const QPoint lastRow = devices.last()->mapTo(rows->viewport(), QPoint(0, 0));
        EXPECT_TRUE(rows->viewport()->rect().contains(lastRow)) << "the last row scrolls in";
        d->PlayersBox()->setValue(6);
        // At six rows, a scroll bar maximum of zero means the rows fit without scrolling.
        EXPECT_EQ(rows->verticalScrollBar()->maximum(), 0) << "six rows fit without scrolling";
        d->reject();
    });
    trigger("&Audio Settings");
    ASSERT_TRUE(look.seen);
}

TEST_F(MainWindowAudioMenus, EnterOnTheQuestionWhilePlayingAnswersNo) {
    startBreak();
    // With no presenter set, the question comes up as a real QMessageBox that the driver can press
    // Return on. The returned presenter is put back afterwards.
    const MessageBox::Presenter recording = MessageBox::setPresenter({});
    ModalDriver<QMessageBox> enter([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Return); });
    ModalDriver<cAudioSettingsDialog> never([](cAudioSettingsDialog* d) { d->reject(); });
    trigger("&Audio Settings");
    MessageBox::setPresenter(recording);
    EXPECT_TRUE(enter.seen);
    // Return picks the box's default answer, which must be No, so the audio dialog never opens.
    EXPECT_FALSE(never.seen) << "Enter answered Yes";
}

TEST_F(MainWindowAudioMenus, FileLocationsAreRefusedWhileACartIsLoaded) {
    startBreak();
    const qsizetype first = TestEnvironment::shownMessages().size();
    trigger("Tavrin &File Locations");
    // Refused while a break plays, with this one message and no dialog.
    EXPECT_EQ(messagesSince(first),
              QStringList{"You cannot change the File Locations while a cart is playing!"});
}

TEST_F(MainWindowAudioMenus, FileLocationsAndCommandsShowWhereTheyAre) {
    const qsizetype first = TestEnvironment::shownMessages().size();
    trigger("Tavrin &File Locations");
    trigger("&Edit Commands");
    const QStringList shown = messagesSince(first);
    ASSERT_EQ(shown.size(), 2);
    // Both entries report where things are in a message: first the play-out folder, then where the
    // commands are kept.
    EXPECT_TRUE(shown[0].startsWith("Play-out folder: ")) << shown[0].toStdString();
    EXPECT_TRUE(shown[1].startsWith("The play-out commands are kept in")) << shown[1].toStdString();
}

TEST_F(MainWindowMenus, HardwareCardSettingsOfferTheNetworkUsagesAndOkStoresTheTable) {
    ModalDriver<frmHardwareSettings3> edit([&](frmHardwareSettings3* dialog) {
        EXPECT_EQ(dialog->parentWidget(), window.get());
        EXPECT_FALSE(dialog->EnableTavrinSettings());
        EXPECT_TRUE(dialog->EnableTavrinNetworkSettings());
        uHardwareCardTab& tab = dialog->Tab(1);
        // The card type is chosen by its item data, not by its position in the list.
        tab.TypeList()->setCurrentIndex(tab.TypeList()->findData(hwCardSerial));
        tab.SelectPort(4);
        tab.SetCellSelection(1, uHardwareCardTab::colType, 1, uHardwareCardTab::colType);
        tab.GridMouseUp(); // an input
        tab.SetCellSelection(1, uHardwareCardTab::colAction, 1, uHardwareCardTab::colAction);
        // Selecting the action cell and releasing the mouse fills the options list with the usages
        // for that line.
        tab.GridMouseUp();
        QComboBox* usages = tab.Options();
        EXPECT_GE(usages->findText("TavNet:Kill all Audio"), 0);
        EXPECT_EQ(usages->findText("IC Trigger"), -1);
        const int kill = usages->findText("TavNet:Kill all Audio");
        usages->setCurrentIndex(kill);
        // setCurrentIndex does not emit activated, so it is emitted by hand, as a user's choice
        // would.
        emit usages->activated(kill);
        dialog->OK();
    });
    trigger("&Hardware Card Settings");
    ASSERT_TRUE(edit.seen);
    EXPECT_EQ(Hardware3_FN::Card(1).Type, hwCardSerial);
    // The test expects port choice 4 to be stored as card reference 5.
    EXPECT_EQ(Hardware3_FN::Card(1).Reference, 5);
    EXPECT_EQ(Hardware3_FN::Card(1).Line(1).Action, 272);
    const QString key = Hardware3_FN::HardwareRegistryKey(DemoProfile::kProfileName);
    // OK writes the line's description under the profile's hardware key in the machine store, at
    // Card1\Line1.
    EXPECT_EQ(RegistryStore::machine().readString(key + "\\Card1\\Line1", "Description"),
              "TavNet:Kill all Audio");
    // Clears the global card table so the serial card does not carry into later tests.
    Hardware3_FN::ResetHardwareCards();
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

TEST_F(MainWindowMenus, TheSupportFileWindowOpensOverTheWindowAndEscClosesIt) {
    ModalDriver<frmSupportFile> support([&](frmSupportFile* shown) {
        EXPECT_EQ(shown->parentWidget(), window.get());
        EXPECT_TRUE(shown->isModal());
        // Esc closes the modal window, and the check after the trigger requires that no message
        // was shown.
        QTest::keyClick(shown, Qt::Key_Escape);
    });
    trigger("Create &Brackwell Support File");
    EXPECT_TRUE(support.seen);
    EXPECT_TRUE(TestEnvironment::shownMessages().isEmpty());
}

TEST_F(MainWindowMenus, TheHelpMenuOffersTheGuideUpdatesTheWebAndAbout) {
    QMenu* help = window->menuBar()->actions().last()->menu();
    QStringList captions;
    // Separators are listed as "-", so the expected list also pins where the separators sit.
    for (const QAction* action : help->actions())
        captions << (action->isSeparator() ? "-" : action->text());
    EXPECT_EQ(captions,
              (QStringList{"&Contents", "&Search For Help On...", "-",
                           "Create &Brackwell Support File", "-", "&Update Information", "-",
                           "Brackwell On the Web", "-", "&About Tavrin Network..."}));

    // Records the URLs asked of the desktop for the file and https schemes, in order, so the test
    // can compare them.
    DesktopUrls desktop({"file", "https"});
    const QString folder = TestEnvironment::dataRoot() + "/help";
    // The help folder is pointed at test files so that Contents and Search open those local pages,
    // and it is emptied afterwards.
    HelpMenu::SetHelpFolder(folder);
    TestFiles::write(folder + "/TavrinNetwork.html", "<h1>Guide</h1>");
    TestFiles::write(folder + "/TavrinNetworkSearch.html", "<h1>Search</h1>");
    trigger("&Contents");
    trigger("&Search For Help On...");
    HelpMenu::SetHelpFolder(QString());
    // Index 7 is the web entry in the captions list (0 Contents, 1 Search, 2 separator, 3 support
    // file, 4 separator, 5 update information, 6 separator, 7 web). Its submenu's first entry
    // opens the default web page.
    help->actions()[7]->menu()->actions().first()->trigger();
    EXPECT_EQ(desktop.opened(),
              (QList<QUrl>{QUrl::fromLocalFile(folder + "/TavrinNetwork.html"),
                           QUrl::fromLocalFile(folder + "/TavrinNetworkSearch.html"),
                           QUrl(SupportAddress::kDefaultWebPage)}));
}

TEST_F(MainWindowMenus, UpdateInformationWithoutItsFileDoesNothingAndRecordsNothing) {
    trigger("&Update Information");
    EXPECT_EQ(frmPrintPreview::Loaded(), nullptr);
    // Without the file, nothing is recorded about it in the user store, so a later file still
    // counts as new.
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

    // When a file is already there, writing the demo's update information must keep the existing
    // content.
    TestFiles::write(HelpMenu::UpdateInformationFile(), "{\\rtf1 Our own news}");
    ASSERT_TRUE(DemoProfile::WriteUpdateInformation());
    EXPECT_EQ(contents(HelpMenu::UpdateInformationFile()), "{\\rtf1 Our own news}");
}

// Update information that changed since it was last shown opens, floating, at the end of the
// start-up; the same file stays closed at the next start (the menu still shows it), a changed
// one opens again.
TEST(MainWindowStartup, NewerUpdateInformationOpensOnceAtTheEndOfTheStartUp) {
    // Built without the fixture because the start-up itself is under test. The profile, output and
    // profile library are set here, and the library factory is cleared at the end.
    AudioTestFiles::UseSilentOutput();
    DemoProfile::Options options;
    options.ShortCarts = true;
    options.AutoPlay = false;
    ASSERT_TRUE(DemoProfile::Create(options));
    TavrinNet3_FN::SetProfileLibraryFactory([] { return std::make_unique<DemoProfileLibrary>(); });
    const QString updates = HelpMenu::UpdateInformationFile();
    TestFiles::write(updates, "{\\rtf1\\ansi What is {\\b new}\\par}");
    // The file's modified time decides whether it counts as new. This run shows it once for this
    // time, and a later time makes it new again.
    TestFiles::setModified(updates, QDateTime(QDate(2025, 3, 1), QTime(12, 0), Qt::UTC));
    FakeNetworkMasterWindow network;
    // Each start builds a fresh window with the test services and loads it. The caller keeps the
    // window until it resets it.
    const auto start = [&network] {
        auto window = std::make_unique<frmMain>();
        useTestServices(*window, network);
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
    // The plain text drops the RTF markup, and \par becomes a newline.
    EXPECT_EQ(preview->rtfFile->toPlainText(), "What is new\n");
    window.reset();
    // Unloading the program closes the preview it opened.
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
    // The splash is already gone once the fixture's Load has returned.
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
    // A folder at the settings file's path makes the settings unreadable as a file, which sends
    // the start-up to the settings dialog.
    ASSERT_TRUE(QDir().mkpath(settings)); // a folder where the file should be
    TavrinNet3_FN::SetProfileLibraryFactory([] { return std::make_unique<DemoProfileLibrary>(); });
    FakeNetworkMasterWindow network;
    frmMain window;
    useTestServices(window, network);

    QString splashAction;
    bool splashShown = false;
    ModalDriver<frmSettings> cancel([&](frmSettings* dialog) {
        EXPECT_EQ(dialog->parentWidget(), &window);
        // Read inside the callback, because the splash is gone by the time Load returns.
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
    // A cancelled start-up leaves the window unloaded, with no splash and the tick timer stopped.
    EXPECT_FALSE(window.TickTimer().isActive());
    TavrinNet3_FN::SetProfileLibraryFactory({});
}

// The break menu of a split window ---------------------------------------------------------

class MainWindowBreakMenu : public MainWindowAudioMenus {
protected:
    frmSplitDisplay& splitWindow(int n) {
        // Casts the split's sub-window widget to its split display. The caller must ask for a
        // split that exists.
        return *qobject_cast<frmSplitDisplay*>(window->SplitSubWindow(n)->widget());
    }
    // Right-clicks the split window's first break and chooses the entry from the menu.
    void chooseFromBreakMenu(const QString& entry) {
        frmSplitDisplay& split = splitWindow(1);
        ASSERT_FALSE(split.BreakBlocks().isEmpty());
        QString offered;
        // Set before the right-click, because the menu stays open until an entry is chosen. After
        // 50 ms it finds the open popup, records every entry with "(off)" after disabled ones, and
        // presses Return on the wanted one. Its ASSERTs end only this lambda.
        QTimer::singleShot(50, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr);
            QAction* chosen = nullptr;
            for (QAction* action : menu->actions()) {
                offered += action->text() + (action->isEnabled() ? "|" : "(off)|");
                if (action->text() == entry)
                    chosen = action;
            }
            ASSERT_NE(chosen, nullptr);
            // Chosen as the operator does, so the menu answers with the entry.
            menu->setActiveAction(chosen);
            QTest::keyClick(menu, Qt::Key_Return);
        });
        // Five units below the first block's top puts the right-click inside the first break.
        split.LogMouseDown(Qt::RightButton, split.BreakBlocks()[0].StartY + 5.0, QPoint(300, 300));
        // The empty caption between the two entries is a separator, which counts as enabled.
        EXPECT_EQ(offered, "Set This Break to play next||Edit this Break|");
    }
    QString lastMessage() const {
        const auto& shown = TestEnvironment::shownMessages();
        return shown.isEmpty() ? QStringLiteral("<none>") : shown.last().text;
    }
};

// Cueing another break while one plays would take it off air on every split.
TEST_F(MainWindowBreakMenu, SetThisBreakToPlayNextIsRefusedWhileABreakPlays) {
    startBreak();
    const SDDateTime playing = splits().GetCurrentBreakDate();
    window->SetBreakToPlayNext(seconds("10:06:00"), cNetworkMoment(splits()));
    EXPECT_EQ(lastMessage(), "You cannot Change the current break while the Log is playing");
    ASSERT_FALSE(TestEnvironment::shownMessages().isEmpty());
    // The refusal is shown with the Information icon, not as a warning or an error.
    EXPECT_EQ(TestEnvironment::shownMessages().last().icon, MessageBox::Icon::Information);
    EXPECT_TRUE(splits().LogRunning());
    EXPECT_EQ(gPlayers->Player(1)->Status(), PlayerCodes::kStatusPlaying);
    EXPECT_EQ(splits().GetCurrentBreakDate(), playing);
}

TEST_F(MainWindowBreakMenu, SetThisBreakToPlayNextCuesExactlyThatBreakAndANegativeTimeNothing) {
    // A negative time cues nothing, so the 10:00 break stays current. The next call then cues
    // exactly 10:06.
    window->SetBreakToPlayNext(-1.0f, cNetworkMoment(splits()));
    EXPECT_EQ(splits().GetCurrentBreakDate().Seconds, seconds("10:00:00"));
    window->SetBreakToPlayNext(seconds("10:06:00"), cNetworkMoment(splits()));
    EXPECT_EQ(splits().GetCurrentBreakDate().Seconds, seconds("10:06:00"));
}

TEST_F(MainWindowBreakMenu, EditThisBreakOpensTheEditorOnTheClickedBreakAndIsRefusedWhilePlaying) {
    QString caption;
    QStringList carts;
    ModalDriver<frmEditBreak> look([&](frmEditBreak* editor) {
        EXPECT_EQ(editor->parentWidget(), window.get());
        caption = editor->windowTitle();
        for (int row = 0; row < editor->SplitList(1)->topLevelItemCount(); ++row)
            carts << editor->SplitList(1)->topLevelItem(row)->text(0);
        editor->cmdCancel_Click();
    });
    chooseFromBreakMenu("Edit this Break");
    ASSERT_TRUE(look.seen);
    // The editor's caption carries the date and time of the block that was clicked.
    EXPECT_EQ(caption, "Edit Log : 12 Mar 2025 10:00:00");
    EXPECT_FALSE(carts.isEmpty());

    startBreak();
    const qsizetype shown = TestEnvironment::shownMessages().size();
    // While a break plays, editing is refused with exactly one message, and no editor is left
    // visible.
    window->EditBreak(seconds("10:03:00"), cNetworkMoment(splits()));
    ASSERT_EQ(TestEnvironment::shownMessages().size(), shown + 1);
    EXPECT_EQ(lastMessage(), "You cannot edit a break while the Log is playing");
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<frmEditBreak*>(w) && w->isVisible());
}

TEST_F(MainWindowBreakMenu, AnEditedBreakIsSavedAndShownInTheSplitWindow) {
    ModalDriver<frmEditBreak> edit([&](frmEditBreak* editor) {
        editor->SplitList(1)->topLevelItem(0)->setSelected(true);
        // Removing the selected first row, then pressing OK, saves the break with one cart fewer.
        editor->cmdRemoveHD_Click(1);
        EXPECT_TRUE(editor->cmdOK_Click());
    });
    const qsizetype before = splits().Split(1)->CurrentBreak()->Count();
    window->EditBreak(seconds("10:00:00"), cNetworkMoment(splits()));
    ASSERT_TRUE(edit.seen);
    EXPECT_EQ(splits().Split(1)->CurrentBreak()->Count(), before - 1);
}

// Reloading the profile (OK in the program settings) while a break plays leaves it on air and
// the same break current; the tick cues the next one once it has ended.
TEST_F(MainWindowBreakMenu, ReloadingTheProfileWhileABreakPlaysLeavesItOnAir) {
    startBreak();
    const SDDateTime playing = splits().GetCurrentBreakDate();
    ModalDriver<frmSettings> confirm(
        [](frmSettings* dialog) { EXPECT_TRUE(dialog->ConfirmSettings()); });
    trigger("&Tavrin (Network) Settings");
    ASSERT_TRUE(confirm.seen);
    EXPECT_TRUE(splits().LogRunning());
    EXPECT_EQ(gPlayers->Player(1)->Status(), PlayerCodes::kStatusPlaying);
    // Both players checked, 1 and 4, keep playing through the reload, and the current break stays
    // the same on both splits.
    EXPECT_EQ(gPlayers->Player(4)->Status(), PlayerCodes::kStatusPlaying);
    EXPECT_EQ(splits().GetCurrentBreakDate(), playing);
    for (int n = 1; n <= 2; ++n)
        EXPECT_EQ(splits().Split(n)->GetCurrentBreakDate(), playing) << n;
}

TEST_F(MainWindowBreakMenu, SplitSettingsRenameTheSplitsEntries) {
    ModalDriver<frmSplitSettings> rename([&](frmSplitSettings* dialog) {
        EXPECT_EQ(dialog->parentWidget(), window.get());
        EXPECT_EQ(dialog->windowTitle(), "Split Settings : Split 2");
        dialog->findChild<QLineEdit*>("txtSplitName")->setText("Coast");
        EXPECT_TRUE(dialog->cmdOK_Click());
    });
    // Entry index 1 in the list is split 2's entry.
    window->SplitMenuEntries(true)[1]->trigger();
    ASSERT_TRUE(rename.seen);
    EXPECT_EQ(window->SplitMenuEntries(true)[1]->text(), "&2 : Coast");
    EXPECT_EQ(window->SplitMenuEntries(false)[1]->text(), "&2 : Coast");
    // The menu entries carry the "&2 : " prefix, and the sub-window title carries "2 : ", both
    // followed by the new name.
    EXPECT_EQ(window->SplitSubWindow(2)->windowTitle(), "2 : Coast");
}

// A profile whose third split was never set up opens that split's dialog during the start-up;
// cancelling it ends the start-up with the reason in the debug log.
TEST(MainWindowStartup, AThirdSplitLeftUnconfiguredEndsTheStartUpAndSaysWhy) {
    AudioTestFiles::UseSilentOutput();
    DemoProfile::Options options;
    options.ShortCarts = true;
    ASSERT_TRUE(DemoProfile::Create(options));
    IniFile settings(ProfileIni::SettingsFile(DemoProfile::kProfileName));
    ASSERT_TRUE(settings.load());
    // Raising the count to 3 without any set-up for split 3 makes the start-up ask for split 3's
    // settings.
    settings.writeString("General", "NumberSplits", "3");
    ASSERT_TRUE(settings.save());
    TavrinNet3_FN::SetProfileLibraryFactory([] { return std::make_unique<DemoProfileLibrary>(); });
    FakeNetworkMasterWindow network;
    // Captures the debug log for the whole start-up, so the reason for the failure can be read
    // afterwards.
    const DebugLogCapture log;
    QString caption;
    {
        // The window lives inside the block, so it is destroyed before the log is checked.
        frmMain window;
        useTestServices(window, network);
        ModalDriver<frmSplitSettings> cancel([&](frmSplitSettings* dialog) {
            caption = dialog->windowTitle();
            dialog->cmdCancel_Click();
        });
        EXPECT_FALSE(window.Load());
        EXPECT_TRUE(window.IsUnloaded());
    }
    EXPECT_EQ(caption, "Split Settings : Split 3");
    EXPECT_TRUE(log.text().contains(
        "Tavrin Network v3 did not start: the profile 'Demo' could not be loaded: the settings of "
        "Split 3 were cancelled, and it has no directory to check for new log files"))
        << log.text().right(1500).toStdString();
    TavrinNet3_FN::SetProfileLibraryFactory({});
}

class MainWindowSolvaneSettings : public MainWindowMenus {
protected:
    ICartWall& wall() { return *gPlayoutGeneral->Audio()->CartWall(); }
    void followTheCartWall(bool follow) {
        // The global audio settings must be the file-backed kind, so their file can be edited
        // directly.
        auto* settings = dynamic_cast<cAudioSettings*>(gAudioSettings);
        ASSERT_NE(settings, nullptr);
        IniFile ini(settings->FilePath());
        ini.load();
        // "1" makes the audio settings follow the cart wall's output format, and "0" makes them
        // keep their own.
        ini.writeString("Audio", "SynchroniseFormat", follow ? "1" : "0");
        ASSERT_TRUE(ini.save());
    }
    // Opens the dialog from the menu, chooses a type and rate and confirms or cancels.
    bool choose(const QString& kind, int rate, bool confirm) {
        // Picks the type and the rate by their item data, then accepts or rejects. The caller gets
        // back whether the dialog opened at all.
        ModalDriver<cCartWallSettingsDialog> driver([&](cCartWallSettingsDialog* dialog) {
            auto* kinds = dialog->findChild<QComboBox*>("cboFormatKind");
            kinds->setCurrentIndex(kinds->findData(kind));
            auto* rates = dialog->findChild<QComboBox*>("cboSampleRate");
            rates->setCurrentIndex(rates->findData(rate));
            if (confirm)
                dialog->accept();
            else
                dialog->reject();
        });
        trigger("Solvane Settings (&Global)");
        return driver.seen;
    }
};

TEST_F(MainWindowSolvaneSettings, AChangedOutputFormatReachesTheAudioSettingsThatFollowIt) {
    wall().OutputFormat(0)->SetFormatText("PCM 44100 16 2");
    gAudioSettings->OutputFormat()->SetFormatText("PCM 44100 16 2");
    followTheCartWall(true);
    ASSERT_TRUE(choose("FLAC", 48000, false));
    // Cancelling leaves the wall's format as it was.
    EXPECT_EQ(wall().OutputFormat(0)->FormatText(), "PCM 44100 16 2");

    ASSERT_TRUE(choose("FLAC", 48000, true));
    // Only the type and the rate change: "PCM 44100 16 2" becomes "FLAC 48000 16 2", keeping 16
    // and 2.
    EXPECT_EQ(wall().OutputFormat(0)->FormatText(), "FLAC 48000 16 2");
    EXPECT_EQ(gAudioSettings->OutputFormat()->FormatText(), "FLAC 48000 16 2");
    // Kept in the store's catalogue for the next start.
    EXPECT_TRUE(contents(gPlayoutGeneral->Audio()->AudioFolder() + "/Carts.ini")
                    .contains("OutputFormat0=FLAC 48000 16 2"));

    followTheCartWall(false);
    ASSERT_TRUE(choose("OGG", 44100, true));
    EXPECT_EQ(wall().OutputFormat(0)->FormatText(), "OGG 44100 16 2");
    // Once the audio settings no longer follow, only the wall takes OGG, and the audio settings
    // keep the FLAC they had.
    EXPECT_EQ(gAudioSettings->OutputFormat()->FormatText(), "FLAC 48000 16 2");
}

TEST_F(MainWindowSolvaneSettings, AFormatThatCannotBeWrittenIsRefused) {
    wall().OutputFormat(0)->SetFormatText("PCM 44100 16 2");
    const qsizetype shown = TestEnvironment::shownMessages().size();
    ModalDriver<cCartWallSettingsDialog> driver([&](cCartWallSettingsDialog* dialog) {
        auto* kinds = dialog->findChild<QComboBox*>("cboFormatKind");
        kinds->setCurrentIndex(kinds->findData("OPUS"));
        auto* rates = dialog->findChild<QComboBox*>("cboSampleRate");
        rates->setCurrentIndex(rates->findData(44100));
        dialog->accept();
        // The dialog stays open after the refused accept, so the callback rejects it to end the
        // modal call.
        EXPECT_TRUE(dialog->isVisible());
        dialog->reject();
    });
    trigger("Solvane Settings (&Global)");
    ASSERT_TRUE(driver.seen);
    ASSERT_EQ(TestEnvironment::shownMessages().size(), shown + 1);
    EXPECT_EQ(TestEnvironment::shownMessages().last().text,
              "Audio cannot be written as Opus Stereo at 44100 Hz");
    // The refused format leaves the wall's format unchanged.
    EXPECT_EQ(wall().OutputFormat(0)->FormatText(), "PCM 44100 16 2");
}

} // namespace
