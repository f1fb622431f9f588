/*
 * Tests how the splits collection cues, plays, dumps and reports cart groups across several
 * splits, using the fixture's fake engine and a journal of messages sent up and down. A play or
 * cue must find one slot that is free in every split. The group then plays in that slot
 * everywhere, and each upward report (PLAYENDING, PLAYED, PLAYCOMPLETE) goes out once, when the
 * last split holding carts reaches that stage. FakePanels stands in for the panel view and records
 * flashes, and SetUp wires it into the collection's links. Each test calls load first, because
 * settings and group definitions are only read there.
 */
#include "ICartGroupPanels.h"
#include "PlayoutFixture.h"
#include "cCartGroup.h"

#include <QLocale>

namespace {

using namespace PlayerCodes;

// The panels of the main window as the collection sees them.
class FakePanels : public ICartGroupPanels {
public:
    // Returned by DisplayCartGroupRangeBase; the flash test sets it to 40, after which a play of
    // group 45 flashes panel 5 and a play of group 61 flashes nothing.
    int base = 0;
    // Every panel number passed to FlashCartGroupPanel, in call order, with duplicates kept, so a
    // test can check both which panels flashed and how often.
    QList<int> flashed;
    int DisplayCartGroupRangeBase() const override { return base; }
    void FlashCartGroupPanel(int panel) override { flashed.append(panel); }
};

// Adds the cart-group helpers to the playout fixture: test carts, the panel link, loading splits
// with settings, and a way to run all group players until they are empty.
class CartGroupPlayout : public PlayoutFixture {
protected:
    void SetUp() override {
        PlayoutFixture::SetUp();
        // Low-rate mono carts keep the long ones small.
        ASSERT_TRUE(carts.AddCart("2001", 1.0, "Jingle A", 0.0, 0.0, 8000, 1));
        ASSERT_TRUE(carts.AddCart("2002", 2.0, "Jingle B", 0.0, 0.0, 8000, 1));
        // The 33 s and 25 s carts sit either side of the 30 s required length used in the stretch
        // and length tests, so one must shrink and the other grow.
        ASSERT_TRUE(carts.AddCart("2033", 33.0, "Long", 0.0, 0.0, 8000, 1));
        ASSERT_TRUE(carts.AddCart("2025", 25.0, "Short", 0.0, 0.0, 8000, 1));
        // The links are taken as a copy, changed in one field and written back, so the journal and
        // dialog links the fixture set stay in place.
        cSplits::Links with = splits.GetLinks();
        with.CartGroupPanels = &panels;
        splits.SetLinks(with);
    }
    void TearDown() override {
        // One test switches the default locale to German; resetting it here keeps that from
        // leaking into later tests that format numbers.
        QLocale::setDefault(QLocale::c());
        PlayoutFixture::TearDown();
    }
    // Splits 1 to count with their settings and the group definitions read.
    void load(int count) {
        loadSplits(count);
        // The group definitions only exist after this read, so definition(), SetRequiredLength and
        // SetMute are only usable after load.
        ASSERT_TRUE(splits.Settings().ReadSettings(kProfile));
    }
    cSplit& split(int n) { return *splits.Split(n); }
    void setCarts(int n, int group, const QStringList& references) {
        // Replaces the whole cart list of the group in split n; an empty list leaves the group
        // without carts in that split.
        split(n).GetCartGroupSplit(group)->SetHDReferences(references);
    }
    // Two splits that both hold group 7, split 1 with group 8 cued in slot 1; split 2 holds
    // group 9.
    void loadWithSlotOneBusyInSplitOne() {
        load(2);
        setCarts(1, 7, {"2001"});
        setCarts(2, 7, {"2001"});
        setCarts(1, 8, {"2002"});
        setCarts(2, 9, {"2002"});
        // CartGroupCue(group, slot) returns the slot it used; this makes slot 1 busy in split 1
        // only, so a later play of group 7 cannot use slot 1 anywhere.
        ASSERT_EQ(split(1).CartGroupCue(8, 1), 1);
    }
    cCartGroup& definition(int group) { return *splits.Settings().CartGroup(group); }
    IPlayer& slotPlayer(int n, int slot) {
        // A split's slot players are numbered consecutively from its primary player, so slot 1 is
        // the primary and slot 2 is the primary plus one.
        return *engine->Player(split(n).CartGroupPrimaryPlayer() + slot - 1);
    }
    // Runs the clock on until every cart-group player is empty.
    bool playGroupsOut() {
        // Takes the longest time left on any engine player, so a single clock run covers every
        // split.
        double remaining = 0.0;
        for (int player = 1; player <= engine->Count(); ++player)
            remaining = std::max<double>(remaining, engine->Player(player)->SecondsRemaining());
        // Seconds become milliseconds rounded up, plus a 200 ms margin; for example, 1.0 s left
        // runs the clock for 1200 ms.
        RunClock(std::llround(std::ceil(remaining * 1000.0)) + 200);
        // Polls until slots 1 and 2 are empty in every split, because end-of-play handling can
        // finish after the clock run returns.
        return WaitUntil([&] {
            for (int n = 1; n <= splits.NumberSplits(); ++n) {
                if (slotPlayer(n, 1).Status() != kStatusEmpty ||
                    slotPlayer(n, 2).Status() != kStatusEmpty)
                    return false;
            }
            return true;
        });
    }

