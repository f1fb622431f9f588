// Every link of the running network program under a flood: one peer sends as fast as it can
// and reads nothing while another client asks every 100 ms. The other client's answers all
// come, and soon; the program's memory stays within bounds; and nothing taken in is lost.
#include "LinkFloodCases.h"
#include "LinkFloodChecks.h"

#include <gtest/gtest.h>

namespace {

using LinkFloodCases::Case;
using LinkFloodCases::FloodSetup;

constexpr int kStartMs = NetworkProgramUnderTest::kStartMs;

// Many requests in one write, as an automation system that asks faster than it is answered
// sends them, and requests after an element too long: every one is answered.
TEST(RunningProgramsMonitorPort, AnswersEveryRequestOfOneLongWriteAndAfterAnOverLongElement) {
    FloodSetup setup;
    const quint16 port = LinkFloodCases::FreshPort();
    ASSERT_TRUE(LinkFloodCases::StartWithMonitorPort(setup, port));
    RawLink& rcs = setup.asker;
    ASSERT_TRUE(rcs.connectTo(setup.program.address(), port, kStartMs));
    ASSERT_TRUE(rcs.waitFor(LinkFloodChecks::kStatus, kStartMs)); // told on connecting
    LinkFloodChecks::ExpectEveryRequestOfOneWriteAnswered(rcs);
    LinkFloodChecks::ExpectRequestsAfterAnOverLongElementAnswered(rcs);
}

class LinkUnderFlood : public testing::TestWithParam<Case> {};

TEST_P(LinkUnderFlood, OtherClientsAreAnsweredMemoryStaysBoundedAndNothingTakenInIsLost) {
    FloodSetup setup;
    ASSERT_TRUE(GetParam().prepare(setup)) << "the links did not come up";
    if (setup.plan.floodBytes == 0)
        setup.plan.floodBytes = LinkFloodChecks::kFloodBytes;
    setup.plan.floodMs = LinkFloodChecks::kFloodMs;
    const LinkFlood::Outcome outcome =
        LinkFlood::Run(setup.flooder, setup.asker, setup.plan, setup.program.process().processId());

    LinkFloodChecks::ExpectAnsweredInTimeWithinMemory(outcome);
    EXPECT_EQ(outcome.echoes, outcome.unitsSent);
    EXPECT_FALSE(setup.program.communicationLog().contains("Dropped:"));
    EXPECT_TRUE(setup.program.running());
}

INSTANTIATE_TEST_SUITE_P(Table, LinkUnderFlood, testing::ValuesIn(LinkFloodCases::All()),
                         [](const testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
