// The built network program on an X display of the test's own, with macros that wait: a remote
// client's WAIT, a hardware line's stored WAIT and a remote PLAYER PLAY with SYNC. SIGTERM, File >
// Exit and the close box end it in order with status 0 whatever waits, and nothing of the macros
// runs after; lowering the split count ends the waits of the split windows that go. A remote
// line's limits stay its own: a hardware line's macro meanwhile switches its output, and a remote
// line during a local wait is still refused. However many clients wait, no wait is refused, and a
// program that a macro started runs on when the network program ends.
#include "HWAction.h"
#include "HeldProgram.h"
#include "IniFile.h"
#include "ProgramOnDisplay.h"
#include "RemoteClient.h"

#include <QElapsedTimer>

#include <memory>
#include <vector>

namespace {

const QString kProfile = QStringLiteral("Waits");
// The demo's cart of 20 seconds, its extro at 19.
const QByteArray kLongCart = "1010";
const QString kEndedByTheClose = QStringLiteral("Macro ended where it stood (the program closes)");

class ProgramWaits : public ProgramOnDisplay {
protected:
    ProgramWaits() : ProgramOnDisplay(41) {}

    // The profile (split windows that take remote macros, carts of 5 to 20 seconds), the stored
    // commands (name, line) and the simulated card whose input lines 1 upward run the commands
    // named; its outputs are lines 9 to 16. The program is started on it.
    void start(const QList<QPair<QString, QString>>& commands, const QStringList& lineCommands) {
        DemoProfile::Options options = NetworkProgramUnderTest::shortDemo(kProfile);
        options.ShortCarts = false;
        ASSERT_TRUE(program.makeProfile(
            options, {{"Network/AllowTCPControl", "1"}, {"Network/AllowRemoteMacros", "1"}}));
        IniFile store(program.root() + "/ProgramData/Brackwell/Playout/Data/Commands.ini");
        store.load();
        for (const auto& [name, line] : commands) {
            store.writeString(name, "Type", "1");
            store.writeString(name, "Text", line);
        }
        ASSERT_TRUE(store.save());
        useSimulatedCard(kProfile, [&](HWCard& card) {
            for (int line = 1; line <= lineCommands.size(); ++line) {
                card.Line(line).LineType = hwLineInput;
                card.Line(line).Action = hwaCommand;
                card.Line(line).StringData[1] = lineCommands[line - 1];
            }
            for (int line = 9; line <= 16; ++line)
                card.Line(line).LineType = hwLineOutput;
        });
        program.start();
        mainWindow = focusedMainWindow();
        ASSERT_FALSE(mainWindow.isEmpty()) << program.debugLog().right(2000).toStdString();
    }

    bool logShows(const QString& text, int times = 1) {
        return QTest::qWaitFor([&] { return program.debugLog().count(text) >= times; }, 30000);
    }

    // The waits ended as the unload began.
    void expectAnOrderedEnd(int endedMacros) {
        const QString log = program.debugLog();
        EXPECT_EQ(log.count(kEndedByTheClose), endedMacros) << log.right(3000).toStdString();
        if (endedMacros > 0) {
            EXPECT_LT(log.indexOf("Start frmMain.Unload"), log.indexOf(kEndedByTheClose));
            EXPECT_LT(log.lastIndexOf(kEndedByTheClose), log.indexOf("Finish frmMain.Unload"));
        }
    }

    // The server of that split, once the program has started and the server has greeted.
    bool connectToSplit(RemoteClient& remote, int split) {
        // The split windows open their servers again as the profile loads: connect once it has.
        if (!logShows("Main window shown"))
            return false;
        const QHostAddress address(program.address());
        return QTest::qWaitFor(
                   [&] {
                       remote.socket.abort();
                       return remote.connectTo(address, quint16(6950 + split));
                   },
                   NetworkProgramUnderTest::kStartMs) &&
               remote.next().startsWith("+Connected");
    }

