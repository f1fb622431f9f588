// The split settings dialog on real widgets over the split model: what it shows, the checks of
// OK in their order, and how a confirmed dialog reaches Split<n>.ini, also during a profile load.
#include "ButtonKeys.h"
#include "IniFile.h"
#include "ModalDriver.h"
#include "SplitsFixture.h"
#include "TestEnvironment.h"
#include "cSplitSettingsDialog.h"
#include "frmSplitSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <functional>

namespace {

class SplitSettingsDialog : public SplitsFixture {
protected:
    // Each test starts with two loaded splits. Split 1 is chain A, with log player 1, cart-group
    // player 2 and QVT on port 7. Split 2 is chain B, with players 4 and 5, a cart offset of -200
    // and its own South source folder, so every dialog sees players taken by the other split.
    void SetUp() override {
        SplitsFixture::SetUp();
        players.SetAudioSettings(&audioSettings);
        audioSettings.devices = {{1, 1}, {4, 2}};
        // Split 2's source points here. Without the folder, OK on split 2 would stop to offer
        // creating it, as the missing-folder test shows, and the other tests would see an extra
        // box.
        ASSERT_TRUE(QDir().mkpath(sourceFolder() + "/South"));
        configureSplit(1, "A",
                       {{"AudioSettings", "LogPlayer", "1"},
                        {"AudioSettings", "CartGroupPrimaryPlayer", "2"},
                        {"QVT", "ServerName", "qvt-north"},
                        {"QVT", "ControlPort", "7"}});
        configureSplit(2, "B",
                       {{"AudioSettings", "LogPlayer", "4"},
                        {"AudioSettings", "CartGroupPrimaryPlayer", "5"},
                        {"Audio", "HDOffset", "-200"},
                        {"LogFiles", "SourceDirectory", sourceFolder() + "/South"}});
        // Both splits must be loaded before a dialog opens, because the player lists mark players
        // that the other loaded split uses.
        ASSERT_TRUE(loadProfile(2));
    }

