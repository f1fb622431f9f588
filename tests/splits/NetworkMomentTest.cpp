/*
 * Tests cNetworkMoment, taken from the splits as a question opens, which later says whether the
 * answer may still act. Each test takes the moment, then plays a break, cues another or moves the
 * splits to the next day. It then checks the refusal texts, which name what changed and its day;
 * an empty refusal lets the answer go ahead. SplitOffItsDay names a split that left the day, or
 * gives null while none has.
 */
#include "PlayoutFixture.h"

#include "cNetworkMoment.h"

namespace {

// Two splits: breaks at 09:30, 10:00 and 10:30 of the fixture's day, one at 08:00 the next day.
class NetworkMoment : public PlayoutFixture {
protected:
    void SetUp() override {
        PlayoutFixture::SetUp();
        ASSERT_TRUE(carts.AddCart("1001", 1.0, "Bread"));
        loadSplits(2);
        for (int n = 1; n <= 2; ++n) {
            writeDay(n, breakLines(n, "09:30:00", {{"1001", 1}}) + QStringList{""} +
                            breakLines(n, "10:00:00", {{"1001", 1}}) + QStringList{""} +
                            breakLines(n, "10:30:00", {{"1001", 1}}));
            // The next day's log is written so that BreakCueFirstOfDay has a day to move the
            // splits to.
            writeDay(n, breakLines(n, "08:00:00", {{"1001", 1}}), nextDay());
        }
        // The 09:30 break is current as each test starts, so playTheBreak plays that one.
        openDayAt("09:30:00");
    }
    void playTheBreak() {
        ASSERT_TRUE(splits.BreakPlay(false, 0));
        // playToTheEnd runs the manual clock past the longest play left and waits until the log
        // stops running, so the break has fully played.
        ASSERT_TRUE(playToTheEnd());
    }
    static const QString kAsked;
};
const QString NetworkMoment::kAsked = QStringLiteral("the question");

TEST_F(NetworkMoment, AnAnswerWithNothingChangedMayGoAhead) {
    const cNetworkMoment asked(splits);
    EXPECT_EQ(asked.Day(), logDay());
    EXPECT_EQ(asked.CueRefusal(kAsked), QString());
    EXPECT_EQ(asked.BreakRefusal(at("09:30:00"), kAsked), QString());
    EXPECT_EQ(asked.SplitOffItsDay(), nullptr);
}

TEST_F(NetworkMoment, ABreakThatPlayedMeanwhileRefusesACueAndAnyActOnThatBreak) {
    const cNetworkMoment asked(splits);
    // The moment is taken before the play, so the play falls inside the open question.
    playTheBreak();
    EXPECT_EQ(asked.BreaksStartedSince().size(), 1);
    EXPECT_TRUE(asked.PlayedSince(at("09:30:00")));
    EXPECT_FALSE(asked.PlayedSince(at("10:00:00")));
    EXPECT_EQ(asked.CueRefusal(kAsked),
              "The break of 09:30:00 on Monday, 15 November 2010 went "
              "on air while the question was open.\nNothing was changed.");
    EXPECT_EQ(asked.BreakRefusal(at("09:30:00"), kAsked),
              "The break of 09:30:00 on Monday, 15 November 2010 went on air while the question "
              "was open.\nNothing was changed.");
    // A break that did not play may still be edited.
    EXPECT_EQ(asked.BreakRefusal(at("10:30:00"), kAsked), QString());
}

TEST_F(NetworkMoment, ABreakPlayingAsTheQuestionOpensCountsAsPlayedWhileItWaits) {
    // Here the break starts before the moment is taken and only ends after it.
    ASSERT_TRUE(splits.BreakPlay(false, 0));
    const cNetworkMoment asked(splits);
    ASSERT_TRUE(playToTheEnd());
    EXPECT_TRUE(asked.PlayedSince(at("09:30:00")));
    EXPECT_NE(asked.CueRefusal(kAsked), QString());
}

TEST_F(NetworkMoment, AnotherBreakCuedMeanwhileRefusesACueButNotAnEdit) {
    const cNetworkMoment asked(splits);
    // Cues 10:30 as the network's break without playing anything, so only the cue changes.
    ASSERT_TRUE(splits.BreakCueSD(at("10:30:00"), true, true, false, true, 0, false));
    EXPECT_EQ(asked.CueRefusal(kAsked), "The network's break changed to 10:30:00 on Monday, 15 "
                                        "November 2010 while the question was open.\nNothing was "
                                        "changed.");
    EXPECT_EQ(asked.BreakRefusal(at("09:30:00"), kAsked), QString());
}

TEST_F(NetworkMoment, TheSplitsLeavingTheDayRefuseEveryAnswerAndNameTheSplit) {
    const cNetworkMoment asked(splits);
    ASSERT_TRUE(splits.BreakCueFirstOfDay(nextDay(), false));
    const QString left = "The splits moved from Monday, 15 November 2010 to Tuesday, 16 November "
                         "2010 while the question was open.\nNothing was changed.";
    EXPECT_EQ(asked.CueRefusal(kAsked), left);
    EXPECT_EQ(asked.BreakRefusal(at("10:30:00"), kAsked), left);
    // Without a filter split 1 is named; the filter passes over it and names split 2.
    EXPECT_EQ(asked.SplitOffItsDay(), splits.Split(1));
    EXPECT_EQ(asked.SplitOffItsDay([](const cSplit& split) { return split.SplitNumber() == 2; }),
              splits.Split(2));
}

} // namespace
