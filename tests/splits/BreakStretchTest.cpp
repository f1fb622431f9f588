/*
 * Tests the time-stretch ratio a split sets on its log player when cueing a break: the required
 * length over the audio length, adjusted and capped by settings. writeBreak numbers carts from
 * 2001 for adverts with no cart name. It stores each one with audio, as a missing-file cart, or
 * not at all. Each case rewrites the day, applies its settings, reopens the day at 09:30 and cues
 * the break.
 */
#include "PlayoutFixture.h"

namespace {

using PlayerCodes::kStatusCued;

// Long carts at a low sample rate: they are only cued, never played.
constexpr int kCartRate = 8000;

struct Advert {
    const char* cart; // "TSTRETCH" for a time-stretch line
    float scheduled;  // the log's length (the target of a time-stretch line)
    double audio;     // seconds of audio; 0 for a cart without a file, -1 for no cart
};

struct StretchCase {
    const char* name;
    QList<Advert> adverts;
    bool stretch;
    std::int32_t adjustMS;
    std::int16_t maxPercentage;
    float ratio;
    int listed; // items put into the player
};

class BreakStretch : public PlayoutFixture {
protected:
    void SetUp() override {
        PlayoutFixture::SetUp();
        loadSplits(1);
    }
    cSplit& split() { return *splits.Split(1); }