    // Gives a device a name only when its number is above zero, so zero or below yields an empty
    // name.
    frmSplitSettings::Services services() {
        frmSplitSettings::Services s;
        s.DeviceName = [](int device) {
            return device > 0 ? QStringLiteral("Speakers %1").arg(device) : QString();
        };
        // Records each browse as "title|folder|flags" in call order and returns browseAnswer,
        // where an empty answer stands for a cancelled browse.
        s.BrowseForFolder = [this](QWidget*, const QString& title, const QString& folder,
                                   int flags) {
            browsed.append(QStringLiteral("%1|%2|%3").arg(title, folder).arg(flags));
            return browseAnswer;
        };
        return s;
    }
    // Every call builds a new dialog loaded from the stored split, so each case in a loop starts
    // from the split as stored and not from an earlier case's edits.
    std::unique_ptr<frmSplitSettings> open(int n) {
        auto dialog = std::make_unique<frmSplitSettings>(splits, services());
        dialog->LoadSplit(*splits.Split(n));
        return dialog;
    }
    // Looks the widget up by object name; when it is missing the test fails with that name and
    // null comes back.
    template <typename T> static T* child(const frmSplitSettings& dialog, const char* name) {
        T* found = dialog.findChild<T*>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    static QLineEdit* box(const frmSplitSettings& dialog, const char* name) {
        return child<QLineEdit>(dialog, name);
    }
    // Item texts of the list in their order, so whole lists can be compared at once.
    static QStringList entries(const QComboBox* list) {
        QStringList texts;
        for (int i = 0; i < list->count(); ++i)
            texts << list->itemText(i);
        return texts;
    }
    // Runs the action, answering the boxes it shows with the answers in turn.
    static QList<MessageBox::Request> answering(const QList<MessageBox::Answer>& answers,
                                                const std::function<void()>& action) {
        QList<MessageBox::Request> shown;
        qsizetype next = 0;
        // Installs a presenter that records every request and hands out the answers in order. Once
        // they run out it answers Ok, so answering({}, ...) presses Ok on each box. The presenter
        // it replaced is kept for restoring.
        const MessageBox::Presenter previous =
            MessageBox::setPresenter([&](const MessageBox::Request& request) {
                shown.append(request);
                return next < answers.size() ? answers[next++] : MessageBox::Answer::Ok;
            });
        action();
        // Puts the earlier presenter back so the lambda, which holds references to this function's
        // locals, is not called after they are gone.
        MessageBox::setPresenter(previous);
        return shown;
    }

    // Every browse request in order, filled by the BrowseForFolder service.
    QStringList browsed;
    // What the next browse returns; empty means the browse was cancelled.
    QString browseAnswer;
};

TEST_F(SplitSettingsDialog, ShowsTheSplitAsItIsAndNotesThePlayersOfOtherSplits) {
    const auto dialog = open(1);
    EXPECT_EQ(dialog->windowTitle(), "Split Settings : Split 1");
    EXPECT_EQ(dialog->Tabs()->currentIndex(), frmSplitSettings::tabGeneral);
    EXPECT_EQ(box(*dialog, "txtSplitName")->text(), "Split 1");
    EXPECT_EQ(box(*dialog, "txtLogTXChainCode")->text(), "A");
    EXPECT_EQ(box(*dialog, "txtSourceDirectory")->text(), sourceFolder());
    EXPECT_FALSE(child<QCheckBox>(*dialog, "chkHDRefOffset")->isChecked());
    EXPECT_FALSE(box(*dialog, "txtHDOffset")->isEnabled());

    const QStringList logPlayers = entries(child<QComboBox>(*dialog, "comboLogPlayer"));
    // With 12 players the log list holds 12 entries. Players 4, 5 and 6 carry split 2's note: its
    // log player, its cart-group player 5 and that group's second player 6.
    ASSERT_EQ(logPlayers.size(), 12);
    EXPECT_EQ(logPlayers.mid(0, 7),
              (QStringList{"Player 1 (Speakers 1)", "Player 2", "Player 3",
                           "Player 4 (In use by Split 2)", "Player 5 (In use by Split 2)",
                           "Player 6 (In use by Split 2)", "Player 7"}))
        << "a player of another split is noted with it, whatever device it plays on";
    const QStringList cartPlayers = entries(child<QComboBox>(*dialog, "comboCartGroupPlayer"));
    // The cart-group list stops one short, at 11 entries, because a group takes its chosen player
    // and the next one, so player 12 cannot start a group.
    EXPECT_EQ(cartPlayers, logPlayers.mid(0, 11)) << "the second cart-group player follows it";
    // Index 0 is player 1 and index 1 is player 2, the stored LogPlayer 1 and
    // CartGroupPrimaryPlayer 2.
    EXPECT_EQ(child<QComboBox>(*dialog, "comboLogPlayer")->currentIndex(), 0);
    EXPECT_EQ(child<QComboBox>(*dialog, "comboCartGroupPlayer")->currentIndex(), 1);
    // The second cart-group player is the text of the entry after the chosen one, leading space
    // included; here it is player 3.
    EXPECT_EQ(dialog->SecondaryCartGroupPlayer(), " Player 3");

    EXPECT_TRUE(child<QCheckBox>(*dialog, "chkUseQVT")->isChecked());
    EXPECT_EQ(box(*dialog, "txtQVTServer")->text(), "qvt-north");
    const auto* ports = child<QComboBox>(*dialog, "comboQVTPort");
    // The port list always offers 20 ports, and the stored ControlPort 7 selects "Port 7".
    EXPECT_EQ(ports->count(), 20);
    EXPECT_EQ(ports->itemText(19), "Port 20");
    EXPECT_EQ(ports->currentText(), "Port 7");

    // A cart-group player whose second player another split uses is refused on the audio
    // tab, as the next start would refuse it; free players are taken.
    child<QComboBox>(*dialog, "comboCartGroupPlayer")->setCurrentIndex(2);
    // Index 2 makes player 3 the primary, so the second player becomes player 4, which split 2
    // uses, and the label shows its note.
    EXPECT_EQ(dialog->SecondaryCartGroupPlayer(), " Player 4 (In use by Split 2)");
    // OK refuses with exactly one box and moves the dialog to the audio tab, where the fault lies.
    const QList<MessageBox::Request> shown =
        answering({}, [&] { EXPECT_FALSE(dialog->cmdOK_Click()); });
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].text,
              "The Secondary Cart Group player for Split 1 is already in use by Split 2");
    EXPECT_EQ(dialog->Tabs()->currentIndex(), frmSplitSettings::tabAudio);
    // Log player 7 at index 6, then cart group players 8 and 9 at index 7; all are free, so OK now
    // passes.
    child<QComboBox>(*dialog, "comboLogPlayer")->setCurrentIndex(6);
    child<QComboBox>(*dialog, "comboCartGroupPlayer")->setCurrentIndex(7);
    EXPECT_TRUE(dialog->cmdOK_Click());
    EXPECT_FALSE(dialog->Cancelled());
    dialog->StoreSplit(*splits.Split(1));
    // Stored players are the list index plus one: index 6 gives 7 and index 7 gives 8. The QVT
    // port stays at the loaded 7.
    EXPECT_EQ(splits.Split(1)->LogPlayer(), 7);
    EXPECT_EQ(splits.Split(1)->CartGroupPrimaryPlayer(), 8);
    EXPECT_EQ(splits.Split(1)->QVTControlPort(), 7);
}

