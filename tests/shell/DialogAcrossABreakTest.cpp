#include "AudioTestHelpers.h"
#include "MainWindowFixture.h"
#include "ModalDriver.h"
#include "ProfileIni.h"
#include "TestFiles.h"

#include "AdvertLog_FN.h"
#include "IniFile.h"
#include "MessageBox.h"
#include "bwGeneral.h"
#include "cNetworkControl.h"
#include "cNetworkMoment.h"
#include "cProgramRoot.h"
#include "cSettings.h"
#include "cSplit.h"
#include "cSplits.h"
#include "frmCartGroups.h"
#include "frmDatePicker.h"
#include "frmEditBreak.h"
#include "frmHardwareSettings3.h"
#include "frmNetworkMaster.h"
#include "frmSettings.h"
#include "frmSplitSettings.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <map>

// A dialog or menu of the main window is open while the network moves on (a break plays to its
// end, the master cues another, the day changes, a break starts and still plays at the answer),
// and is then confirmed: the network carries on from where it stands at the answer, never goes
// back, no break airs twice, and the master hears "LOG PLAYED" once for every break that was
// heard. An answer that names a break that went on air meanwhile, or a day the splits have left,
// is refused and said.

namespace {

enum class OpenDialog {
    SplitSettings,
    BreakEditor,
    CartGroupEditor,
    Settings,
    NewSplit,
    HardwareSettings,
    // File > Jump To Date/Time, its offered break confirmed.
    Jump,
    // The split window's break menu, opened over the network's break.
    SetBreakNext,
    EditBreakFromMenu
};
enum class WhileOpen { ABreakPlaysToItsEnd, TheMasterCuesAnother, TheDayChanges, ABreakStillPlays };

struct DialogCase {
    OpenDialog dialog;
    WhileOpen meanwhile;
    // The dialog opens with the network at this break of the day's order.
    int at;
};

const char* openDialogName(OpenDialog dialog) {
    switch (dialog) {
    case OpenDialog::SplitSettings:
        return "SplitSettings";
    case OpenDialog::BreakEditor:
        return "BreakEditor";
    case OpenDialog::CartGroupEditor:
        return "CartGroupEditor";
    case OpenDialog::Settings:
        return "Settings";
    case OpenDialog::NewSplit:
        return "NewSplit";
    case OpenDialog::HardwareSettings:
        return "HardwareSettings";
    case OpenDialog::Jump:
        return "Jump";
    case OpenDialog::SetBreakNext:
        return "SetBreakNext";
    case OpenDialog::EditBreakFromMenu:
        return "EditBreakFromMenu";
    }
    return "";
}

const char* whileOpenName(WhileOpen meanwhile) {
    switch (meanwhile) {
    case WhileOpen::ABreakPlaysToItsEnd:
        return "ABreakPlaysToItsEnd";
    case WhileOpen::TheMasterCuesAnother:
        return "TheMasterCuesAnother";
    case WhileOpen::TheDayChanges:
        return "TheDayChanges";
    case WhileOpen::ABreakStillPlays:
        return "ABreakStillPlays";
    }
    return "";
}

void PrintTo(const DialogCase& c, std::ostream* out) {
    *out << openDialogName(c.dialog) << " while " << whileOpenName(c.meanwhile) << " at break "
         << c.at;
}

// Both days of the log: one cart a break, the same on every split, so that a reconcile record
// names its break by its cart and its split by its chain.
struct DayBreak {
    int dayOffset;
    const char* time;
    const char* cart;
};
const DayBreak kDialogDayBreaks[] = {{0, "10:00:00", "1001"},
                                     {0, "10:03:00", "1002"},
                                     {0, "10:06:00", "1003"},
                                     {1, "06:00:00", "1004"},
                                     {1, "06:30:00", "1005"}};
constexpr int kDialogFirstDayBreaks = 3;
const QStringList kDialogChains{"NRTH", "STH"};

class DialogAcrossABreak : public MainWindowFixture,
                           public testing::WithParamInterface<DialogCase> {
protected:
    void adjustDemo(DemoProfile::Options& options) override { options.ShortCarts = true; }

    // The logs as above, and nothing that acts by the clock but the day's re-sync.
    void adjustServices(frmMain::Services&) override {
        for (int dayOffset : {0, 1}) {
            QStringList lines;
            for (const DayBreak& b : kDialogDayBreaks) {
                if (b.dayOffset != dayOffset)
                    continue;
                for (const QString& chain : kDialogChains) {
                    const std::optional<QString> line = AdvertLog_FN::MakeAdLogLine(
                        b.time, chain, b.cart, QStringLiteral("Advert ") + b.cart, QString(), 1.0f);
                    ASSERT_TRUE(line) << b.cart;
                    lines.append(*line);
                }
                lines.append(QString());
            }
            const QString log = DemoProfile::SourceFolder() + "/AD" +
                                day().addDays(dayOffset).toString("yyMMdd") + ".log";
            TestFiles::write(log, lines.join("\r\n").toLatin1());
            TestFiles::setModified(log, Clock::now().addSecs(-600));
        }
        IniFile settings(ProfileIni::SettingsFile(DemoProfile::kProfileName));
        ASSERT_TRUE(settings.load());
        settings.writeString("General", "DropLateLogItems", "0");
        settings.writeString("LogFiles", "ResyncMode", "1");
        settings.writeString("LogFiles", "ResyncInterval", "300");
        ASSERT_TRUE(settings.save());
    }

    void SetUp() override {
        MainWindowFixture::SetUp();
        if (HasFatalFailure())
            return;
        window->Root()->GetParts().NetworkMaster = &recorder;
        window->Root()->Wire();
        cNetworkControl& control = splits().Settings().NetworkControl();
        control.SetRespondLogPlayCommands(true);
        control.SetRespondLogOtherCommands(true);
        previousPresenter = MessageBox::setPresenter([this](const MessageBox::Request& request) {
            messages.append(request.text);
            return MessageBox::Answer::Ok;
        });
        ASSERT_EQ(network(), breakAt(0));
    }
    void TearDown() override {
        MessageBox::setPresenter(previousPresenter);
        MainWindowFixture::TearDown();
    }

    cSplits& splits() { return *window->Splits(); }
    SDDateTime network() { return splits().GetCurrentBreakDate(); }
    static SDDateTime breakAt(int index) {
        const DayBreak& b = kDialogDayBreaks[index];
        return SDDateTime::fromDate(day().addDays(b.dayOffset),
                                    QTime::fromString(b.time, "HH:mm:ss").msecsSinceStartOfDay() /
                                        1000.0);
    }
    static QString iso(const SDDateTime& b) { return bwGeneral::FormatISODateTime(b); }
    static QString cartOf(const SDDateTime& b) {
        for (int i = 0; i < int(std::size(kDialogDayBreaks)); ++i) {
            if (breakAt(i) == b)
                return kDialogDayBreaks[i].cart;
        }
        return QString();
    }
    static bool later(const SDDateTime& a, const SDDateTime& b) {
        return a.Day > b.Day || (a.Day == b.Day && a.Seconds > b.Seconds);
    }

    // A line from the network master, as it arrives on its link.
    bool fromMaster(const QString& line) {
        return window->Root()->NetworkMaster()->ProcessMessage("[F:Master]", line, true,
                                                               INetworkMaster::nrMasterLink, false);
    }
    // The master's go for the network's break, played to its end.
    void playTheBreak() {
        startTheBreak();
        if (!HasFatalFailure())
            finishTheBreak();
    }
    void startTheBreak() {
        heard.append(network());
        ASSERT_TRUE(fromMaster("LOG GO"));
        ASSERT_TRUE(splits().LogRunning());
    }
    void finishTheBreak() {
        for (int step = 0; step < 600 && splits().LogRunning(); ++step)
            RunClock(50, 50);
        ASSERT_TRUE(WaitUntil([&] { return !splits().LogRunning(); }));
    }

    void happen(WhileOpen what) {
        switch (what) {
        case WhileOpen::ABreakPlaysToItsEnd:
            playTheBreak();
            break;
        case WhileOpen::TheMasterCuesAnother:
            ASSERT_TRUE(fromMaster("LOG CUE " + iso(breakAt(GetParam().at + 1)) + ",1"));
            break;
        case WhileOpen::TheDayChanges:
            // The window's own tick opens the new day at its first break.
            Clock::setManual(QDateTime(day().addDays(1), QTime(0, 0, 5)));
            ASSERT_TRUE(WaitUntil([&] { return network().Day == breakAt(3).Day; }, 10000))
                << iso(network()).toStdString();
            break;
        case WhileOpen::ABreakStillPlays:
            startTheBreak();
            break;
        }
        standing = network();
    }

    // Opens the break menu over the network's break as a right click does, and chooses the entry
    // once the case's event has happened while it was open.
    void chooseFromBreakMenu(const QString& entry) {
        bool chose = false;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            poll.stop();
            happen(GetParam().meanwhile);
            for (QAction* action : menu->actions()) {
                if (action->text() == entry) {
                    menu->setActiveAction(action);
                    chose = true;
                }
            }
            QTest::keyClick(menu, chose ? Qt::Key_Return : Qt::Key_Escape);
        });
        poll.start();
        window->ShowBreakMenu(network().Seconds, QPoint(300, 300));
        EXPECT_TRUE(chose) << entry.toStdString();
    }
    // The editor, should it open, saves the break as it found it.
    void saveTheBreakIfTheEditorOpens() {
        ModalDriver<frmEditBreak> driver([&](frmEditBreak* editor) {
            editor->cmdOK_Click();
            if (editor->isVisible())
                editor->cmdCancel_Click();
        });
        chooseFromBreakMenu("Edit this Break");
        editorOpened = driver.seen;
    }

    // Opens the case's dialog as the operator does; it is answered once the case's event has
    // happened while it was open.
    void openAndConfirm() {
        const WhileOpen what = GetParam().meanwhile;
        switch (GetParam().dialog) {
        case OpenDialog::SplitSettings: {
            ModalDriver<frmSplitSettings> driver([&](frmSplitSettings* dialog) {
                happen(what);
                EXPECT_TRUE(dialog->cmdOK_Click());
            });
            const QList<QAction*> entries = window->SplitMenuEntries(true);
            ASSERT_EQ(entries.size(), 2);
            entries[1]->trigger();
            ASSERT_TRUE(driver.seen);
            break;
        }
        case OpenDialog::BreakEditor: {
            ModalDriver<frmEditBreak> driver([&](frmEditBreak* editor) {
                happen(what);
                editor->cmdOK_Click();
                // A save it refused leaves the editor open.
                if (editor->isVisible())
                    editor->cmdCancel_Click();
            });
            window->EditBreak(network().Seconds, cNetworkMoment(splits()));
            ASSERT_TRUE(driver.seen);
            break;
        }
        case OpenDialog::CartGroupEditor: {
            ModalDriver<frmCartGroups> driver([&](frmCartGroups* editor) {
                happen(what);
                EXPECT_TRUE(editor->SaveCartGroups());
            });
            window->mnuCartGroupSettings_Click();
            ASSERT_TRUE(driver.seen);
            break;
        }
        case OpenDialog::Settings: {
            ModalDriver<frmSettings> driver([&](frmSettings* dialog) {
                happen(what);
                EXPECT_TRUE(dialog->ConfirmSettings());
            });
            window->mnuTavrinSettings_Click();
            ASSERT_TRUE(driver.seen);
            break;
        }
        case OpenDialog::HardwareSettings: {
            ModalDriver<frmHardwareSettings3> driver([&](frmHardwareSettings3* dialog) {
                happen(what);
                dialog->OK();
                EXPECT_FALSE(dialog->isVisible());
            });
            window->mnuHardwareSettings_Click();
            ASSERT_TRUE(driver.seen);
            break;
        }
        case OpenDialog::Jump: {
            ModalDriver<frmDatePicker> driver([&](frmDatePicker* picker) {
                happen(what);
                picker->cmdOK_Click();
            });
            window->mnuJump_Click();
            ASSERT_TRUE(driver.seen);
            break;
        }
        case OpenDialog::SetBreakNext:
            chooseFromBreakMenu("Set This Break to play next");
            break;
        case OpenDialog::EditBreakFromMenu:
            saveTheBreakIfTheEditorOpens();
            break;
        case OpenDialog::NewSplit: {
            ModalDriver<frmSettings> threeSplits([](frmSettings* dialog) {
                dialog->findChild<QComboBox*>("comboNumberSplits")->setCurrentIndex(2);
                EXPECT_TRUE(dialog->ConfirmSettings());
            });
            // The third split takes North's breaks from the demo's folder.
            ModalDriver<frmSplitSettings> setUp([&](frmSplitSettings* dialog) {
                happen(what);
                const auto text = [dialog](const char* box, const QString& value) {
                    dialog->findChild<QLineEdit*>(box)->setText(value);
                };
                text("txtSourceDirectory", DemoProfile::SourceFolder());
                text("txtLogTXChainCode", "NRTH");
                text("txtPrefix", "AD");
                text("txtFormat", "yymmdd");
                text("txtSuffix", "");
                text("txtFileExtension", "log");
                EXPECT_TRUE(dialog->cmdOK_Click());
            });
            window->mnuTavrinSettings_Click();
            ASSERT_TRUE(setUp.seen);
            ASSERT_EQ(splits().NumberSplits(), 3);
            break;
        }
        }
    }

    // (chain, cart) of every reconcile record of either day.
    std::multiset<std::pair<QString, QString>> aired() {
        QStringList files;
        for (int n = 1; n <= splits().NumberSplits(); ++n)
            for (int d = 0; d <= 1; ++d)
                files.append(splits().Split(n)->GetReconcileFileName(breakAt(0).Day + d));
        files.removeDuplicates();
        std::multiset<std::pair<QString, QString>> found;
        for (const QString& name : files) {
            QFile file(name);
            if (!file.open(QIODevice::ReadOnly))
                continue;
            for (const QByteArray& record : file.readAll().split('\n')) {
                const QList<QByteArray> fields = record.split('|');
                if (fields.size() > 2)
                    found.insert({QString::fromLatin1(fields[1].trimmed()),
                                  QString::fromLatin1(fields[2].trimmed())});
            }
        }
        return found;
    }

    RecordingNetwork recorder;
    MessageBox::Presenter previousPresenter;
    QStringList messages;
    // The network's break as each play began, in order.
    QList<SDDateTime> heard;
    // The network's break once the case's event happened in the dialog.
    SDDateTime standing;
    bool editorOpened = false;
};