    FakePanels panels;
};

// A group already cued into slot 2 of split 1 is played in slot 2 of both splits, each with its
// own cart and the tag GRP:7, and slot 1 stays empty.
TEST_F(CartGroupPlayout, GroupCuedInSlotTwoOfOneSplitPlaysInSlotTwoEverywhere) {
    load(2);
    setCarts(1, 7, {"2001"});
    setCarts(2, 7, {"2002"});
    ASSERT_EQ(split(1).CartGroupCue(7, 2), 2);

    EXPECT_TRUE(splits.CartGroupPlay(7, true, 0));
    for (int n = 1; n <= 2; ++n) {
        EXPECT_EQ(slotPlayer(n, 2).Status(), kStatusPlaying) << n;
        EXPECT_EQ(slotPlayer(n, 2).Tag(), "GRP:7") << n;
        EXPECT_EQ(slotPlayer(n, 1).Status(), kStatusEmpty) << n;
        EXPECT_EQ(split(n).CGActive(2), 7) << n;
        // LastItemPlayed moves to 1 in each split, which is the record in-order selection steps
        // from on the next play.
        EXPECT_EQ(split(n).GetCartGroupSplit(7)->LastItemPlayed(), 1) << n;
    }
    EXPECT_EQ(slotPlayer(2, 2).CurrentItemReference(), "2002");
    EXPECT_EQ(journal.entries,
              (QStringList{"down CG PLAY 7", "item 258 on 7 255 255 255 0", "misc on 3"}));
    // The collection's CGActive and CGStatus take a slot number and report on that slot across the
    // splits.
    EXPECT_EQ(splits.CGActive(2), 7);
    EXPECT_EQ(splits.CGStatus(2), kStatusPlaying);
    EXPECT_EQ(splits.CGStatus(1), kStatusEmpty);
}

// Because slot 1 is busy in split 1 only, the play moves to slot 2 in both splits, and group 8
// keeps slot 1.
TEST_F(CartGroupPlayout, BusySlotInOneSplitMovesThePlayToTheNextSlotFreeEverywhere) {
    ASSERT_NO_FATAL_FAILURE(loadWithSlotOneBusyInSplitOne());

    EXPECT_TRUE(splits.CartGroupPlay(7, false, 0));
    EXPECT_EQ(slotPlayer(1, 2).Status(), kStatusPlaying);
    EXPECT_EQ(slotPlayer(2, 2).Status(), kStatusPlaying);
    EXPECT_EQ(slotPlayer(1, 1).Tag(), "GRP:8");
}

// Once split 2's slot 2 is also taken, no slot is free in both splits, so play and cue are both
// refused before any message is journalled.
TEST_F(CartGroupPlayout, PlayWithEverySlotBusySomewhereSendsNothing) {
    ASSERT_NO_FATAL_FAILURE(loadWithSlotOneBusyInSplitOne());
    ASSERT_EQ(split(2).CartGroupCue(9, 2), 2);

    EXPECT_FALSE(splits.CartGroupPlay(7, true, 0));
    EXPECT_FALSE(splits.CartGroupCue(7, true, 0));
    EXPECT_TRUE(journal.entries.isEmpty());
    EXPECT_EQ(split(1).CGActive(1), 0);
}

// Before load every request is refused; after it, the group numbers 0, 401 and -1 are refused for
// play, cue and dump alike.
TEST_F(CartGroupPlayout, RefusedBeforeLoadingAndOutsideTheGroups) {
    EXPECT_FALSE(splits.CartGroupPlay(7, true, 0));
    EXPECT_FALSE(splits.CartGroupDumpAll(true, 0));
    load(1);
    for (int group : {0, 401, -1}) {
        EXPECT_FALSE(splits.CartGroupPlay(group, true, 0)) << group;
        EXPECT_FALSE(splits.CartGroupCue(group, true, 0)) << group;
        EXPECT_FALSE(splits.CartGroupDump(group, true, 0)) << group;
    }
    EXPECT_TRUE(journal.entries.isEmpty());
}

// Each case cues the group into slot 1, checks the stretch ratio on both the cued item and the
// player, then dumps the group to free the slot.
TEST_F(CartGroupPlayout, CartIsStretchedToTheRequiredLengthWithinTheLimit) {
    struct Case {
        const char* cart;
        float required;
        bool stretchOn;
        float itemRatio;
        float playerRatio; // the player starts at 0.75
    };
    load(1);
    splits.Settings().SetTimeStretchMaxPercentage(10);
    setCarts(1, 7, {"2033"});
    // With a 10% limit, a 33 s cart needs 30/33, about 0.909, which is within the limit; a 25 s
    // cart would need 1.2 and is capped at 1.1.
    for (const Case& c :
         {Case{"2033", 30.0f, true, 30.0f / 33.0f, 30.0f / 33.0f},
          Case{"2025", 30.0f, true, 1.1f, 1.1f}, Case{"2033", 0.0f, true, 1.0f, 0.75f},
          Case{"2033", 30.0f, false, 1.0f, 0.75f}}) {
        SCOPED_TRACE(QStringLiteral("%1 to %2").arg(c.cart).arg(c.required).toStdString());
        splits.Settings().SetTimeStretchCartGroups(c.stretchOn);
        definition(7).SetRequiredLength(c.required);
        setCarts(1, 7, {c.cart});
        // A preset of 0.75 shows whether the cue changed the player's ratio at all, since no case
        // sets it to that value.
        slotPlayer(1, 1).SetTimeStretchRatio(0.75f);

        ASSERT_EQ(split(1).CartGroupCue(7, 0), 1);
        ASSERT_TRUE(slotPlayer(1, 1).CurrentItem());
        EXPECT_FLOAT_EQ(slotPlayer(1, 1).CurrentItem()->TimeStretchRatio(), c.itemRatio);
        EXPECT_FLOAT_EQ(slotPlayer(1, 1).TimeStretchRatio(), c.playerRatio);
        ASSERT_TRUE(split(1).CartGroupDumpAll());
    }
}

TEST_F(CartGroupPlayout, LengthsAreTheRequiredLengthOrTheNextCartsOverTheSplits) {
    load(3);
    splits.Settings().SetTimeStretchCartGroups(true);
    definition(7).SetRequiredLength(30.0f);
    setCarts(1, 7, {"2033"});
    setCarts(2, 7, {"2025"});
    setCarts(3, 7, {"2001"});
    float shortest = -1.0f;
    float longest = -1.0f;
    // With false, both bounds are the required length of 30; with true, they are the real cart
    // lengths over the splits, here 1 s (cart 2001) and 33 s.
    ASSERT_TRUE(splits.GetCartGroupLength(7, shortest, longest, false));
    EXPECT_EQ(shortest, 30.0f);
    EXPECT_EQ(longest, 30.0f);
    ASSERT_TRUE(splits.GetCartGroupLength(7, shortest, longest, true));
    EXPECT_NEAR(shortest, 1.0f, 0.01f);
    EXPECT_NEAR(longest, 33.0f, 0.01f);
    // Group 401 is outside the groups, so the query fails.
    EXPECT_FALSE(splits.GetCartGroupLength(401, shortest, longest, true));
}

// A split without the group makes the shortest 0 wherever it stands.
TEST_F(CartGroupPlayout, ShortestLengthIsZeroWheneverASplitLacksTheGroup) {
    load(3);
    // The empty split is placed last, in the middle and first, so the result cannot depend on
    // which split is read first.
    for (const QList<QStringList>& lists :
         {QList<QStringList>{{"2033"}, {}, {"2025"}}, QList<QStringList>{{"2033"}, {"2025"}, {}},
          QList<QStringList>{{}, {"2033"}, {"2025"}}}) {
        for (int n = 1; n <= 3; ++n)
            setCarts(n, 7, lists[n - 1]);
        float shortest = -1.0f;
        float longest = -1.0f;
        ASSERT_TRUE(splits.GetCartGroupLength(7, shortest, longest, true));
        EXPECT_EQ(shortest, 0.0f);
        EXPECT_NEAR(longest, 33.0f, 0.01f);
    }
}

// Two one-cart splits play together; each upward report must appear once, in order, and only after
// the later split finishes.
TEST_F(CartGroupPlayout, ProgressOfAGroupOnTwoSplitsGoesUpOnceAfterTheLaterSplit) {
    load(2);
    setCarts(1, 7, {"2001"});
    setCarts(2, 7, {"2002"});
    // With the default locale set to German, the PLAYENDING report must still start with the group
    // and a comma and hold no ';'.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    ASSERT_TRUE(splits.CartGroupPlay(7, false, 0));
    ASSERT_TRUE(playGroupsOut());
    ASSERT_TRUE(WaitUntil([&] { return journal.starting("up CG PLAYCOMPLETE").size() == 1; }));

    const QStringList up = journal.starting("up");
    ASSERT_EQ(up.size(), 3) << up.join('|').toStdString();
    EXPECT_TRUE(up[0].startsWith("up CG PLAYENDING 7,")) << up[0].toStdString();
    EXPECT_FALSE(up[0].contains(QLatin1Char(';')));
    EXPECT_EQ(up[1], "up CG PLAYED 7");
    EXPECT_EQ(up[2], "up CG PLAYCOMPLETE 7");
    // The outputs go off as the group reaches its extro in the later split.
    const int played = int(journal.entries.indexOf("up CG PLAYED 7"));
    EXPECT_EQ(journal.entries.mid(played + 1, 2),
              (QStringList{"item 258 off 7 255 255 255 0", "misc off 3"}));
    // The collection reports per slot, so slot 1 stays marked active with group 7 after completion
    // until it is dumped.
    EXPECT_TRUE(splits.CGReachedExtro(1));
    EXPECT_TRUE(splits.CGAudioCompleted(1));
    EXPECT_EQ(splits.CGActive(1), 7);
}

// The reports are driven by hand: repeated or early notices from split 1 send nothing, and each
// report goes out once, when split 2 joins.
TEST_F(CartGroupPlayout, ReportsCompleteTheirSetOnlyFromTheLastSplit) {
    load(2);
    setCarts(1, 7, {"2033"});
    setCarts(2, 7, {"2033"});
    ASSERT_TRUE(splits.CartGroupCue(7, false, 0));
    EXPECT_FALSE(splits.CGNearEnd(1));

    splits.NotifyCartGroupNearEnd(1, 1, 8.5f);
    splits.NotifyCartGroupNearEnd(1, 1, 8.5f);
    EXPECT_TRUE(journal.entries.isEmpty());
    splits.NotifyCartGroupNearEnd(2, 1, 8.2f);
    // The PLAYENDING report carries the seconds from the notice that completed the set, which here
    // is split 2's 8.2.
    EXPECT_EQ(journal.entries, (QStringList{"up CG PLAYENDING 7,8.2"}));
    EXPECT_TRUE(splits.CGNearEnd(1));

    splits.NotifyCartGroupReachedExtro(1, 1);
    EXPECT_EQ(journal.entries.size(), 1);
    splits.NotifyCartGroupReachedExtro(2, 1);
    // A repeat of the extro notice from the same split sends nothing more, so PLAYED and the
    // outputs-off lines appear once.
    splits.NotifyCartGroupReachedExtro(2, 1);
    EXPECT_EQ(journal.entries.mid(1),
              (QStringList{"up CG PLAYED 7", "item 258 off 7 255 255 255 0", "misc off 3"}));
    splits.NotifyCartGroupAudioCompleted(1, 1);
    splits.NotifyCartGroupAudioCompleted(2, 1);
    EXPECT_EQ(journal.entries.last(), "up CG PLAYCOMPLETE 7");

    // Slots and splits out of range change nothing.
    journal.entries.clear();
    // Split 3 and slot 3 are outside the two loaded splits and slots, and the queries for them
    // answer 0 or false.
    splits.NotifyCartGroupNearEnd(3, 1, 1.0f);
    splits.NotifyCartGroupReachedExtro(1, 3);
    EXPECT_TRUE(journal.entries.isEmpty());
    EXPECT_EQ(splits.CGActive(3), 0);
    EXPECT_FALSE(splits.CGNearEnd(0));
    EXPECT_EQ(splits.CGStatus(3), 0);
}

// After a dump clears the slot, late notices about it must not raise reports for a group that is
// no longer there.
TEST_F(CartGroupPlayout, ReportsAboutADumpedSlotAreIgnored) {
    load(1);
    setCarts(1, 7, {"2033"});
    ASSERT_TRUE(splits.CartGroupPlay(7, false, 0));
    ASSERT_TRUE(splits.CartGroupDump(7, false, 0));
    EXPECT_EQ(slotPlayer(1, 1).Status(), kStatusEmpty);
    EXPECT_EQ(split(1).CGActive(1), 0);
    journal.entries.clear();

    splits.NotifyCartGroupNearEnd(1, 1, 5.0f);
    splits.NotifyCartGroupReachedExtro(1, 1);
    splits.NotifyCartGroupAudioCompleted(1, 1);
    EXPECT_TRUE(journal.entries.isEmpty());
}

// A split without carts for the group counts at once as near end, at its extro and completed, so
// reports depend on split 1 alone.
TEST_F(CartGroupPlayout, GroupWithCartsInOneSplitDoesNotWaitForTheOther) {
    load(2);
    setCarts(1, 7, {"2001"});
    ASSERT_TRUE(splits.CartGroupPlay(7, false, 0));
    EXPECT_EQ(split(2).CGActive(1), 0);
    EXPECT_TRUE(split(2).CGNearEnd(1));
    EXPECT_TRUE(split(2).CGReachedExtro(1));
    EXPECT_TRUE(split(2).CGAudioCompleted(1));
    EXPECT_TRUE(journal.starting("up").isEmpty());
    EXPECT_EQ(splits.CGStatus(1), kStatusPlaying);

    ASSERT_TRUE(playGroupsOut());
    // The first of the three upward reports is PLAYENDING, whose seconds vary, so only the two
    // that follow are compared exactly.
    ASSERT_TRUE(WaitUntil([&] { return journal.starting("up").size() == 3; }));
    EXPECT_EQ(journal.starting("up").mid(1),
              (QStringList{"up CG PLAYED 7", "up CG PLAYCOMPLETE 7"}));
}

// With no carts anywhere, the play returns false, but the down command, outputs on, the whole
// report sequence and outputs off are still journalled at once.
TEST_F(CartGroupPlayout, GroupWithoutCartsAnywhereEndsAtOnceAndReportsNoPlay) {
    load(2);
    EXPECT_FALSE(splits.CartGroupPlay(12, true, 0));
    EXPECT_EQ(journal.entries, (QStringList{"down CG PLAY 12", "item 258 on 12 255 255 255 0",
                                            "misc on 3", "up CG PLAYENDING 12,0", "up CG PLAYED 12",
                                            "item 258 off 12 255 255 255 0", "misc off 3",
                                            "up CG PLAYCOMPLETE 12"}));
}

// A muted group switches the configured source line off at play and back on once the group has
// played out.
TEST_F(CartGroupPlayout, MutedGroupSwitchesTheSourceOffUntilItsExtro) {
    load(1);
    splits.Settings().SetSourceLine(5);
    definition(7).SetMute(1);
    setCarts(1, 7, {"2001"});
    ASSERT_TRUE(splits.CartGroupPlay(7, false, 0));
    EXPECT_EQ(journal.starting("line"), QStringList{"line 5 off"});
    ASSERT_TRUE(playGroupsOut());
    ASSERT_TRUE(WaitUntil([&] { return journal.starting("line").size() == 2; }));
    EXPECT_EQ(journal.starting("line").last(), "line 5 on");
}

// Only the play of group 45 flashes a panel, numbered from the base of 40; the play of group 61
// flashes nothing.
TEST_F(CartGroupPlayout, PlayedGroupFlashesItsPanelWhenItsRangeIsShown) {
    load(1);
    setCarts(1, 45, {"2001"});
    setCarts(1, 61, {"2001"});
    panels.base = 40;
    ASSERT_TRUE(splits.CartGroupPlay(45, false, 0));
    ASSERT_TRUE(splits.CartGroupPlay(61, false, 0));
    EXPECT_EQ(panels.flashed, QList<int>{5});
}

// Dumps report up even when nothing is loaded; the call passed true is also journalled first as a
// down command.
TEST_F(CartGroupPlayout, DumpsReportToTheMasterEvenWithoutAGroup) {
    load(2);
    EXPECT_TRUE(splits.CartGroupDump(7, false, 0));
    EXPECT_TRUE(splits.CartGroupDumpAll(true, 0));
    EXPECT_TRUE(splits.CartGroupDumpAllCued(false, 0));
    EXPECT_EQ(journal.entries, (QStringList{"up CG DUMPED 7", "down CG DUMPALL", "up CG DUMPED ALL",
                                            "up CG DUMPED ALLCUED"}));
}

TEST_F(CartGroupPlayout, DumpAllCuedLeavesAPlayingGroupAlone) {
    load(2);
    for (int n = 1; n <= 2; ++n) {
        setCarts(n, 7, {"2033"});
        setCarts(n, 8, {"2001"});
    }
    ASSERT_TRUE(splits.CartGroupPlay(7, false, 0));
    ASSERT_TRUE(splits.CartGroupCue(8, false, 0));
    // IsGroupCuedInPlayer returns the slot holding the cued group, and GetCartGroupInPlayer
    // returns the group in a slot, 0 when the slot is empty.
    EXPECT_EQ(splits.IsGroupCuedInPlayer(8), 2);
    EXPECT_EQ(splits.GetCartGroupInPlayer(1), 7);
    EXPECT_EQ(splits.CGStatus(2), kStatusCued);

    // Only the cued group in slot 2 is cleared; group 7 keeps playing in slot 1 of both splits,
    // and no PLAY report is sent.
    ASSERT_TRUE(splits.CartGroupDumpAllCued(false, 0));
    for (int n = 1; n <= 2; ++n) {
        EXPECT_EQ(slotPlayer(n, 1).Status(), kStatusPlaying);
        EXPECT_EQ(slotPlayer(n, 2).Status(), kStatusEmpty);
    }
    EXPECT_EQ(splits.GetCartGroupInPlayer(2), 0);
    EXPECT_TRUE(journal.starting("up CG PLAY").isEmpty());
}

TEST_F(CartGroupPlayout, KillAllOutputStopsTheGroupsToo) {
    load(2);
    for (int n = 1; n <= 2; ++n)
        setCarts(n, 7, {"2033"});
    ASSERT_TRUE(splits.CartGroupPlay(7, false, 0));
    journal.entries.clear();
    // A kill empties every group slot in both splits and reports them as dumped with one DUMPED
    // ALL.
    ASSERT_TRUE(splits.KillAllOutput(true, 0));
    for (int n = 1; n <= 2; ++n) {
        EXPECT_EQ(slotPlayer(n, 1).Status(), kStatusEmpty);
        EXPECT_EQ(split(n).CGActive(1), 0);
    }
    EXPECT_EQ(journal.entries, (QStringList{"down KILL", "up CG DUMPED ALL"}));
}

TEST_F(CartGroupPlayout, GroupPlaysAreReconciledOnceWhenAsked) {
    load(2);
    // Both settings are on for the first play, which must write one record per split; the second
    // play with group logging off must write no file.
    splits.Settings().SetGenerateLogFiles(true);
    splits.Settings().SetLogCartGroupPlays(true);
    setCarts(1, 7, {"2001"});
    setCarts(2, 7, {"2002"});
    ASSERT_TRUE(splits.CartGroupPlay(7, false, 0));
    ASSERT_TRUE(playGroupsOut());
    ASSERT_TRUE(WaitUntil([&] { return journal.starting("up CG PLAYCOMPLETE").size() == 1; }));
    // Both splits share the source folder and the prefix, so one file holds both plays.
    const QStringList records = readLines(sourceFolder() + "/AD101115.rec");
    ASSERT_EQ(records.size(), 2) << records.join('|').toStdString();
    EXPECT_TRUE(records.filter("2001").size() == 1 && records.filter("2002").size() == 1);

    QFile::remove(sourceFolder() + "/AD101115.rec");
    // The file is removed first, so its absence after the second play shows that nothing was
    // written.
    splits.Settings().SetLogCartGroupPlays(false);
    ASSERT_TRUE(splits.CartGroupPlay(7, false, 0));
    ASSERT_TRUE(playGroupsOut());
    ASSERT_TRUE(WaitUntil([&] { return journal.starting("up CG PLAYCOMPLETE").size() == 2; }));
    EXPECT_FALSE(QFile::exists(sourceFolder() + "/AD101115.rec"));
}

// A time report for a player that is only cued must not mark the group near its end or send
// anything.
TEST_F(CartGroupPlayout, TimeReportOfACuedGroupPlayerDoesNothing) {
    load(1);
    setCarts(1, 7, {"2001"});
    ASSERT_TRUE(splits.CartGroupCue(7, false, 0));
    emit engine->PlayerEvent(split(1).CartGroupPrimaryPlayer(), kEventTimeReport, "2001", 0.0f,
                             0.5f, "", "");
    EXPECT_FALSE(split(1).CGNearEnd(1));
    EXPECT_TRUE(journal.entries.isEmpty());
}

TEST_F(CartGroupPlayout, GroupsInUseAndTheirFirstCart) {
    load(2);
    definition(3).SetGroupName("Named");
    setCarts(2, 4, {"9999", "2002"});
    setCarts(2, 5, {"2002"});
    // Group 3 has a name but no carts: it counts as in use when the flag is false, but not when it
    // is true.
    EXPECT_TRUE(splits.IsCartGroupInUse(3, false));
    EXPECT_FALSE(splits.IsCartGroupInUse(3, true));
    EXPECT_TRUE(splits.IsCartGroupInUse(4, true));
    EXPECT_FALSE(splits.IsCartGroupInUse(401, false));
    // The first split holding carts answers, even when the store lacks its first one.
    EXPECT_FALSE(splits.GetCartGroupFirstHD(4));
    ASSERT_TRUE(splits.GetCartGroupFirstHD(5));
    EXPECT_EQ(splits.GetCartGroupFirstHD(5)->Title(), "Jingle B");
}

// A ReloadNeeded value written into the split's group file makes CheckForCGUpdates reread the
// groups and reset the value to "0", so the next check finds nothing.
TEST_F(CartGroupPlayout, ReloadAskedForByAnotherProgramRereadsTheGroups) {
    load(1);
    const QString file = split(1).CartGroupFile();
    EXPECT_FALSE(split(1).CheckForCGUpdates());
    writeIni(file, {{"CartGroup7", "HDReference1", "2002"}, {"General", "ReloadNeeded", "2"}});
    EXPECT_TRUE(split(1).CheckForCGUpdates());
    EXPECT_EQ(split(1).GetCartGroupSplit(7)->HDReferences(), QStringList{"2002"});
    IniFile ini(file);
    ASSERT_TRUE(ini.load());
    EXPECT_EQ(ini.readString("General", "ReloadNeeded"), "0");
    EXPECT_FALSE(split(1).CheckForCGUpdates());
}

} // namespace
