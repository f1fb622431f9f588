#include "NetworkFixture.h"

namespace {

// A node with a master and two slaves, all raw peers; a line goes in from one of them and the
// test sees where it comes out.
class Relay : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(up.listen());
        node.followMaster(up.listeningPort(), true);
        ASSERT_TRUE(up.acceptNode());
        ASSERT_TRUE(waitFor([&] { return node.master.HasMaster(); }));
        for (RawPeer* peer : {&a, &b}) {
            ASSERT_TRUE(peer->connectTo(node.port()));
            peer->greet("TavrinNet3", peer == &a ? "{A}" : "{B}");
            ASSERT_TRUE(settle(*peer));
        }
        ASSERT_TRUE(settle(up));
    }

    RawPeer& peer(char name) { return name == 'M' ? up : name == 'A' ? a : b; }

    // Sends the line from the source, then a marker that is always relayed; the receivers are
    // those that got the line before the marker.
    QString receiversOf(const QString& line, char source) {
        for (RawPeer* p : {&up, &a, &b})
            p->lines().clear();
        peer(source).send(line);
        peer(source).send("ZZMARK");
        QString receivers;
        for (char name : {'M', 'A', 'B'}) {
            if (name == source)
                continue;
            EXPECT_TRUE(peer(name).waitForLine("ZZMARK")) << name;
            if (peer(name).lines().contains(line))
                receivers += name;
        }
        // Nothing ever goes back to the source.
        EXPECT_TRUE(settle(peer(source)));
        EXPECT_FALSE(peer(source).lines().contains(line));
        return receivers;
    }

    Node node{"{MID}"};
    RawPeer up;
    RawPeer a;
    RawPeer b;
};

struct RelayCase {
    const char* name;
    QString line;
    char source;
    QString receivers;
};

void PrintTo(const RelayCase& c, std::ostream* out) {
    *out << c.name;
}

class RelayMatrix : public Relay, public testing::WithParamInterface<RelayCase> {};

TEST_P(RelayMatrix, PassesLinesOnToTheOthersOnly) {
    EXPECT_EQ(receiversOf(GetParam().line, GetParam().source), GetParam().receivers);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RelayMatrix,
    testing::Values(
        RelayCase{"LogGoFromMaster", "LOG GO", 'M', "AB"},
        RelayCase{"LogGoFromSlave", "LOG GO 2026-12-12T10:00:00", 'A', "MB"},
        RelayCase{"LogCueFromMaster", "log cue 2026-12-12T10:00:00", 'M', "AB"},
        RelayCase{"LogPlayedNotRelayed", "LOG PLAYED 2026-12-12T10:00:00", 'A', ""},
        RelayCase{"LogPlayCompleteNotRelayed", "LOG PLAYCOMPLETE 2026-12-12T10:00:00", 'A', ""},
        // A slave's break change goes up to this computer's master, not across to the other slave.
        RelayCase{"LogEditedGoesUpOnly", "LOG EDITED", 'B', "M"},
        RelayCase{"CartGroupPlay", "CG PLAY 12", 'M', "AB"},
        RelayCase{"CartGroupLongForm", "CARTGROUP CUE 3", 'M', "AB"},
        RelayCase{"CartGroupDumpedNotRelayed", "CG DUMPED ALL", 'A', ""},
        RelayCase{"CartGroupRangeEdited", "CGR EDITED", 'A', "MB"},
        RelayCase{"CartPlay", "CART PLAY 5", 'M', "AB"},
        RelayCase{"Display", "DIS CG RG,40", 'A', "MB"},
        RelayCase{"OlderSet", "AD_PLAY", 'M', "AB"}, RelayCase{"UnknownWord", "XYZ 1,2", 'M', "AB"},
        RelayCase{"Query", "GET TIME", 'M', ""}, RelayCase{"Request", "REQUEST TIME", 'A', ""},
        RelayCase{"Report", "SET TIME 2026-12-12T10:00:00", 'A', ""},
        RelayCase{"Configuration", "CFG SYS NM,7", 'M', ""},
        RelayCase{"SystemWord", "SYS X", 'M', ""}, RelayCase{"Ping", "?", 'A', ""},
        RelayCase{"CurrentItemsGoDown", "SET LOG CURRENTITEMS,A,B", 'M', "AB"}),
    [](const testing::TestParamInfo<RelayCase>& info) { return info.param.name; });

TEST_F(Relay, CurrentItemsFromASlaveAreRefused) {
    EXPECT_EQ(receiversOf("SET LOG CURRENTITEMS,A,B", 'A'), "");
    EXPECT_TRUE(a.lines().contains("+FAIL SET LOG CURRENTITEMS,A,B"));
}

TEST_F(Relay, ConfigurationFromASlaveIsRefused) {
    EXPECT_EQ(receiversOf("CFG SYS NM,0", 'B'), "");
    EXPECT_TRUE(b.lines().contains("+FAIL CFG SYS NM,0"));
    EXPECT_TRUE(node.master.CommLogText().contains("configuration from a slave"));
}

TEST_F(Relay, AnUnknownLineIsNotAFailure) {
    receiversOf("XYZ 1,2", 'M');
    EXPECT_TRUE(up.linesStartingWith("+FAIL").isEmpty());
}

} // namespace
