/*
 * Tests loop detection in the network tree, where a slave reports through SET SLAVES GUIDS a list
 * that holds the node's own GUID. The fixture first makes the node follow a raw peer acting as its
 * master and then connects and greets a raw slave, so every test starts with both links up. The
 * tests check that GUIDs match whole but in any case, that a flagged loop refuses commands while
 * GET queries are still answered, that peers not taken for network computers cannot raise it, and
 * that every member of a real ring of three stops.
 */
#include "NetworkFixture.h"
#include "TestEnvironment.h"

namespace {

class LoopDetection : public testing::Test {
protected:
    // The master link must be up before the slave connects, so that the slave's later summaries
    // have a master to be relayed to.
    void SetUp() override {
        ASSERT_TRUE(up.listen());
        node.followMaster(up.listeningPort(), true);
        ASSERT_TRUE(up.acceptNode());
        ASSERT_TRUE(waitFor([&] { return node.master.HasMaster(); }));
        ASSERT_TRUE(slave.connectTo(node.port()));
        slave.greet("TavrinNet3", "{S}");
        ASSERT_TRUE(settle(slave));
    }

    // The own GUID is {ABC-123}; the tests send lists holding near misses of it.
    Node node{"{ABC-123}"};
    RawPeer up;
    RawPeer slave;
};

// {ABC-1234} and X{ABC-123} both contain the own GUID but neither equals it, so no loop is flagged
// and the list goes up with the slave's GUID {S} in front; {abc-123} differs only in case and
// raises the loop.
TEST_F(LoopDetection, ComparesWholeGUIDsInAnyCase) {
    // Cleared so that the wait below can only be met by the summary sent after this point.
    up.lines().clear();
    slave.send("SET SLAVES GUIDS,{ABC-1234} X{ABC-123}");
    ASSERT_TRUE(settle(slave));
    EXPECT_FALSE(node.master.LoopDetected());
    ASSERT_TRUE(up.waitForLine("SET SLAVES GUIDS,{S} {ABC-1234} X{ABC-123}"));

    slave.send("SET SLAVES GUIDS,{X} {abc-123}");
    ASSERT_TRUE(waitFor([&] { return node.master.LoopDetected(); }));
    // The warning names the slave by its address.
    EXPECT_TRUE(node.master.LoopWarningText().contains("Network Slave '127.0.0.1'"));
    EXPECT_TRUE(node.master.isVisible());
    // The warning never waits for the operator.
    EXPECT_TRUE(TestEnvironment::shownMessages().isEmpty());
}

TEST_F(LoopDetection, OnlyQueriesAndConfigurationRunWhileALoopIsDetected) {
    slave.send("SET SLAVES GUIDS,{ABC-123}");
    ASSERT_TRUE(waitFor([&] { return node.master.LoopDetected(); }));
    // The last summary went up before the gate closed.
    ASSERT_TRUE(up.waitForLine("SET SLAVES GUIDS,{S} {ABC-123}"));
    // Both cleared so that the checks below see only the replies to the commands that follow.
    up.lines().clear();
    slave.lines().clear();

    up.send("LOG GO");
    up.send("REQUEST TIME");
    up.send("?");
    up.send("GET LOG STATUS");
    // While the loop stands, even "?" is refused with +FAIL, but GET LOG STATUS is still answered
    // with a SET LOG STATUS line.
    ASSERT_TRUE(up.waitForLine("+FAIL ?"));
    ASSERT_TRUE(waitFor([&] { return !up.linesStartingWith("SET LOG STATUS,").isEmpty(); }));
    EXPECT_TRUE(up.lines().contains("+FAIL LOG GO"));
    EXPECT_TRUE(up.lines().contains("+FAIL REQUEST TIME"));
    // Messages the node itself would send up are held back as well.
    EXPECT_FALSE(node.master.SendMessageToMaster("LOG PLAYED x"));

    // A command from the slave is refused back to it and never relayed up.
    slave.send("LOG GO");
    ASSERT_TRUE(slave.waitForLine("+FAIL LOG GO"));
    EXPECT_FALSE(up.lines().contains("LOG GO"));

    // Re-opening the links (what a changed configuration does) ends the loop state.
    node.master.InitialiseNetworkSockets(true);
    EXPECT_FALSE(node.master.LoopDetected());
    EXPECT_TRUE(node.master.SendMessageToMaster("LOG PLAYED x"));
}

// This peer greets with another program name, so its GUID list is ignored even though it holds the
// node's own GUID.
TEST_F(LoopDetection, IsIgnoredFromAPeerThatIsNoNetworkComputer) {
    RawPeer other;
    ASSERT_TRUE(other.connectTo(node.port()));
    other.greet("SomeTool", "{T}");
    other.send("SET SLAVES GUIDS,{ABC-123}");
    ASSERT_TRUE(settle(other));
    EXPECT_FALSE(node.master.LoopDetected());
}

// Three real network computers in a ring: each is the master of the next.
TEST(NetworkRing, EveryMemberOfARingOfThreeStops) {
    Node a("{RING-A}");
    Node b("{RING-B}");
    Node c("{RING-C}");
    // Every node listens for slaves before any of them follows another, so that each followMaster
    // finds a port to connect to.
    a.acceptSlaves();
    b.acceptSlaves();
    c.acceptSlaves();
    b.followMaster(a.port(), true);
    c.followMaster(b.port(), true);
    a.followMaster(c.port(), true);
    // Up to 20 seconds for the ring to close; a failure prints the three flags in order a, b, c.
    ASSERT_TRUE(waitFor(
        [&] {
            return a.master.LoopDetected() && b.master.LoopDetected() && c.master.LoopDetected();
        },
        20000))
        << a.master.LoopDetected() << b.master.LoopDetected() << c.master.LoopDetected();

    // Relays stop: every member refuses a command before passing it on.
    for (Node* node : {&a, &b, &c})
        EXPECT_FALSE(node->master.ProcessMessage("[F:002]", "LOG GO", true, 2, false));
}

} // namespace
