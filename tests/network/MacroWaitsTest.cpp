// Waits that no caller can take from another: however many remote clients wait, the operator's
// own runs wait too, and every wait ends at its own deadline; a remote connection holds one line
// at a time, and a line past that is refused before anything of it runs.
#include "MacroFixture.h"

#include "PlayerCodes.h"
#include "cNetworkControl.h"
#include "cSettings.h"

#include <optional>
#include <vector>

namespace {

class MacroWaits : public MacroFixture {
protected:
    void SetUp() override {
        MacroFixture::SetUp();
        splits.Settings().NetworkControl().SetAllowRemoteMacros(true);
        ASSERT_TRUE(carts.AddCart("1001", 2.0, "Two seconds"));
        ASSERT_TRUE(carts.AddCart("1002", 3.0, "Three seconds"));
    }
    IPlayer& player(int n) { return *engine->Player(n); }
    // A remote line of that connection of owner; its answer lands in answer once it comes.
    void remoteLine(QObject& owner, quint64 connection, const QString& line,
                    std::optional<bool>& answer) {
        processor.RunRemote("[Remote]", line, &owner, connection,
                            [&answer](bool succeeded) { answer = succeeded; });
    }
    bool playerInExtroOrEmpty(int n) {
        return player(n).Status() == PlayerCodes::kStatusEmpty ||
               player(n).PlayPhase() >= PlayerCodes::kPhaseExtro;
    }

    // A split window's server, whose connections send the remote lines.
    QObject server;
};

} // namespace

// Twelve remote clients wait (deadlines every half second up to 6 s) while a hardware line's
// stored command plays player 1 with SYNC and then switches line 12, and another's waits a
// second and then switches line 13: none is refused, each remote answer comes exactly when its
// deadline has passed, line 13 at 1 s, line 12 only once player 1 has reached its extro.
TEST_F(MacroWaits, ManyWaitsAtOnceEachEndAtTheirOwnDeadlineAndNoneIsRefused) {
    playout.addMacro("SYNCED", "PLAYER PLAY 1,1002,SYNC\nHARDWARE SET 12");
    playout.addMacro("SECOND", "WAIT 1\nHARDWARE SET 13");
    constexpr int kRemotes = 12;
    const auto deadlineMs = [](int remote) { return 500 * (remote + 1); };
    std::vector<std::optional<bool>> answers(kRemotes);
    for (int remote = 0; remote < kRemotes; ++remote)
        remoteLine(server, quint64(remote + 1),
                   QStringLiteral("WAIT %1").arg(deadlineMs(remote) / 1000.0), answers[remote]);
    Ending synced;
    Ending second;
    EXPECT_EQ(processor.PerformCommand("SYNCED", "HW:Card=1,Line=1", true, nullptr, synced.done()),
              cCommandProcessor::kWaiting);
    EXPECT_EQ(processor.PerformCommand("SECOND", "HW:Card=1,Line=2", true, nullptr, second.done()),
              cCommandProcessor::kWaiting);
    EXPECT_EQ(processor.WaitingRuns(), kRemotes + 2);
    EXPECT_EQ(player(1).Status(), PlayerCodes::kStatusPlaying);

    for (int elapsedMs = 250; elapsedMs <= deadlineMs(kRemotes - 1); elapsedMs += 250) {
        RunClock(250, 10);
        for (int remote = 0; remote < kRemotes; ++remote) {
            const bool due = elapsedMs >= deadlineMs(remote);
            ASSERT_EQ(answers[remote].has_value(), due)
                << "remote " << remote << " at " << elapsedMs << " ms";
            if (due) {
                EXPECT_TRUE(*answers[remote]) << "remote " << remote;
            }
        }
        EXPECT_EQ(outputs.calls.contains("13=1"), elapsedMs >= 1000) << elapsedMs << " ms";
        if (outputs.calls.contains("12=1")) {
            EXPECT_TRUE(playerInExtroOrEmpty(1)) << "line 12 switched while player 1 still played";
        }
    }
    ASSERT_TRUE(WaitUntil([&] {
        RunClock(100, 10);
        return synced.calls > 0;
    }));
    EXPECT_EQ(synced.result, cCommandProcessor::kSuccess);
    EXPECT_EQ(second.result, cCommandProcessor::kSuccess);
    EXPECT_EQ(outputs.calls, (QStringList{"13=1", "12=1"}));
    EXPECT_EQ(processor.WaitingRuns(), 0);
    EXPECT_FALSE(logged("Failed - too many waits at once"));
}

// A remote line that comes while the same connection's last line waits is refused at once and
// plays nothing; another connection of the same server, and a connection of another server with
// the same number, are not held back; once the waiting line has ended the connection's next line
// runs.
TEST_F(MacroWaits, ARemoteLinePastItsConnectionsBoundIsRefusedBeforeItStartsAnything) {
    std::optional<bool> waited;
    remoteLine(server, 1, "WAIT 5", waited);
    markLog();
    std::optional<bool> refused;
    remoteLine(server, 1, "PLAYER PLAY 2,1001", refused);
    ASSERT_TRUE(refused.has_value()) << "a refusal is answered at once";
    EXPECT_FALSE(*refused);
    EXPECT_EQ(player(2).Status(), PlayerCodes::kStatusEmpty);
    EXPECT_TRUE(
        logged("Failed - the connection's last line is still under way: PLAYER PLAY 2,1001"));
    EXPECT_FALSE(logged("Command: Player - PLAY"));
    EXPECT_EQ(processor.WaitingRuns(), 1);

    std::optional<bool> otherConnection;
    remoteLine(server, 2, "PLAYER PLAY 2,1001", otherConnection);
    EXPECT_EQ(otherConnection, std::optional<bool>(true));
    EXPECT_EQ(player(2).Status(), PlayerCodes::kStatusPlaying);
    QObject otherServer;
    std::optional<bool> otherServersConnection;
    remoteLine(otherServer, 1, "PLAYER PLAY 3,1001", otherServersConnection);
    EXPECT_EQ(otherServersConnection, std::optional<bool>(true));

    Clock::advance(5000);
    EXPECT_EQ(waited, std::optional<bool>(true));
    std::optional<bool> next;
    remoteLine(server, 1, "REM the next line", next);
    EXPECT_EQ(next, std::optional<bool>(true));
}