    // A break at 09:30 of the adverts, with carts 2001, 2002... for those that have audio.
    void writeBreak(const QList<Advert>& adverts) {
        QStringList lines;
        int number = 0;
        for (const Advert& advert : adverts) {
            QString cart = advert.cart;
            if (cart.isEmpty()) {
                // Only adverts without a cart name take a number, so TSTRETCH lines never use one.
                cart = QString::number(2001 + number++);
                // Audio above 0 stores a cart with a file, exactly 0 stores a cart whose file is
                // missing, and below 0 stores nothing.
                if (advert.audio > 0.0) {
                    ASSERT_TRUE(carts.AddCart(cart, advert.audio, cart, 0.0, 0.0, kCartRate));
                } else if (advert.audio == 0.0) {
                    ASSERT_TRUE(carts.AddMissingCart(cart));
                }
            }
            // The scheduled value is written as the line's length.
            lines.append(line("09:30:00", "A", cart.toLatin1(), "Advert", advert.scheduled));
        }
        writeDay(1, lines);
    }
};

TEST_F(BreakStretch, RatioOfTheRequiredToTheCurrentLength) {
    // Three 40 s adverts give 120 over 3×42 = 126. Adjusting by -500 ms gives 119.5/126 because
    // 120 s is over 30 s. 30/40 = 0.75 rises to the 0.9 floor at 10%. 60/20 = 3 falls to 1.5 at
    // 50%. In the mid-list TSTRETCH case, 50 + 30 = 80 over 42 + 42 = 84.
    const QList<StretchCase> cases{
        {"scheduled lengths against the audio",
         {{"", 40, 42}, {"", 40, 42}, {"", 40, 42}},
         true,
         0,
         10,
         120.0f / 126.0f,
         3},
        {"adjustment above 30 s",
         {{"", 40, 42}, {"", 40, 42}, {"", 40, 42}},
         true,
         -500,
         10,
         119.5f / 126.0f,
         3},
        {"30 s is not adjusted, and capped below",
         {{"", 10, 13}, {"", 10, 13}, {"", 10, 14}},
         true,
         -500,
         10,
         0.9f,
         3},
        {"capped above at the largest percentage",
         {{"", 30, 10}, {"", 30, 10}},
         true,
         0,
         50,
         1.5f,
         2},
        {"a closing TSTRETCH line sets the target",
         {{"", 30, 30}, {"", 30, 30}, {"", 30, 31}, {"TSTRETCH", 85, -1}},
         true,
         0,
         10,
         85.0f / 91.0f,
         3},
        {"without it the adverts' lengths count",
         {{"", 30, 30}, {"", 30, 30}, {"", 30, 31}},
         true,
         0,
         10,
         90.0f / 91.0f,
         3},
        {"a TSTRETCH line replaces what came before it",
         {{"", 30, 42}, {"TSTRETCH", 50, -1}, {"", 30, 42}},
         true,
         0,
         10,
         80.0f / 84.0f,
         2},
        {"scheduled without a length counts its audio",
         {{"", 0, 20}, {"", 20, 22}},
         true,
         0,
         10,
         40.0f / 42.0f,
         2},
        {"stretching off plays unstretched", {{"", 40, 42}, {"", 40, 42}}, false, 0, 10, 1.0f, 2},
        {"audio of no length plays unstretched", {{"", 30, 0}, {"", 30, 0}}, true, 0, 10, 1.0f, 2},
    };
    cSettings& settings = splits.Settings();
    for (const StretchCase& c : cases) {
        SCOPED_TRACE(c.name);
        writeBreak(c.adverts);
        settings.SetTimeStretchLogItems(c.stretch);
        settings.SetTimeStretchAdjustMS(c.adjustMS);
        settings.SetTimeStretchMaxPercentage(c.maxPercentage);
        openDayAt("09:30:00");

        // Settings are set before openDayAt, so the cue sees each case's values.
        ASSERT_TRUE(split().BreakCueCurrentIntoPlayer());
        IPlayer& player = logPlayerOf(1);
        EXPECT_NEAR(player.TimeStretchRatio(), c.ratio, 1e-6);
        EXPECT_EQ(player.Status(), kStatusCued);
        // TSTRETCH lines are not put into the player, so a break with one lists one item fewer
        // than its lines.
        EXPECT_EQ(player.ItemList()->Count(), c.listed);
        EXPECT_EQ(split().CurrentAdvert(), 1);
    }
}

TEST_F(BreakStretch, AdvertsMissingFromTheStoreLeaveNothingToCue) {
    splits.Settings().SetTimeStretchLogItems(true);
    writeDay(1, {line("09:30:00", "A", "7001", "Unknown", 30),
                 line("09:30:00", "A", "7002", "Unknown too", 30)});
    openDayAt("09:30:00");

    // Carts not in the store leave nothing to cue. The ratio stays 1, the player stays empty, and
    // play fails too.
    EXPECT_FALSE(split().BreakCueCurrentIntoPlayer());
    EXPECT_FLOAT_EQ(logPlayerOf(1).TimeStretchRatio(), 1.0f);
    EXPECT_EQ(logPlayerOf(1).Status(), PlayerCodes::kStatusEmpty);
    EXPECT_FALSE(split().BreakPlay(false));
}

// The stretched break lasts its required length: two 1 s adverts stretched to 3 s.
TEST_F(BreakStretch, StretchedBreakEndsAtItsRequiredLength) {
    splits.Settings().SetTimeStretchLogItems(true);
    // Two seconds of audio stretched to the 3 s TSTRETCH target gives 1.5, within the 50% cap.
    splits.Settings().SetTimeStretchMaxPercentage(50);
    ASSERT_TRUE(carts.AddCart("3001", 1.0));
    ASSERT_TRUE(carts.AddCart("3002", 1.0));
    writeDay(1, {line("09:30:00", "A", "3001", "One", 0), line("09:30:00", "A", "3002", "Two", 0),
                 line("09:30:00", "A", "TSTRETCH", "", 3)});
    openDayAt("09:30:00");
    ASSERT_TRUE(split().BreakPlay(false));
    ASSERT_FLOAT_EQ(logPlayerOf(1).TimeStretchRatio(), 1.5f);

    // At 2.85 s the break is still playing; by 3.15 s it has ended at its required length.
    RunClock(2850);
    EXPECT_EQ(logPlayerOf(1).Status(), PlayerCodes::kStatusPlaying);
    RunClock(300);
    EXPECT_TRUE(WaitUntil([&] { return logPlayerOf(1).Status() == PlayerCodes::kStatusEmpty; }));
}

} // namespace
