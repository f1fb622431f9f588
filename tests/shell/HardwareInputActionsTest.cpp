/*
 * Tests how hardware input lines reach their actions and how output lines follow the playout,
 * using a fake serial box or a simulated digital I/O board as card 1 or 2 in the global card
 * table. SetUp wires the split collection, the hardware line table and the action targets
 * together, then installs the actions as the global hardware callback so that input edges arrive
 * at them. A test configures lines with setLine, then either has the manager load settings and
 * exchange messages with the box, or drives an edge directly with SetHardware. The split actions
 * are checked on the splits, and every other target is recorded as a line in TargetJournal.
 */
#include "FakeSerialBox.h"
#include "PlayoutFixture.h"

#include "HWAction.h"
#include "Hardware3_FN.h"
#include "HardwareDrivers.h"
#include "cHardwareInputActions.h"
#include "cHardwareLines.h"
#include "cHardwareManager.h"
#include "cNetworkControl.h"
#include "cSimulatedDioDriver.h"

#include <QSignalSpy>

using namespace Hardware3_FN;
using namespace PlayerCodes;

namespace {

// What the actions asked of the targets that are not the splits.
struct TargetJournal {
    // One line per target call, in call order; tests clear it before each edge so that only that
    // edge's calls are compared.
    QStringList calls;

    // Every target except Splits only appends a formatted line, so a test compares a QStringList
    // rather than side effects; CartGroupPlay reports success so the actions go on as if the group
    // played.
    cHardwareInputActions::Targets targets(cSplits* splits) {
        cHardwareInputActions::Targets t;
        t.Splits = splits;
        // Booleans format as 0 or 1, so group 12 without notify and with reference 0 reads "group
        // 12 0 0".
        t.CartGroupPlay = [this](std::int16_t group, bool notify, std::int32_t reference) {
            calls.append(QStringLiteral("group %1 %2 %3").arg(group).arg(notify).arg(reference));
            return true;
        };
        t.PerformCommand = [this](const QString& command, const QString& caller, bool silent) {
            calls.append(QStringLiteral("command %1 %2 %3").arg(command, caller).arg(silent));
        };
        t.ProcessMacro = [this](const QString& reference, const QString& macro, bool silent) {
            calls.append(QStringLiteral("macro %1 %2 %3").arg(reference, macro).arg(silent));
        };
        t.RestartNetworkLinks = [this] { calls.append(QStringLiteral("restart links")); };
        t.UpdateLoggingCaption = [this] { calls.append(QStringLiteral("logging caption")); };
        // A set-time line with -30 in its first data value reads "clock -30".
        t.SetClock = [this](std::int16_t offset) {
            calls.append(QStringLiteral("clock %1").arg(offset));
        };
        return t;
    }
};

} // namespace

// The split collection on the real engine with the real hardware lines: two splits with a
// break at 09:30, the input actions as the hardware callback, the manager polled by hand.
class HardwareInputActionsTest : public PlayoutFixture {
protected:
    // The order matters: the cards are reset and the splits linked to the line table before the
    // targets and callback are installed, and the callback is installed before any line is set or
    // polled.
    void SetUp() override {
        PlayoutFixture::SetUp();
        ResetHardwareCards();
        splits.SetLinks({&journal, &lines, &playoutGeneral});
        splits.Settings().NetworkControl().SetHardwareLineTable(&lines);
        actions.SetTargets(targets.targets(&splits));
        // From here on, input changes on any card call into actions; TearDown clears this first,
        // so that no edge reaches actions while the cards close.
        gHardwareCallback = &actions;
        // With a zero interval, polling is left entirely to the test's own UpdateHardware calls.
        manager.SetPollInterval(0);
        ASSERT_TRUE(carts.AddCart("1001", 1.0, "Bread"));
        ASSERT_TRUE(carts.AddCart("1002", 0.5, "Milk"));
        // Two splits, each with one break at 09:30 holding cart 1001 then cart 1002, opened at
        // that break.
        loadSplits(2);
        for (int n = 1; n <= 2; ++n)
            writeDay(n, breakLines(n, "09:30:00", {{"1001", 1}, {"1002", 1}}));
        openDayAt("09:30:00");
    }
    void TearDown() override {
        gHardwareCallback = nullptr;
        manager.CloseCards();
        HardwareDrivers::SetDio(nullptr);
        ResetHardwareCards();
        PlayoutFixture::TearDown();
    }