// What the answer says: the refusal of a break that went on air, of a network that moved on or
// of a day the splits have left, or nothing where the answer could go ahead.
QString expectedRefusal(const DialogCase& c, const SDDateTime& opened, const SDDateTime& standing,
                        const SDDateTime& started) {
    const bool dayLeft = standing.Day != opened.Day;
    const bool played =
        c.meanwhile == WhileOpen::ABreakPlaysToItsEnd || c.meanwhile == WhileOpen::ABreakStillPlays;
    const QString nothing = ".\nNothing was changed.";
    const auto moved = [&](const QString& what) {
        if (dayLeft)
            return "The splits moved from Wednesday, 12 March 2025 to Thursday, 13 March 2025 "
                   "while " +
                   what + " was open" + nothing;
        if (played)
            return "The break of " + cNetworkMoment::BreakText(started) + " went on air while " +
                   what + " was open" + nothing;
        return "The network's break changed to " + cNetworkMoment::BreakText(standing) + " while " +
               what + " was open" + nothing;
    };
    const bool stillPlays = c.meanwhile == WhileOpen::ABreakStillPlays;
    switch (c.dialog) {
    case OpenDialog::Jump:
        return stillPlays ? "You cannot Jump while a Break is playing"
                          : moved("the Jump To Date/Time");
    case OpenDialog::SetBreakNext:
        return stillPlays ? "You cannot Change the current break while the Log is playing"
                          : moved("the break menu");
    case OpenDialog::EditBreakFromMenu:
        if (stillPlays)
            return "You cannot edit a break while the Log is playing";
        return dayLeft || played ? moved("the break menu") : QString();
    case OpenDialog::BreakEditor:
        if (dayLeft)
            return "The break of Wednesday, 12 March 2025 cannot be saved: Split 1 (North) holds "
                   "the log of Thursday, 13 March 2025 now.\nNo split was changed.";
        return played ? "The break of " + cNetworkMoment::BreakText(started) +
                            " went on air while the break editor was open.\nNo split was changed."
                      : QString();
    default:
        return QString();
    }
}