// Enter on the focused Cancel is Cancel, never the default OK.
TEST_F(SplitSettingsDialog, EnterOnTheFocusedCancelCancels) {
    const auto dialog = open(1);
    box(*dialog, "txtSplitName")->setText("Changed");
    dialog->show();
    // Only Cancel reports a click. Return goes to the focused button rather than the dialog's
    // default, so OK never fires and the changed name is never accepted.
    EXPECT_EQ(ButtonKeys::ClickedByKey(*child<QPushButton>(*dialog, "cmdCancel"), Qt::Key_Return),
              QStringList{"cmdCancel"});
    EXPECT_TRUE(dialog->Cancelled());
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(SplitSettingsDialog, OkChecksInOrderAndTheFirstFailureKeepsTheDialogOpenOnItsTab) {
    const QString missing = sourceFolder() + "/missing";
    // Each case also breaks a later check where it can, so only the first check in order may
    // speak. For example, the code-page case also blanks the name, yet its own message wins.
    const struct {
        const char* name;
        std::function<void(frmSplitSettings&)> change;
        int tab;
        const char* message;
        MessageBox::Icon icon;
    } cases[] = {
        // The split's file keeps its code page: such text would come back changed.
        {"text beyond the code page",
         [](frmSplitSettings& d) {
             // Ł and ź lie outside the code page of the split's file; the message lists them in
             // the order they appear. The blank name set next proves that this check comes before
             // the name check.
             box(d, "txtDestinationDirectory")->setText(QString::fromUtf8("/srv/Łódź"));
             box(d, "txtSplitName")->setText("  ");
         },
         frmSplitSettings::tabGeneral,
         "\"/srv/Łódź\" holds characters that the settings files cannot store: Ł ź",
         MessageBox::Icon::Exclamation},
        {"blank name",
         [](frmSplitSettings& d) {
             // The source box is emptied too, so the name message must come before the source
             // message.
             box(d, "txtSplitName")->setText("  ");
             box(d, "txtSourceDirectory")->clear();
         },
         frmSplitSettings::tabGeneral, "You must give this split a name",
         MessageBox::Icon::Information},
        {"no source", [](frmSplitSettings& d) { box(d, "txtSourceDirectory")->setText(" "); },
         frmSplitSettings::tabGeneral, "You must enter an Incoming Log Directory",
         MessageBox::Icon::Information},
        {"no destination", [](frmSplitSettings& d) { box(d, "txtDestinationDirectory")->clear(); },
         frmSplitSettings::tabGeneral,
         "You must enter an Directory for Tavrin Network to copy Logs into and work from",
         MessageBox::Icon::Information},
        {"same folder in other letters",
         [](frmSplitSettings& d) {
             // The folders differ only in letter case, and the check still treats them as the same
             // folder.
             box(d, "txtSourceDirectory")->setText("D:\\Logs");
             box(d, "txtDestinationDirectory")->setText("d:\\logs");
         },
         frmSplitSettings::tabGeneral,
         "You cannot set Tavrin Network to work from the the same directory you are checking "
         "for new Log files in",
         MessageBox::Icon::Exclamation},
        {"offset ticked without an amount",
         [](frmSplitSettings& d) {
             // The case starts on the QVT tab to show that the failure brings the dialog back to
             // General. "+0" counts as no amount, so a tick with a zero offset is refused.
             d.Tabs()->setCurrentIndex(frmSplitSettings::tabQVT);
             child<QCheckBox>(d, "chkHDRefOffset")->setChecked(true);
             box(d, "txtHDOffset")->setText("+0");
         },
         frmSplitSettings::tabGeneral,
         "You must enter an amount to add or subtract from the cart number",
         MessageBox::Icon::Exclamation},
        // Split 1 plays on players 1, 2 and 3.
        {"log player of another split",
         [](frmSplitSettings& d) { child<QComboBox>(d, "comboLogPlayer")->setCurrentIndex(2); },
         frmSplitSettings::tabAudio, "The Log Player for Split 2 is already in use by Split 1",
         MessageBox::Icon::Exclamation},
        {"cart-group player of another split",
         [](frmSplitSettings& d) {
             // Index 0 makes split 2's cart group players 1 and 2, both split 1's.
             child<QComboBox>(d, "comboCartGroupPlayer")->setCurrentIndex(0);
         },
         frmSplitSettings::tabAudio,
         "The Cart Group player for Split 2 is already in use by Split 1",
         MessageBox::Icon::Exclamation},
        {"QVT without a server",
         [](frmSplitSettings& d) {
             child<QCheckBox>(d, "chkUseQVT")->setChecked(true);
             // A server name of spaces counts as none once QVT is ticked.
             box(d, "txtQVTServer")->setText("   ");
         },
         frmSplitSettings::tabQVT,
         "You must enter the name of the computer running QVT or Dunmarrow",
         MessageBox::Icon::Exclamation},
    };
    for (const auto& c : cases) {
        // A new dialog for each case, built from the unchanged stored split 2.
        const auto dialog = open(2);
        c.change(*dialog);
        const QList<MessageBox::Request> shown =
            answering({}, [&] { EXPECT_FALSE(dialog->cmdOK_Click()) << c.name; });
        ASSERT_EQ(shown.size(), 1) << c.name;
        EXPECT_EQ(shown[0].text, c.message) << c.name;
        EXPECT_EQ(shown[0].icon, c.icon) << c.name;
        EXPECT_EQ(dialog->Tabs()->currentIndex(), c.tab) << c.name;
        // A refused OK leaves the dialog counted as cancelled; only a passing OK clears it.
        EXPECT_TRUE(dialog->Cancelled()) << c.name;
    }
    EXPECT_FALSE(QFileInfo::exists(missing)) << "no check created anything";
}

// With no players at all neither list can have a choice.
TEST_F(SplitSettingsDialog, WithoutPlayersNoLogPlayerCanBeChosen) {
    // An engine with no players at all. The audio settings and the store stay the fixture's, so
    // only the player count changes.
    FakeEngine::Players none{0};
    splits.SetEngine({&none, &audioSettings, &store});
    const auto dialog = open(2);
    const QList<MessageBox::Request> shown =
        answering({}, [&] { EXPECT_FALSE(dialog->cmdOK_Click()); });
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].text, "You must select an Log Player to use");
    EXPECT_EQ(dialog->Tabs()->currentIndex(), frmSplitSettings::tabAudio);
}