    // Card 1, a serial box on the fake box: line 1 plays the break, line 2 kills all audio,
    // line 5 shows audio running and line 6 the end of a run.
    void serialBoxCard() {
        ASSERT_TRUE(box.ok());
        box.attachAs(1);
        HWCard& card = Card(1);
        card.Type = hwCardSerial;
        card.Reference = 1;
        GetNumberHardwareLines(card, true);
        for (int m = 1; m <= 8; ++m)
            card.Line(m).LineType = hwLineOutput;
        setLine(1, 1, hwLineInput, hwaLogOther, 1);
        setLine(1, 2, hwLineInput, hwaKillAllAudio, 0);
        setLine(1, 5, hwLineOutput, hwaMiscOutput, hwmAudioRunning);
        setLine(1, 6, hwLineOutput, hwaMiscOutput, hwmAudioRunEnded);
        manager.LoadSettings(true);
        ASSERT_TRUE(box.waitFor("!C3"));
    }
    static void setLine(int card, int line, std::int32_t type, std::int32_t action,
                        std::int32_t data1, const QString& text = QString()) {
        HWLine& l = Card(card).Line(line);
        l.LineType = type;
        l.Action = action;
        l.ActionData[1] = data1;
        l.StringData[1] = text;
    }
    // One poll, then the output byte it sent, or "" when it sent none.
    QString pollOutputs() {
        const int before = box.messages.size();
        manager.UpdateHardware(3);
        if (!box.waitFor("!R") ||
            !QTest::qWaitFor(
                [&] { return box.messages.size() > before && box.messages.last() == "!R"; }, 5000))
            return "<no answer>";
        const QStringList sent = box.messages.mid(before);
        return sent.size() > 1 ? sent.first() : QString();
    }
    bool playing(int n) { return logPlayerOf(n).Status() == kStatusPlaying; }

    cHardwareLines lines;
    cHardwareManager manager;
    cHardwareInputActions actions;
    TargetJournal targets;
    FakeSerialBox box;
};

TEST_F(HardwareInputActionsTest, AnInputEdgeOnTheBoxPlaysTheBreakAndTheOutputsFollowTheRun) {
    serialBoxCard();
    // Before anything plays, every output line is off.
    EXPECT_EQ(pollOutputs(), QStringLiteral("!W0"));
    box.send("!I1\r");
    ASSERT_TRUE(WaitUntil([&] { return splits.LogRunning(); }));
    EXPECT_TRUE(playing(1));
    EXPECT_TRUE(playing(2));
    EXPECT_FALSE(journal.entries.contains("down LOG GO")) << "not told to the network by default";
    EXPECT_EQ(pollOutputs(), QStringLiteral("!W16")) << "audio running";
    box.send("!I0\r"); // the button let go: nothing more happens
    ASSERT_TRUE(QTest::qWaitFor([] { return !Card(1).Line(1).State; }, 5000));
    ASSERT_TRUE(playToTheEnd());
    EXPECT_EQ(pollOutputs(), QStringLiteral("!W32")) << "run ended, pulsed";
    // On the test clock the pulse holds through 999 ms and is written off at exactly 1000 ms.
    Clock::advance(999);
    EXPECT_EQ(pollOutputs(), QString());
    Clock::advance(1);
    EXPECT_EQ(pollOutputs(), QStringLiteral("!W0"));
}