    // Settings > Tavrin (Network) Settings: the dialog's window, empty when it did not open.
    QString openSettings() {
        if (!display.Focus(mainWindow) || !display.Key("alt+g") || !display.Key("t"))
            return {};
        return display.WaitForWindow("General Settings:", NetworkProgramUnderTest::kStartMs);
    }
};

class ProgramEndingWhileMacrosWait : public ProgramWaits,
                                     public testing::WithParamInterface<Ending> {};

TEST_P(ProgramEndingWhileMacrosWait, EndsInOrderAndNothingOfTheMacrosRunsAfter) {
    start({{"HardwareWait", "WAIT 62"}}, {"HardwareWait"});
    RemoteClient waiting;
    RemoteClient syncing;
    ASSERT_TRUE(connectToSplit(waiting, 1));
    ASSERT_TRUE(connectToSplit(syncing, 2));
    waiting.send("WAIT 61\rREM after the remote wait\r");
    syncing.send("PLAYER PLAY 3," + kLongCart + ",SYNC\rREM after the sync\r");
    setInputs(1);
    ASSERT_TRUE(logShows("Command: Wait - 61"));
    ASSERT_TRUE(logShows("Command: Wait - 62"));
    ASSERT_TRUE(logShows("Command: Player - PLAY"));

    end(GetParam());
    expectAnOrderedEnd(3);
    const QString log = program.debugLog();
    EXPECT_FALSE(log.contains("REM after the remote wait"));
    EXPECT_FALSE(log.contains("REM after the sync"));
    EXPECT_FALSE(waiting.socket.readAll().contains("+Success"));
    EXPECT_FALSE(syncing.socket.readAll().contains("+Success"));
}

INSTANTIATE_TEST_SUITE_P(Endings, ProgramEndingWhileMacrosWait,
                         testing::Values(Ending::Signal, Ending::ExitMenu, Ending::CloseBox),
                         [](const testing::TestParamInfo<Ending>& info) {
                             return EndingName(info.param);
                         });

// The settings down to one split: split 2's window goes, and the wait of its remote's macro with
// it.
TEST_F(ProgramWaits, LoweringTheSplitCountEndsTheWaitsOfTheSplitWindowsThatGo) {
    start({}, {});
    RemoteClient remote;
    ASSERT_TRUE(connectToSplit(remote, 2));
    remote.send("WAIT 61\rREM after the remote wait\r");
    ASSERT_TRUE(logShows("Command: Wait - 61"));

    const QString settings = openSettings();
    ASSERT_FALSE(settings.isEmpty());
    ASSERT_TRUE(display.Focus(settings));
    // The number of splits, on the General tab the dialog opens on, a notch up to one; then OK.
    ASSERT_TRUE(display.Click(settings, 210, 62, 4));
    ASSERT_TRUE(display.Key("Return"));
    ASSERT_TRUE(logShows("Macro ended where it stood (its owner has gone): [Remote]:WAIT 61"))
        << program.debugLog().right(3000).toStdString();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return remote.socket.state() == QAbstractSocket::UnconnectedState; }, 30000));

    end(Ending::Signal);
    expectAnOrderedEnd(0);
    EXPECT_FALSE(program.debugLog().contains("REM after the remote wait"));
}

// A signal while the operator has a dialog open: the dialog is answered as cancelled and the
// program ends in order once the code that opened it has returned.
TEST_F(ProgramWaits, ASignalWhileADialogIsOpenClosesItFirst) {
    start({}, {});
    ASSERT_FALSE(openSettings().isEmpty());

    end(Ending::Signal);
    expectAnOrderedEnd(0);
}