TEST_F(SplitSettingsDialog, MissingFoldersAreOfferedForCreationAndCancelKeepsTheDialogOpen) {
    const QString source = sourceFolder() + "/new-in";
    const QString destination = sourceFolder() + "/new-work";
    // Answers go to the source prompt first and then to the destination prompt. No skips creating
    // that folder but lets OK go on, while Cancel stops OK and leaves the dialog open. In the
    // third case the source is already made when Cancel stops the second prompt.
    const struct {
        QList<MessageBox::Answer> answers;
        bool confirmed;
        bool sourceMade;
        bool destinationMade;
    } cases[] = {
        {{MessageBox::Answer::Yes, MessageBox::Answer::Yes}, true, true, true},
        {{MessageBox::Answer::No, MessageBox::Answer::Yes}, true, false, true},
        {{MessageBox::Answer::Yes, MessageBox::Answer::Cancel}, false, true, false},
        {{MessageBox::Answer::Cancel}, false, false, false},
    };
    for (const auto& c : cases) {
        // Both folders are removed so each case starts with neither present, since an earlier case
        // may have created them.
        QDir(source).removeRecursively();
        QDir(destination).removeRecursively();
        const auto dialog = open(2);
        box(*dialog, "txtSourceDirectory")->setText(source);
        box(*dialog, "txtDestinationDirectory")->setText(destination);
        const QList<MessageBox::Request> shown =
            answering(c.answers, [&] { EXPECT_EQ(dialog->cmdOK_Click(), c.confirmed); });
        ASSERT_GE(shown.size(), 1);
        EXPECT_EQ(shown[0].text,
                  "Do you want to have the Source directory " + source + " created for you?");
        EXPECT_EQ(shown[0].buttons, MessageBox::Buttons::YesNoCancel);
        // The destination prompt appears only when the source prompt was not cancelled, as in the
        // last case.
        if (shown.size() > 1) {
            EXPECT_EQ(shown[1].text, "Do you want to have the Destination directory " +
                                         destination + " created for you?");
        }
        EXPECT_EQ(QFileInfo(source).isDir(), c.sourceMade);
        EXPECT_EQ(QFileInfo(destination).isDir(), c.destinationMade);
        EXPECT_EQ(dialog->Cancelled(), !c.confirmed);
    }
}