// The main window hands a Play Group line to the split collection: the group plays on every
// split and the break stays where it is.
TEST_F(HardwareInputActionsTest, APlayGroupLineOnTheBoxPlaysItsGroupOnEverySplit) {
    // The journal's CartGroupPlay is replaced with the splits' own, so that the group actually
    // plays.
    cHardwareInputActions::Targets t = actions.GetTargets();
    t.CartGroupPlay = [this](std::int16_t group, bool notify, std::int32_t reference) {
        return splits.CartGroupPlay(group, notify, reference);
    };
    actions.SetTargets(t);
    ASSERT_TRUE(splits.Settings().ReadSettings(kProfile));
    for (int n = 1; n <= 2; ++n)
        splits.Split(n)->GetCartGroupSplit(7)->SetHDReferences({"1002"});
    serialBoxCard();
    setLine(1, 3, hwLineInput, hwaPlayGroup, 7);
    manager.LoadSettings(true);
    ASSERT_TRUE(box.waitFor("!C7"));

    box.send("!I4\r");
    ASSERT_TRUE(WaitUntil([&] { return splits.CGActive(1) == 7; }));
    EXPECT_EQ(splits.CGStatus(1), kStatusPlaying);
    for (int n = 1; n <= 2; ++n)
        EXPECT_EQ(splits.Split(n)->CGActive(1), 7) << n;
    EXPECT_FALSE(splits.LogRunning());
}

TEST_F(HardwareInputActionsTest, KillAllAudioStopsTheBreakWithoutTellingTheNetwork) {
    // With this set, a break played from hardware is sent down to the network as "LOG GO", unlike
    // the default in the previous test.
    splits.Settings().NetworkControl().SetSendPlayFromHardware(true);
    serialBoxCard();
    box.send("!I1\r");
    ASSERT_TRUE(WaitUntil([&] { return splits.LogRunning(); }));
    EXPECT_TRUE(journal.entries.contains("down LOG GO")) << "told, as set";
    box.send("!I3\r");
    ASSERT_TRUE(WaitUntil([&] { return !splits.LogRunning(); }));
    EXPECT_FALSE(playing(1));
    EXPECT_FALSE(playing(2));
    EXPECT_FALSE(journal.entries.contains("down KILL"));
    // Killing the run raises the run-ended pulse just as a finished run does.
    EXPECT_EQ(pollOutputs(), QStringLiteral("!W32"));
}

TEST_F(HardwareInputActionsTest, ABCDChangeSelectsItsPresetOnceTheLinesHaveSettled) {
    auto driver = std::make_unique<cSimulatedDioDriver>();
    cSimulatedDioDriver::Board board;
    board.Info.DigitalInputChannels = 8;
    board.Info.DigitalOutputChannels = 8;
    cSimulatedDioDriver::Board& card = driver->AddBoard(0, board);
    HardwareDrivers::SetDio(std::move(driver));
    Card(1).Type = hwCardAdvantech;
    GetNumberHardwareLines(Card(1), true);
    // Three BCD lines form a 3-bit preset number, 1 to 7, and 0 selects nothing.
    for (int m = 1; m <= 3; ++m)
        setLine(1, m, hwLineInput, hwaSelectMasterBCD, 0);
    cNetworkControl& network = splits.Settings().NetworkControl();
    for (int n = 1; n <= 7; ++n) {
        network.SetMasterHWBCDMode(static_cast<std::int16_t>(n), nmTavrinNetwork);
        network.SetMasterHWBCDAddress(static_cast<std::int16_t>(n), QStringLiteral("m%1").arg(n));
    }
    QSignalSpy changed(&network, &cNetworkControl::ConfigurationChanged);
    actions.WatchPolls(&manager);
    manager.LoadSettings(true);

    // 0 -> 3 with its two bits arriving one poll apart; 1 is never selected.
    card.Inputs[0] = 0b001;
    manager.UpdateHardware(3);
    card.Inputs[0] = 0b011;
    manager.UpdateHardware(3);
    EXPECT_EQ(changed.count(), 0);
    // The second poll reading 3 is the one that applies preset 3.
    manager.UpdateHardware(3);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(network.MasterAddress(), QStringLiteral("m3"));
    // An unchanged value is not applied again.
    manager.UpdateHardware(3);
    EXPECT_EQ(changed.count(), 1);
    // Released to 0: nothing is selected.
    card.Inputs[0] = 0;
    for (int i = 0; i < 3; ++i)
        manager.UpdateHardware(3);
    EXPECT_EQ(changed.count(), 1);
    // 0b110 is 6, applied once it has settled over the three polls.
    card.Inputs[0] = 0b110;
    for (int i = 0; i < 3; ++i)
        manager.UpdateHardware(3);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(network.MasterAddress(), QStringLiteral("m6"));
}

