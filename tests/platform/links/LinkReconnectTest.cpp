#include "LinkReconnect.h"
#include "Clock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// What happens to a link, in order: 'u' it comes up, 's' it stays up 30 s, 'd' it is dropped as
// stalled, 'l' it is lost (the wait is noted), 'r' a new configuration.
struct Story {
    const char* name;
    const char* events;
    std::vector<int> waits;
};

void PrintTo(const Story& story, std::ostream* out) {
    *out << story.name;
}

class LinkReconnectWaits : public testing::TestWithParam<Story> {};

TEST_P(LinkReconnectWaits, FollowTheLinksStory) {
    Clock::setManual(QDateTime::currentDateTime());
    LinkReconnect reconnect;
    std::vector<int> waits;
    for (const char* event = GetParam().events; *event; ++event) {
        switch (*event) {
        case 'u':
            reconnect.Up();
            break;
        case 's':
            Clock::advance(LinkReconnect::kLastMs);
            break;
        case 'd':
            reconnect.Dropped();
            break;
        case 'l':
            reconnect.Lost();
            waits.push_back(reconnect.DelayMs());
            break;
        case 'r':
            reconnect.Reset();
            EXPECT_EQ(reconnect.DelayMs(), 0);
            break;
        }
    }
    EXPECT_EQ(waits, GetParam().waits);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LinkReconnectWaits,
    testing::Values(
        Story{"KeepsDropping", "ululululululul", {1000, 2000, 4000, 8000, 16000, 30000, 30000}},
        Story{"StayedUpLongEnough", "ululusl", {1000, 2000, 1000}},
        Story{"DroppedAsStalledTwiceWithin30s", "udludl", {1000, 1000}},
        Story{"DroppedAsStalledAfterGrowingWaits", "ululudlul", {1000, 2000, 1000, 2000}},
        Story{"NewConfiguration", "ululrul", {1000, 2000, 1000}}),
    [](const testing::TestParamInfo<Story>& info) { return std::string(info.param.name); });

} // namespace