TEST_F(SplitSettingsDialog, TheCartOffsetShowsItsSignTakesOnlyNumbersAndUntickedStoresNothing) {
    const auto dialog = open(2);
    auto* tick = child<QCheckBox>(*dialog, "chkHDRefOffset");
    QLineEdit* offset = box(*dialog, "txtHDOffset");
    // Split 2's stored -200 shows ticked and enabled, with its sign.
    EXPECT_TRUE(tick->isChecked());
    EXPECT_TRUE(offset->isEnabled());
    EXPECT_EQ(offset->text(), "-200");

    dialog->show();
    // The window must be active for the focus moves below to take effect, since the sign is
    // written only when focus leaves the box.
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    offset->setFocus();
    offset->selectAll();
    // Typed letters are refused, so "1x5a" leaves "15".
    QTest::keyClicks(offset, "1x5a");
    EXPECT_EQ(offset->text(), "15") << "letters are dropped";
    box(*dialog, "txtSplitName")->setFocus();
    EXPECT_EQ(offset->text(), "+15") << "leaving the box writes the sign";
    offset->setFocus();
    offset->selectAll();
    // A typed fraction comes back as a whole number on leaving the box: -7.6 becomes -8, and that
    // is the value stored.
    QTest::keyClicks(offset, "-7.6");
    box(*dialog, "txtSplitName")->setFocus();
    EXPECT_EQ(offset->text(), "-8");
    EXPECT_TRUE(dialog->cmdOK_Click());
    dialog->StoreSplit(*splits.Split(2));
    EXPECT_EQ(splits.Split(2)->AudioHDOffset(), -8);

    const auto again = open(2);
    // Unticking disables the box, and storing then writes an offset of 0 although the box still
    // reads -200.
    child<QCheckBox>(*again, "chkHDRefOffset")->setChecked(false);
    EXPECT_FALSE(box(*again, "txtHDOffset")->isEnabled());
    EXPECT_TRUE(again->cmdOK_Click());
    again->StoreSplit(*splits.Split(2));
    EXPECT_EQ(splits.Split(2)->AudioHDOffset(), 0);
}

// An offset longer than the box's eight characters, read back from the file or given its sign
// on leaving the box, shows whole and is stored as it was, never cut to another offset.
TEST_F(SplitSettingsDialog, ACartOffsetLongerThanTheBoxShowsWholeAndIsKept) {
    // Ten characters, more than the box lets anyone type.
    splits.Split(2)->SetAudioHDOffset(-123456789);
    const auto dialog = open(2);
    QLineEdit* offset = box(*dialog, "txtHDOffset");
    // The loaded value shows in full and is stored unchanged after OK.
    EXPECT_EQ(offset->text(), "-123456789");
    EXPECT_TRUE(dialog->cmdOK_Click());
    dialog->StoreSplit(*splits.Split(2));
    EXPECT_EQ(splits.Split(2)->AudioHDOffset(), -123456789);

    const auto typed = open(2);
    QLineEdit* box2 = box(*typed, "txtHDOffset");
    typed->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(typed.get()));
    box2->setFocus();
    box2->selectAll();
    // Typing stops at eight characters. Leaving then adds the sign, making nine characters, which
    // are kept and stored as 12345678.
    QTest::keyClicks(box2, "1234567890");
    EXPECT_EQ(box2->text(), "12345678") << "typing stops at eight characters";
    box(*typed, "txtSplitName")->setFocus();
    EXPECT_EQ(box2->text(), "+12345678");
    EXPECT_TRUE(typed->cmdOK_Click());
    typed->StoreSplit(*splits.Split(2));
    EXPECT_EQ(splits.Split(2)->AudioHDOffset(), 12345678);
}