TEST_F(HardwareInputActionsTest, ABCDChangeOnTheBoxSelectsItsPresetOnce) {
    ASSERT_TRUE(box.ok());
    box.attachAs(1);
    HWCard& card = Card(1);
    card.Type = hwCardSerial;
    card.Reference = 1;
    GetNumberHardwareLines(card, true);
    for (int m = 1; m <= 8; ++m)
        setLine(1, m, m <= 2 ? hwLineInput : hwLineOutput, m <= 2 ? hwaSelectMasterBCD : 0, 0);
    cNetworkControl& network = splits.Settings().NetworkControl();
    for (int n = 1; n <= 3; ++n) {
        network.SetMasterHWBCDMode(static_cast<std::int16_t>(n), nmTavrinNetwork);
        network.SetMasterHWBCDAddress(static_cast<std::int16_t>(n), QStringLiteral("m%1").arg(n));
    }
    QSignalSpy changed(&network, &cNetworkControl::ConfigurationChanged);
    actions.WatchPolls(&manager);
    manager.LoadSettings(true);
    ASSERT_TRUE(box.waitFor("!C3"));
    // The box answers the first bit, a poll passes, then the second bit.
    box.send("!I2\r");
    ASSERT_TRUE(QTest::qWaitFor([] { return Card(1).Line(2).State; }, 5000));
    manager.UpdateHardware(3);
    box.send("!I3\r");
    ASSERT_TRUE(QTest::qWaitFor([] { return Card(1).Line(1).State; }, 5000));
    manager.UpdateHardware(3);
    EXPECT_EQ(changed.count(), 0) << "preset 2 on the way is never applied";
    manager.UpdateHardware(3);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(network.MasterAddress(), QStringLiteral("m3"));
}

TEST_F(HardwareInputActionsTest, EachUsageActsOnItsEdges) {
    Card(2).Type = hwCardSerial;
    GetNumberHardwareLines(Card(2), true);
    struct Case {
        const char* name;
        std::int32_t action;
        std::int32_t data1, data2;
        const char* text;
        QStringList onActivate, onRelease;
    };
    // Each case lists the target calls on activation and on release. Set-time acts on activation
    // unless its second data value is set, as in "set on clear"; a Log-Other line with 2 in its
    // first data value calls no target and does not start the log.
    const Case cases[] = {
        {"command", hwaCommand, 0, 0, "NEWS", {"command NEWS HW:Card=2,Line=7 1"}, {}},
        {"command without a name", hwaCommand, 0, 0, "", {}, {}},
        {"set on activate", hwaSetTime, -30, 0, "", {"clock -30"}, {}},
        {"set on clear", hwaSetTime, 12, 7, "", {}, {"clock 12"}},
        {"rec logs",
         hwaMiscInput,
         hwmGenerateRecLogs,
         0,
         "",
         {"logging caption"},
         {"logging caption"}},
        {"tag all",
         hwaMiscInput,
         hwmTagAllPlayingAudio,
         0,
         "",
         {"macro [Hardware] PLAYER TAGPLAYINGAUDIO ALL 1"},
         {}},
        {"play group", hwaPlayGroup, 12, 0, "", {"group 12 0 0"}, {}},
        {"adverts, other command", hwaLogOther, 2, 0, "", {}, {}},
        {"player control", hwaPlayerControl, 1, 0, "", {}, {}},
        {"tavrin master", hwaTavrinMaster, 0, 0, "", {"restart links"}, {}},
    };
    for (const Case& c : cases) {
        setLine(2, 7, hwLineInput, c.action, c.data1, QString::fromLatin1(c.text));
        Card(2).Line(7).ActionData[2] = c.data2;
        targets.calls.clear();
        ASSERT_TRUE(SetHardware(107, hwOn));
        EXPECT_EQ(targets.calls, c.onActivate) << c.name;
        targets.calls.clear();
        ASSERT_TRUE(SetHardware(107, hwOff));
        EXPECT_EQ(targets.calls, c.onRelease) << c.name;
    }
    EXPECT_FALSE(splits.LogRunning());
}