TEST_P(DialogAcrossABreak, TheNetworkGoesOnFromWhereItStandsAtTheAnswer) {
    const DialogCase& c = GetParam();
    for (int i = 0; i < c.at; ++i) {
        playTheBreak();
        if (HasFatalFailure())
            return;
    }
    ASSERT_EQ(network(), breakAt(c.at));
    const qsizetype heardBefore = heard.size();
    openAndConfirm();
    if (HasFatalFailure())
        return;
    EXPECT_EQ(iso(network()), iso(standing)) << "the answer moved the network";
    const QString refusal = expectedRefusal(c, breakAt(c.at), standing, breakAt(c.at));
    EXPECT_EQ(messages, refusal.isEmpty() ? QStringList{} : QStringList{refusal});
    if (c.dialog == OpenDialog::EditBreakFromMenu) {
        EXPECT_EQ(editorOpened, refusal.isEmpty());
    }
    if (c.meanwhile == WhileOpen::ABreakStillPlays) {
        finishTheBreak();
        if (HasFatalFailure())
            return;
    }
    // The new split holds the network's break; one set up while a break plays, the next.
    if (c.dialog == OpenDialog::NewSplit) {
        EXPECT_EQ(iso(splits().Split(3)->GetCurrentBreakDate()), iso(network()));
    }

    // What should follow from where the event left the network.
    QList<SDDateTime> expected = heard.mid(0, heardBefore);
    if (c.meanwhile == WhileOpen::ABreakPlaysToItsEnd || c.meanwhile == WhileOpen::ABreakStillPlays)
        expected.append(breakAt(c.at));
    const int from = c.meanwhile == WhileOpen::TheDayChanges ? kDialogFirstDayBreaks : c.at + 1;
    for (int i = from; i < int(std::size(kDialogDayBreaks)); ++i)
        expected.append(breakAt(i));

    // Played on for as long as the network holds a later break.
    for (int plays = 0; plays < 10 && network().Day > 0; ++plays) {
        if (!heard.isEmpty() && !later(network(), heard.last()))
            break;
        playTheBreak();
        if (HasFatalFailure())
            return;
    }

    QStringList expectedText, heardText;
    for (const SDDateTime& b : expected)
        expectedText.append(iso(b));
    for (const SDDateTime& b : heard)
        heardText.append(iso(b));
    EXPECT_EQ(heardText, expectedText);
    std::multiset<std::pair<QString, QString>> expectedAired;
    for (qsizetype i = 0; i < expected.size(); ++i) {
        for (const QString& chain : kDialogChains)
            expectedAired.insert({chain, cartOf(expected[i])});
        // The new split plays North's breaks once it is set up.
        if (c.dialog == OpenDialog::NewSplit && i >= heardBefore &&
            !(i == heardBefore && (c.meanwhile == WhileOpen::ABreakPlaysToItsEnd ||
                                   c.meanwhile == WhileOpen::ABreakStillPlays)))
            expectedAired.insert({"NRTH", cartOf(expected[i])});
    }
    const auto sounded = aired();
    EXPECT_TRUE(sounded == expectedAired) << [&] {
        QStringList text;
        for (const auto& [chain, cart] : sounded)
            text.append(chain + " " + cart);
        return text.join(", ").toStdString();
    }();
    QStringList played;
    for (const QString& line : recorder.up)
        if (line.startsWith("LOG PLAYED "))
            played.append(line.mid(QStringLiteral("LOG PLAYED ").size()));
    EXPECT_EQ(played, expectedText);
}

std::vector<DialogCase> dialogCases() {
    std::vector<DialogCase> all;
    for (OpenDialog dialog :
         {OpenDialog::SplitSettings, OpenDialog::BreakEditor, OpenDialog::CartGroupEditor,
          OpenDialog::Settings, OpenDialog::NewSplit, OpenDialog::HardwareSettings,
          OpenDialog::Jump, OpenDialog::SetBreakNext, OpenDialog::EditBreakFromMenu})
        for (WhileOpen meanwhile : {WhileOpen::ABreakPlaysToItsEnd, WhileOpen::TheMasterCuesAnother,
                                    WhileOpen::TheDayChanges, WhileOpen::ABreakStillPlays})
            for (int at : {0, kDialogFirstDayBreaks - 1})
                all.push_back({dialog, meanwhile, at});
    return all;
}

INSTANTIATE_TEST_SUITE_P(Table, DialogAcrossABreak, testing::ValuesIn(dialogCases()),
                         [](const testing::TestParamInfo<DialogCase>& info) {
                             return std::string(openDialogName(info.param.dialog)) + "_" +
                                    whileOpenName(info.param.meanwhile) + "_AtBreak" +
                                    std::to_string(info.param.at + 1);
                         });

} // namespace