TEST_F(SplitSettingsDialog, WithoutAServerTheQVTDetailsOfferLocalhostGreyedOut) {
    const auto dialog = open(2);
    auto* use = child<QCheckBox>(*dialog, "chkUseQVT");
    // Split 2 has no QVT server, so the box is unticked and shows localhost with port index 0.
    EXPECT_FALSE(use->isChecked());
    EXPECT_EQ(box(*dialog, "txtQVTServer")->text(), "localhost");
    EXPECT_EQ(child<QComboBox>(*dialog, "comboQVTPort")->currentIndex(), 0);
    for (QWidget* control : std::initializer_list<QWidget*>{
             child<QGroupBox>(*dialog, "fraQVTDetails"), child<QLabel>(*dialog, "lblQVTServer"),
             box(*dialog, "txtQVTServer"), child<QComboBox>(*dialog, "comboQVTPort")})
        EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();

    EXPECT_TRUE(dialog->cmdOK_Click());
    dialog->StoreSplit(*splits.Split(2));
    // Unticked stores an empty server name, and port index 0 stores as port 1.
    EXPECT_EQ(splits.Split(2)->QVTServerName(), "");
    EXPECT_EQ(splits.Split(2)->QVTControlPort(), 1);

    const auto ticked = open(2);
    // Ticking enables the details, and storing then keeps the localhost that was shown, with port
    // 1.
    child<QCheckBox>(*ticked, "chkUseQVT")->setChecked(true);
    EXPECT_TRUE(box(*ticked, "txtQVTServer")->isEnabled());
    EXPECT_TRUE(child<QComboBox>(*ticked, "comboQVTPort")->isEnabled());
    EXPECT_TRUE(ticked->cmdOK_Click());
    ticked->StoreSplit(*splits.Split(2));
    EXPECT_EQ(splits.Split(2)->QVTServerName(), "localhost");
    EXPECT_EQ(splits.Split(2)->QVTControlPort(), 1);
}

TEST_F(SplitSettingsDialog, TheSampleNamesTodaysLogOrSaysTheDetailsAreInvalid) {
    const auto dialog = open(1); // prefix AD, date format yymmdd, extension log; 15 Nov 2010
    // The sample is prefix, date, optional suffix, a dot and the extension, so changing the suffix
    // and extension gives "AD101115_N.txt".
    EXPECT_EQ(dialog->SampleFilename(), "AD101115.log");
    box(*dialog, "txtSuffix")->setText("_N");
    box(*dialog, "txtFileExtension")->setText("txt");
    EXPECT_EQ(dialog->SampleFilename(), "AD101115_N.txt");
    box(*dialog, "txtFormat")->setText("yy/mm");
    // With the format "yy/mm" the sample shows the invalid text instead of a name.
    EXPECT_EQ(dialog->SampleFilename(), "The details are invalid");
}

TEST_F(SplitSettingsDialog, TheBrowseButtonsPutTheChosenFolderInTheirBox) {
    const auto dialog = open(1);
    browseAnswer = "/srv/logs/in";
    // Each browse starts in its box's current folder; the browsed list shows the source starting
    // in sourceFolder(), not in the folder the browse then returned.
    dialog->cmdBrowseSource_Click();
    EXPECT_EQ(box(*dialog, "txtSourceDirectory")->text(), "/srv/logs/in");
    browseAnswer.clear(); // cancelled
    // A cancelled browse, meaning an empty answer, leaves the box as it was.
    dialog->cmdBrowseDest_Click();
    EXPECT_EQ(box(*dialog, "txtDestinationDirectory")->text(),
              splits.Split(1)->LogDestinationDirectory());
    EXPECT_EQ(browsed,
              (QStringList{"Select Directory to copy Log files from|" + sourceFolder() + "|80",
                           "Select Directory to copy Log files to|" +
                               splits.Split(1)->LogDestinationDirectory() + "|80"}));
}