TEST_F(HardwareInputActionsTest, SettingsHeldWhileALineIsActive) {
    Card(2).Type = hwCardSerial;
    GetNumberHardwareLines(Card(2), true);
    cNetworkControl& network = splits.Settings().NetworkControl();
    setLine(2, 1, hwLineInput, hwaMiscInput, hwmGenerateRecLogs);
    setLine(2, 2, hwLineInput, hwaMiscInput, hwmIgnoreRS232Commands);
    // Each held setting is forced on while its line is active and back to its previous value on
    // release, here generating log files from false.
    splits.Settings().SetGenerateLogFiles(false);
    ASSERT_TRUE(SetHardware(101, hwOn));
    ASSERT_TRUE(SetHardware(102, hwOn));
    EXPECT_TRUE(splits.Settings().GenerateLogFiles());
    EXPECT_TRUE(network.SerialIgnoreCommands());
    ASSERT_TRUE(SetHardware(101, hwOff));
    ASSERT_TRUE(SetHardware(102, hwOff));
    EXPECT_FALSE(splits.Settings().GenerateLogFiles());
    EXPECT_FALSE(network.SerialIgnoreCommands());
}

TEST_F(HardwareInputActionsTest, SelectingAMasterByNameFallsBackToANetworkComputer) {
    Card(2).Type = hwCardSerial;
    GetNumberHardwareLines(Card(2), true);
    cNetworkControl& network = splits.Settings().NetworkControl();
    network.SetMasterHWBCDMode(4, nmTavrinNetwork);
    network.SetMasterHWBCDAddress(4, QStringLiteral("Studio"));
    const struct {
        const char* name;
        std::int32_t mode;
        const char* address;
    } cases[] = {{"studio", nmTavrinNetwork, "Studio"},
                 {"127.0.0.9", nmTavrinNetwork, "127.0.0.9"},
                 {"", nmNone, ""}};
    for (const auto& c : cases) {
        // The mode is reset each round, so each check sees only that line's change.
        network.SetMasterMode(nmTavrin);
        setLine(2, 3, hwLineInput, hwaSelectMaster, 0, QString::fromLatin1(c.name));
        targets.calls.clear();
        ASSERT_TRUE(SetHardware(103, hwOn));
        EXPECT_EQ(network.MasterMode(), c.mode) << c.name;
        EXPECT_EQ(network.MasterAddress(), QString::fromLatin1(c.address)) << c.name;
        EXPECT_EQ(targets.calls, QStringList{"restart links"});
        ASSERT_TRUE(SetHardware(103, hwOff));
    }
}

TEST_F(HardwareInputActionsTest, OutputLinesAndLinesOutsideTheTableNeverAct) {
    Card(2).Type = hwCardSerial;
    GetNumberHardwareLines(Card(2), true);
    // The output line keeps the play-the-break usage, yet its edge plays nothing.
    setLine(2, 4, hwLineOutput, hwaLogOther, 1); // was an input; kept its usage
    ASSERT_TRUE(SetHardware(104, hwOn));
    EXPECT_FALSE(splits.LogRunning());
    // Direct calls whose arguments match no line in the table do nothing either.
    actions.ProcessHardware(0, 1);
    actions.ProcessHardware(4, 1);
    actions.ProcessHardware(2, 101);
    EXPECT_FALSE(splits.LogRunning());
}

TEST_F(HardwareInputActionsTest, SetTimeWithoutAClockSetterOnlyLogs) {
    Card(2).Type = hwCardSerial;
    GetNumberHardwareLines(Card(2), true);
    cHardwareInputActions::Targets t = actions.GetTargets();
    // With no clock setter, the set-time edge must still succeed and leave the clock where it was.
    t.SetClock = nullptr;
    actions.SetTargets(t);
    setLine(2, 5, hwLineInput, hwaSetTime, 60);
    const QDateTime before = Clock::now();
    ASSERT_TRUE(SetHardware(105, hwOn));
    EXPECT_EQ(Clock::now(), before);
}