// The operator's hardware line switches its output while a remote line waits; a remote line that
// comes while the operator's stored command waits is refused its hardware word.
TEST_F(ProgramWaits, ARemoteLinesLimitsStayItsOwnWhateverElseWaits) {
    start({{"Lights", "HARDWARE SET 12"}, {"HardwareWait", "WAIT 62"}}, {"Lights", "HardwareWait"});
    RemoteClient waiting;
    RemoteClient refused;
    ASSERT_TRUE(connectToSplit(waiting, 1));
    ASSERT_TRUE(connectToSplit(refused, 2));
    waiting.send("WAIT 61\r");
    ASSERT_TRUE(logShows("Command: Wait - 61"));

    setInputs(1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return (outputs() & 0x08) != 0; }, 30000))
        << "line 12 was not switched";
    setInputs(2);
    ASSERT_TRUE(logShows("Command: Wait - 62"));
    refused.send("HARDWARE SET 13\r");
    EXPECT_EQ(refused.next(), "+Failed HARDWARE SET 13");
    EXPECT_EQ(outputs() & 0x10, 0) << "line 13 was switched";

    end(Ending::Signal);
    expectAnOrderedEnd(2);
}

// Twelve remote clients on the two split servers wait while two hardware lines' stored commands
// wait too, one on a play with SYNC, one on a WAIT: no wait is refused, every remote answer is a
// success that came no sooner than its deadline, and every line succeeded.
TEST_F(ProgramWaits, TwelveRemoteWaitsAndTheOperatorsWaitsAreNoneRefused) {
    // Cart 1001 lasts 5 s, its extro at 4 s.
    start({{"Synced", "PLAYER PLAY 3,1001,SYNC"}, {"Waited", "WAIT 2"}}, {"Synced", "Waited"});
    constexpr int kRemotes = 12;
    std::vector<std::unique_ptr<RemoteClient>> remotes;
    std::vector<QElapsedTimer> sent(kRemotes);
    for (int i = 0; i < kRemotes; ++i) {
        remotes.push_back(std::make_unique<RemoteClient>());
        ASSERT_TRUE(connectToSplit(*remotes.back(), 1 + i % 2));
    }
    for (int i = 0; i < kRemotes; ++i) {
        remotes[i]->send("WAIT 6\r");
        sent[i].start();
    }
    ASSERT_TRUE(logShows("Command: Wait - 6", kRemotes));
    setInputs(3);
    ASSERT_TRUE(logShows("Command: Wait - 2"));
    ASSERT_TRUE(logShows("Command: Player - PLAY"));

    for (int i = 0; i < kRemotes; ++i) {
        EXPECT_EQ(remotes[i]->next(30000), "+Success") << "remote " << i;
        EXPECT_GE(sent[i].elapsed(), 6000) << "remote " << i << " answered before its deadline";
    }
    const QString success = "Finish ProcessMacroInternal - Result:'Success'";
    EXPECT_TRUE(logShows(success, kRemotes + 2)) << program.debugLog().right(3000).toStdString();
    EXPECT_FALSE(program.debugLog().contains("Finish ProcessMacroInternal - Result:'Fail'"));

    end(Ending::Signal);
    expectAnOrderedEnd(0);
}

class ProgramStartedByAMacro : public ProgramWaits,
                               public testing::WithParamInterface<const char*> {};

// A program that a hardware line's EXECUTE started, waited for or not, runs on when the network
// program ends: a copy or an upload is never cut off by the close.
TEST_P(ProgramStartedByAMacro, RunsOnWhenTheNetworkProgramEnds) {
    HeldProgram copy(program.root(), "copy");
    ASSERT_TRUE(copy.Made());
    const QString waits = GetParam();
    start({{"Copy", "EXECUTE " + waits + " " + copy.CommandLine()}}, {"Copy"});
    setInputs(1);
    ASSERT_TRUE(copy.Started()) << program.debugLog().right(3000).toStdString();

    end(Ending::Signal);
    expectAnOrderedEnd(waits == "WAIT" ? 1 : 0);
    ASSERT_TRUE(copy.Release("after the end")) << "the program went with the network program";
    EXPECT_EQ(copy.Done(), "after the end");
}

INSTANTIATE_TEST_SUITE_P(WaitedOrNot, ProgramStartedByAMacro, testing::Values("WAIT", "NOWAIT"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

} // namespace