// The dialog as the split model shows it: a fresh window each time, nothing stored unless OK.
class SplitSettingsThroughTheSplit : public SplitSettingsDialog {
protected:
    // Puts the real dialog into the split model's links, so DisplaySettings on a split opens
    // frmSplitSettings through it.
    void SetUp() override {
        SplitSettingsDialog::SetUp();
        // The links are copied, changed in one place and set back, so the other links the base
        // fixture set up stay.
        cSplits::Links links = splits.GetLinks();
        links.SplitSettingsDialog = &real;
        splits.SetLinks(links);
    }
    cSplitSettingsDialog real{splits, services(), [] { return nullptr; }};
};

TEST_F(SplitSettingsThroughTheSplit, CancelEscAndTheCloseBoxLeaveTheSplitUnchanged) {
    // The file's bytes before any closing, to prove later that none of the three ways wrote it.
    const QByteArray before = TestFiles::read(profileFolder() + "/Split2.ini");
    const std::function<void(frmSplitSettings*)> ways[] = {
        [](frmSplitSettings* d) {
            QTest::mouseClick(child<QPushButton>(*d, "cmdCancel"), Qt::LeftButton);
        },
        [](frmSplitSettings* d) { QTest::keyClick(d, Qt::Key_Escape); },
        [](frmSplitSettings* d) { d->close(); },
    };
    for (const auto& way : ways) {
        // The driver's action runs on the dialog that DisplaySettings opens, and seen proves it
        // was reached.
        ModalDriver<frmSplitSettings> driver([&](frmSplitSettings* d) {
            box(*d, "txtSplitName")->setText("Changed");
            way(d);
        });
        // A dialog that was not confirmed makes DisplaySettings return false and leaves the
        // split's name as stored.
        EXPECT_FALSE(splits.Split(2)->DisplaySettings());
        EXPECT_TRUE(driver.seen);
        EXPECT_EQ(splits.Split(2)->SplitName(), "Split 2");
    }
    EXPECT_EQ(TestFiles::read(profileFolder() + "/Split2.ini"), before);
}

TEST_F(SplitSettingsThroughTheSplit, OkStoresTheValuesAndTheSplitWritesItsFile) {
    ModalDriver<frmSplitSettings> driver([](frmSplitSettings* d) {
        // The surrounding spaces are trimmed before storing, so the file holds "South".
        box(*d, "txtSplitName")->setText("  South  ");
        box(*d, "txtPrefix")->setText("SO");
        QTest::mouseClick(child<QPushButton>(*d, "cmdOK"), Qt::LeftButton);
    });
    EXPECT_TRUE(splits.Split(2)->DisplaySettings());
    EXPECT_TRUE(driver.seen);
    IniFile ini(profileFolder() + "/Split2.ini");
    ASSERT_TRUE(ini.load());
    EXPECT_EQ(ini.readString("General", "SplitName"), "South");
    EXPECT_EQ(ini.readString("LogFiles", "Prefix"), "SO");
    // Fields left untouched are written back as loaded, so the -200 offset survives.
    EXPECT_EQ(ini.readString("Audio", "HDOffset"), "-200");
}

// A profile whose third split was never set up: the load opens its dialog, and once a source
// folder is given the split takes part.
TEST_F(SplitSettingsThroughTheSplit, AnUnconfiguredSplitIsSetUpDuringTheLoad) {
    QString caption;
    // Captures the caption to show which split the load asked about. Return acts as the default OK
    // once a source folder is given.
    ModalDriver<frmSplitSettings> driver([&](frmSplitSettings* d) {
        caption = d->windowTitle();
        box(*d, "txtSourceDirectory")->setText(sourceFolder());
        QTest::keyClick(d, Qt::Key_Return);
    });
    // The profile now counts three splits but only two are configured, so the load opens the
    // dialog for split 3.
    splits.Settings().SetNumberSplits(3);
    EXPECT_TRUE(splits.LoadProfile(kProfile));
    EXPECT_EQ(caption, "Split Settings : Split 3");
    EXPECT_EQ(splits.Split(3)->LogSourceDirectory(), sourceFolder());
    // Confirming wrote Split3.ini, so reading the split's settings back now succeeds.
    EXPECT_TRUE(splits.Split(3)->ReadSettings(kProfile, 3)) << "the file holds it now";
}

} // namespace
