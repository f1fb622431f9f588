#include "AudioTestFiles.h"
#include "AudioTestHelpers.h"
#include "FakeAudioSettings.h"
#include "IItemList.h"
#include "PlayerCodes.h"
#include "cPlayer.h"
#include "cPlayers.h"

#include <QDateTime>

#include <gtest/gtest.h>

using namespace PlayerCodes;

namespace {

class PlayerEngineTest : public testing::Test {
protected:
    void SetUp() override {
        AudioTestFiles::UseSilentOutput();
        Clock::setManual(QDateTime(QDate(2024, 3, 1), QTime(6, 0)));
    }

    cPlayers& Players(int count = 4) {
        if (!m_players)
            m_players = std::make_unique<cPlayers>(count, cAudioEngine::OutputMode::Silent);
        return *m_players;
    }

    HDItemPtr Item(const QString& reference) { return m_carts.Store().GetItem(reference); }

    ItemListPtr List(const QStringList& references) {
        ItemListPtr list = IItemList::Create();
        for (const QString& reference : references)
            list->Add(Item(reference), 1, 0, QStringLiteral("SCH") + reference, 100);
        return list;
    }

    TemporaryCartStore m_carts;
    std::unique_ptr<cPlayers> m_players;
};

TEST_F(PlayerEngineTest, ThreeItemListRaisesItsEventsInOrder) {
    ASSERT_TRUE(m_carts.AddCart("0001", 1.0));
    ASSERT_TRUE(m_carts.AddCart("0002", 0.5));
    ASSERT_TRUE(m_carts.AddCart("0003", 0.7, QString(), 0.4));
    PlayerEventLog log(Players());
    IPlayer& player = *Players().Player(1);

    ASSERT_TRUE(player.ListAddList(*List({"0001", "0002", "0003"})));
    EXPECT_EQ(player.Status(), kStatusLoaded);
    ASSERT_TRUE(player.ItemList()->CueItems(80));
    EXPECT_EQ(player.Status(), kStatusCued);
    EXPECT_FLOAT_EQ(player.SecondsRemaining(), 2.2f);
    ASSERT_TRUE(player.Play(nullptr, true));
    EXPECT_EQ(player.Status(), kStatusPlaying);

    RunClock(2400);
    ASSERT_TRUE(WaitUntil([&] { return player.Status() == kStatusEmpty; }));

    const QList<int> expected{kEventLoaded,
                              kEventCued,
                              kEventPlaying,
                              kEventListItemStarted,
                              kEventListItemFinished,
                              kEventListItemStarted,
                              kEventListItemFinished,
                              kEventListItemStarted,
                              kEventExtroReached,
                              kEventListItemFinished,
                              kEventEmpty};
    EXPECT_EQ(log.Codes(), expected);
    QList<float> itemNumbers;
    for (const auto& entry : log.Entries()) {
        if (entry.Code == kEventListItemStarted || entry.Code == kEventListItemFinished)
            itemNumbers.append(entry.Value1);
    }
    EXPECT_EQ(itemNumbers, (QList<float>{1, 1, 2, 2, 3, 3}));
    EXPECT_GE(log.Count(kEventTimeReport), 15);
    EXPECT_EQ(player.Status(), kStatusEmpty);
    EXPECT_FALSE(player.ItemLoaded());
}

TEST_F(PlayerEngineTest, ExtroOfTheLastItemFallsAtItsExtroPoint) {
    ASSERT_TRUE(m_carts.AddCart("0001", 0.5));
    ASSERT_TRUE(m_carts.AddCart("0002", 1.0, QString(), 0.6));
    PlayerEventLog log(Players());
    IPlayer& player = *Players().Player(1);
    player.ListAddList(*List({"0001", "0002"}));
    player.ItemList()->CueItems(100);
    player.Play(nullptr, true);

    Clock::advance(1050);
    ASSERT_TRUE(PlayedUpTo(player, 1.05));
    EXPECT_FALSE(log.Has(kEventExtroReached));
    EXPECT_LT(player.PlayPhase(), kPhaseExtro);
    Clock::advance(100);
    ASSERT_TRUE(WaitUntil([&] { return log.Has(kEventExtroReached); }));
    EXPECT_GE(player.PlayPhase(), kPhaseExtro);
    EXPECT_EQ(player.Status(), kStatusPlaying);
    EXPECT_FALSE(player.ItemLoaded());
}

TEST_F(PlayerEngineTest, PlayLogEntriesOfAList) {
    ASSERT_TRUE(m_carts.AddCart("0001", 0.5, "First"));
    ASSERT_TRUE(m_carts.AddCart("0002", 0.5, "Second"));
    IPlayer& player = *Players().Player(2);
    QList<QString> finished;
    QObject::connect(
        &Players(), &IPlayers::PlayerEvent,
        [&](int, int code, const QString&, float, float, const QString&, const QString&) {
            if (code != kEventListItemFinished)
                return;
            const PlayLogEntryPtr entry = player.ItemList()->PreviousListItemPlayLog();
            finished.append(QStringLiteral("%1 %2 %3 %4")
                                .arg(entry->HDItem()->Reference(), entry->ScheduleReference())
                                .arg(entry->SecondsPlayed(), 0, 'f', 2)
                                .arg(entry->Player()));
        });
    player.ListAddList(*List({"0001", "0002"}));
    player.ItemList()->CueItems(100);
    player.Play(nullptr, true);
    RunClock(1200);
    ASSERT_TRUE(WaitUntil([&] { return player.Status() == kStatusEmpty; }));

    EXPECT_EQ(finished, (QList<QString>{"0001 SCH0001 0.50 2", "0002 SCH0002 0.50 2"}));
    ASSERT_TRUE(player.ItemList()->PlayLogEntry());
    EXPECT_EQ(player.ItemList()->PlayLogEntry()->HDItem()->Reference(), "LIST");
    EXPECT_EQ(player.LastPlayLogEntry()->HDItem()->Reference(), "LIST");
    EXPECT_FALSE(player.PlayLogEntry());
}

TEST_F(PlayerEngineTest, StretchedItemEndsAfterItsStretchedLength) {
    ASSERT_TRUE(m_carts.AddCart("0010", 10.0, QString(), 0.0, 0.0, 44100));
    PlayerEventLog log(Players());
    IPlayer& player = *Players().Player(1);
    player.SetTimeStretchRatio(0.9f);
    HDItemPtr item = Item("0010");
    item->SetTimeStretchRatio(0.0f); // the player's ratio
    ASSERT_TRUE(player.Cue(item, true));
    EXPECT_NEAR(player.SecondsRemaining(), 9.0, 0.001);
    ASSERT_TRUE(player.Play(nullptr, true));

    Clock::advance(8900);
    ASSERT_TRUE(PlayedUpTo(player, 8.9));
    EXPECT_EQ(player.Status(), kStatusPlaying);
    EXPECT_NEAR(player.SecondsRemaining(), 0.1, 0.01);
    Clock::advance(100);
    ASSERT_TRUE(WaitUntil([&] { return player.Status() == kStatusEmpty; }));
    EXPECT_NEAR(player.LastPlayLogEntry()->SecondsPlayed(), 9.0, 0.001);
    EXPECT_EQ(log.Codes(),
              (QList<int>{kEventCued, kEventPlaying, kEventExtroReached, kEventEmpty}));
}

// Ratios the engine cannot honour, and items it cannot measure, play at their own length.
TEST_F(PlayerEngineTest, UnusableRatioPlaysUnstretched) {
    ASSERT_TRUE(m_carts.AddCart("0001", 1.0));
    for (const float ratio : {0.0f, -1.0f, 5.0f, std::numeric_limits<float>::infinity(),
                              std::numeric_limits<float>::quiet_NaN()}) {
        IPlayer& player = *Players().Player(1);
        player.SetTimeStretchRatio(ratio);
        HDItemPtr item = Item("0001");
        item->SetTimeStretchRatio(0.0f);
        ASSERT_TRUE(player.Play(item, true)) << ratio;
        EXPECT_FLOAT_EQ(player.SecondsRemaining(), 1.0f) << ratio;
        RunClock(1000);
        ASSERT_TRUE(WaitUntil([&] { return player.Status() == kStatusEmpty; })) << ratio;
        EXPECT_NEAR(player.LastPlayLogEntry()->SecondsPlayed(), 1.0, 0.001) << ratio;
    }
}

// Items of rates above what the stretcher itself takes play to their end, stretched or not.
TEST_F(PlayerEngineTest, ItemsOfTheHighestRatesPlayToTheirEnd) {
    ASSERT_TRUE(m_carts.AddCart("0020", 1.0, QString(), 0.0, 0.0, 384000));
    for (const float ratio : {1.0f, 0.9f}) {
        IPlayer& player = *Players().Player(1);
        player.SetTimeStretchRatio(ratio);
        HDItemPtr item = Item("0020");
        item->SetTimeStretchRatio(0.0f);
        ASSERT_TRUE(player.Play(item, true)) << ratio;
        EXPECT_NEAR(player.SecondsRemaining(), ratio, 0.001) << ratio;
        RunClock(1000);
        ASSERT_TRUE(WaitUntil([&] { return player.Status() == kStatusEmpty; })) << ratio;
        EXPECT_NEAR(player.LastPlayLogEntry()->SecondsPlayed(), ratio, 0.001) << ratio;
    }
}

TEST_F(PlayerEngineTest, CloseItemRaisesEmptyBeforeItReturns) {
    ASSERT_TRUE(m_carts.AddCart("0001", 2.0));
    ASSERT_TRUE(m_carts.AddCart("0002", 2.0));
    PlayerEventLog log(Players());
    IPlayer& single = *Players().Player(1);
    IPlayer& list = *Players().Player(2);
    single.Play(Item("0001"), true);
    list.ListAddList(*List({"0001", "0002"}));
    list.ItemList()->CueItems(100);
    list.Play(nullptr, true);
    RunClock(500);
    ASSERT_TRUE(PlayedUpTo(list, 0.5));
    log.Clear();

    ASSERT_TRUE(single.CloseItem(0.0f));
    EXPECT_EQ(log.Codes(1), QList<int>{kEventEmpty});
    EXPECT_EQ(single.Status(), kStatusEmpty);
    EXPECT_NEAR(single.LastPlayLogEntry()->SecondsPlayed(), 0.5, 0.001);

    // The list item that was cut short is finished first, so that its play is logged.
    ASSERT_TRUE(list.CloseItem(0.0f));
    EXPECT_EQ(log.Codes(2), (QList<int>{kEventListItemFinished, kEventEmpty}));
    EXPECT_NEAR(list.ItemList()->PreviousListItemPlayLog()->SecondsPlayed(), 0.5, 0.001);

    // Nothing of the closed plays arrives later.
    log.Clear();
    RunClock(3000);
    QCoreApplication::processEvents();
    EXPECT_TRUE(log.Codes().isEmpty());
    EXPECT_FALSE(single.CloseItem(0.0f));
}

TEST_F(PlayerEngineTest, ListenerMayLoadThePlayerAgainOnEmpty) {
    ASSERT_TRUE(m_carts.AddCart("0001", 0.3));
    ASSERT_TRUE(m_carts.AddCart("0002", 0.3));
    IPlayer& player = *Players().Player(1);
    QObject::connect(
        &Players(), &IPlayers::PlayerEvent,
        [&](int, int code, const QString& reference, float, float, const QString&, const QString&) {
            if (code == kEventEmpty && reference == "0001")
                player.Cue(Item("0002"), true);
        });
    player.Play(Item("0001"), true);
    RunClock(400);
    ASSERT_TRUE(WaitUntil([&] { return player.Status() == kStatusCued; }));
    EXPECT_EQ(player.CurrentItemReference(), "0002");
}

TEST_F(PlayerEngineTest, MissingFileIsSkippedAndTheListGoesOn) {
    ASSERT_TRUE(m_carts.AddCart("0001", 0.4));
    ASSERT_TRUE(m_carts.AddMissingCart("0002"));
    ASSERT_TRUE(m_carts.AddCart("0003", 0.4));
    PlayerEventLog log(Players());
    IPlayer& player = *Players().Player(1);
    player.ListAddList(*List({"0001", "0002", "0003"}));
    player.ItemList()->CueItems(100);
    player.Play(nullptr, true);
    RunClock(1000);
    ASSERT_TRUE(WaitUntil([&] { return player.Status() == kStatusEmpty; }));

    EXPECT_EQ(log.Codes(),
              (QList<int>{kEventLoaded, kEventCued, kEventPlaying, kEventListItemStarted,
                          kEventListItemFinished, kEventError, kEventListItemStarted,
                          kEventExtroReached, kEventListItemFinished, kEventEmpty}));
    const auto error = std::find_if(log.Entries().cbegin(), log.Entries().cend(),
                                    [](const auto& entry) { return entry.Code == kEventError; });
    EXPECT_EQ(error->Value1, 2.0f);
    EXPECT_EQ(error->Value2, float(kErrorUnreadableFile));
    EXPECT_TRUE(error->Text.contains("0002"));
    EXPECT_EQ(error->Reference, "0002") << "the event names the cart that failed";
}

TEST_F(PlayerEngineTest, MissingLastItemStillEndsTheBreak) {
    ASSERT_TRUE(m_carts.AddCart("0001", 0.4));
    ASSERT_TRUE(m_carts.AddMissingCart("0002"));
    PlayerEventLog log(Players());
    IPlayer& player = *Players().Player(1);
    player.ListAddList(*List({"0001", "0002"}));
    player.ItemList()->CueItems(100);
    player.Play(nullptr, true);
    RunClock(600);
    ASSERT_TRUE(WaitUntil([&] { return player.Status() == kStatusEmpty; }));
    EXPECT_EQ(log.Codes(),
              (QList<int>{kEventLoaded, kEventCued, kEventPlaying, kEventListItemStarted,
                          kEventExtroReached, kEventListItemFinished, kEventError, kEventEmpty}));
    const auto error = std::find_if(log.Entries().cbegin(), log.Entries().cend(),
                                    [](const auto& entry) { return entry.Code == kEventError; });
    EXPECT_EQ(error->Reference, "0002");
}

TEST_F(PlayerEngineTest, SingleMissingItemEmptiesThePlayerAtOnce) {
    ASSERT_TRUE(m_carts.AddMissingCart("0002"));
    PlayerEventLog log(Players());
    IPlayer& player = *Players().Player(3);
    ASSERT_TRUE(player.Play(Item("0002"), true));
    RunClock(40);
    ASSERT_TRUE(WaitUntil([&] { return player.Status() == kStatusEmpty; }));
    EXPECT_EQ(log.Codes(),
              (QList<int>{kEventPlaying, kEventError, kEventExtroReached, kEventEmpty}));
}

TEST_F(PlayerEngineTest, FourPlayersStartedInOneHandlerStartTogether) {
    for (int i = 1; i <= 4; ++i)
        ASSERT_TRUE(m_carts.AddCart(QStringLiteral("000%1").arg(i), 1.0 + i * 0.1));
    cPlayers& players = Players();
    for (int i = 1; i <= 4; ++i) {
        players.Player(i)->SetTimeStretchRatio(0.95f);
        HDItemPtr item = Item(QStringLiteral("000%1").arg(i));
        item->SetTimeStretchRatio(0.0f);
        ASSERT_TRUE(players.Player(i)->Cue(item, true));
    }
    QCoreApplication::processEvents();
    for (int i = 1; i <= 4; ++i)
        players.Player(i)->Play(nullptr, true);
    RunClock(100);
    ASSERT_TRUE(WaitUntil([&] { return players.PlayerAt(4)->Position() > 0.05f; }));

    const qint64 first = players.Engine()->Stream(1)->StartedAtOutputFrame();
    ASSERT_GE(first, 0);
    for (int i = 2; i <= 4; ++i)
        EXPECT_LE(std::abs(players.Engine()->Stream(i)->StartedAtOutputFrame() - first), 480) << i;
}

// A break's players are all on their way to the device before the lamps and labels that follow
// a start are set.
TEST_F(PlayerEngineTest, ReportsHeldUntilTheCommitFollowTheStartsInTheirOrder) {
    cPlayers& players = Players();
    for (int i = 1; i <= 2; ++i) {
        ASSERT_TRUE(m_carts.AddCart(QStringLiteral("000%1").arg(i), 1.0));
        ASSERT_TRUE(players.Player(i)->Cue(Item(QStringLiteral("000%1").arg(i)), true));
    }
    QCoreApplication::processEvents();
    PlayerEventLog log(players);
    QList<bool> startedWhenReported;
    QObject::connect(&players, &IPlayers::PlayerEvent, &players, [&](int player, int code) {
        const cPlayerStream& stream = *players.Engine()->Stream(player);
        if (code == kEventPlaying)
            startedWhenReported.append(stream.IsWaitingToStart() || stream.IsPlaying());
    });

    players.HoldReportsUntilCommit();
    ASSERT_TRUE(players.Player(1)->Play(nullptr, true));
    players.Player(2)->SetVolume(50);
    ASSERT_TRUE(players.Player(2)->Play(nullptr, true));
    EXPECT_TRUE(log.Entries().isEmpty());
    EXPECT_EQ(players.Player(2)->Status(), kStatusPlaying) << "the status is not held back";

    players.CommitStarts();
    ASSERT_EQ(log.Entries().size(), 3);
    EXPECT_EQ(log.Entries()[0].Player, 1);
    EXPECT_EQ(log.Entries()[0].Code, kEventPlaying);
    EXPECT_EQ(log.Entries()[1].Player, 2);
    EXPECT_EQ(log.Entries()[1].Code, kEventVolumeChanged);
    EXPECT_EQ(log.Entries()[2].Player, 2);
    EXPECT_EQ(log.Entries()[2].Code, kEventPlaying);
    EXPECT_EQ(startedWhenReported, (QList<bool>{true, true}));

    // Once passed on, reports go out as they come again.
    players.Player(1)->SetVolume(40);
    EXPECT_EQ(log.Entries().size(), 4);
}

TEST_F(PlayerEngineTest, HeldReportsGoOutAtTheNextTurnOfTheEventLoopWhenNoCommitComes) {
    ASSERT_TRUE(m_carts.AddCart(QStringLiteral("0001"), 1.0));
    cPlayers& players = Players();
    ASSERT_TRUE(players.Player(1)->Cue(Item(QStringLiteral("0001")), true));
    QCoreApplication::processEvents();
    PlayerEventLog log(players);

    players.HoldReportsUntilCommit();
    ASSERT_TRUE(players.Player(1)->Play(nullptr, true));
    EXPECT_FALSE(log.Has(kEventPlaying));
    QCoreApplication::processEvents();
    EXPECT_EQ(log.Codes(), QList<int>{kEventPlaying});
    RunClock(100);
    EXPECT_TRUE(WaitUntil([&] { return players.PlayerAt(1)->Position() > 0.05f; }));
}

TEST_F(PlayerEngineTest, PauseHoldsThePositionAndPlayResumes) {
    ASSERT_TRUE(m_carts.AddCart("0001", 1.0));
    PlayerEventLog log(Players());
    IPlayer& player = *Players().Player(1);
    player.Play(Item("0001"), true);
    RunClock(300);
    ASSERT_TRUE(PlayedUpTo(player, 0.3));
    ASSERT_TRUE(player.Pause());
    RunClock(2000);
    EXPECT_NEAR(player.Position(), 0.3, 0.02);
    EXPECT_EQ(player.Status(), kStatusPaused);
    ASSERT_TRUE(player.Play(nullptr, true));
    RunClock(800);
    ASSERT_TRUE(WaitUntil([&] { return player.Status() == kStatusEmpty; }));
    // The resume is no new start: listeners must not run the item's start command again.
    const auto starts = std::count_if(log.Entries().cbegin(), log.Entries().cend(),
                                      [](const auto& e) { return e.Code == kEventPlaying; });
    EXPECT_EQ(starts, 2);
    EXPECT_EQ(log.Entries()[0].Value2, 1.0f);
    const auto resume = std::find_if(log.Entries().cbegin() + 1, log.Entries().cend(),
                                     [](const auto& e) { return e.Code == kEventPlaying; });
    EXPECT_EQ(resume->Value2, 0.0f);
}

TEST_F(PlayerEngineTest, FadeEndsThePlayAfterItsLength) {
    ASSERT_TRUE(m_carts.AddCart("0001", 3.0));
    IPlayer& player = *Players().Player(1);
    player.Play(Item("0001"), true);
    RunClock(200);
    ASSERT_TRUE(PlayedUpTo(player, 0.2));
    ASSERT_TRUE(player.Fade(player.Position(), 0.5f, 3));
    RunClock(400);
    EXPECT_EQ(player.Status(), kStatusPlaying);
    RunClock(200);
    ASSERT_TRUE(WaitUntil([&] { return player.Status() == kStatusEmpty; }));
    EXPECT_NEAR(player.LastPlayLogEntry()->SecondsPlayed(), 0.7, 0.02);
}

TEST_F(PlayerEngineTest, IntroEventsAndPhases) {
    ASSERT_TRUE(m_carts.AddCart("0001", 1.0, QString(), 0.0, 0.3));
    PlayerEventLog log(Players());
    IPlayer& player = *Players().Player(1);
    player.Cue(Item("0001"), true);
    EXPECT_EQ(player.PlayPhase(), kPhaseIntro);
    player.Play(nullptr, true);
    RunClock(200);
    ASSERT_TRUE(PlayedUpTo(player, 0.2));
    EXPECT_EQ(player.PlayPhase(), kPhaseIntro);
    RunClock(200);
    ASSERT_TRUE(WaitUntil([&] { return log.Has(kEventIntroEnded); }));
    EXPECT_EQ(player.PlayPhase(), kPhaseBody);
    EXPECT_EQ(log.Codes(),
              (QList<int>{kEventCued, kEventPlaying, kEventIntroStarted, kEventIntroEnded}));
}

// A check of the time left (a split's near end) runs on the time reports: one falls as each
// tenth of a second remains, and the time left it reads then is already under that tenth.
TEST_F(PlayerEngineTest, TimeReportsFallAsEachTenthOfASecondRemains) {
    ASSERT_TRUE(m_carts.AddCart("0001", 3.4));
    PlayerEventLog log(Players());
    IPlayer& player = *Players().Player(1);
    std::vector<float> remainingWhenReported;
    QObject::connect(
        &Players(), &IPlayers::PlayerEvent, &Players(),
        [&](int number, int code, const QString&, float, float, const QString&, const QString&) {
            if (number == 1 && code == kEventTimeReport)
                remainingWhenReported.push_back(player.SecondsRemaining());
        });
    player.Play(Item("0001"), true);
    RunClock(3600);
    ASSERT_TRUE(WaitUntil([&] { return player.Status() == kStatusEmpty; }));
    std::vector<float> remaining;
    for (const auto& entry : log.Entries()) {
        if (entry.Code != kEventTimeReport)
            continue;
        EXPECT_NEAR(entry.Value1 + entry.Value2, 3.4, 0.01);
        remaining.push_back(entry.Value2);
    }
    ASSERT_GE(remaining.size(), 30u);
    ASSERT_EQ(remainingWhenReported.size(), remaining.size());
    for (size_t i = 0; i < remaining.size(); ++i) {
        SCOPED_TRACE(i);
        if (i > 0) {
            EXPECT_LT(remaining[i], remaining[i - 1]);
        }
        EXPECT_LE(remainingWhenReported[i], remaining[i] + 0.001f);
    }
}

// Each time report wakes the main thread: with nobody listening to the players' events the
// engine sends none, a listener turns them on at once, and they stop once it has gone. The
// position moves on either way.
TEST_F(PlayerEngineTest, TimeReportsGoOutOnlyWhileSomeoneListens) {
    ASSERT_TRUE(m_carts.AddCart("0001", 5.0));
    int sent = 0;
    QObject::connect(Players().Engine(), &cAudioEngine::StreamEventRaised, &Players(),
                     [&](const StreamEvent& event) {
                         if (event.Code == kEventTimeReport)
                             ++sent;
                     });
    IPlayer& player = *Players().Player(1);
    // The clock's time is made up as the decoder catches up: each step ends once it has played
    // and the players have heard what it raised. A report turns the reports off only when it is
    // heard, so a step must not end with one still on its way: the next step's first tick would
    // send another.
    const auto playTo = [&](qint64 milliseconds, float position) {
        RunClock(milliseconds);
        const bool reached = WaitUntil([&] { return player.Position() >= position - 0.01f; });
        QCoreApplication::sendPostedEvents();
        return reached;
    };
    ASSERT_TRUE(player.Play(Item("0001"), false));
    ASSERT_TRUE(playTo(1000, 1.0f));
    EXPECT_EQ(sent, 0);

    auto listener = std::make_unique<PlayerEventLog>(Players());
    ASSERT_TRUE(playTo(1000, 2.0f));
    EXPECT_GE(listener->Count(kEventTimeReport), 9);
    EXPECT_GE(sent, 9);

    listener.reset();
    ASSERT_TRUE(playTo(200, 2.2f));
    // What was raised before the engine heard that nobody listens is all delivered first: on a
    // busy machine it may still be on its way.
    QCoreApplication::sendPostedEvents();
    const int afterListenerWent = sent;
    ASSERT_TRUE(playTo(1000, 3.2f));
    EXPECT_EQ(sent, afterListenerWent);
}

TEST_F(PlayerEngineTest, FindsPlayersByItemAndStatus) {
    ASSERT_TRUE(m_carts.AddCart("0001", 1.0));
    ASSERT_TRUE(m_carts.AddCart("0002", 1.0));
    cPlayers& players = Players();
    players.Player(2)->Cue(Item("0001"), true);
    players.Player(3)->ListAddList(*List({"0002"}));
    EXPECT_EQ(players.FindPlayerWithItem("0001", 0), 2);
    EXPECT_EQ(players.FindPlayerWithItem("0002", 0), 3);
    EXPECT_EQ(players.FindPlayerWithItem("0001", 2), 0);
    EXPECT_TRUE(players.IsItemInPlayer("0002", 0));
    EXPECT_FALSE(players.IsItemInPlayer("0003", 0));
    EXPECT_EQ(players.FindPlayerByStatus(kStatusEmpty, -1, -1, 0), 1);
    EXPECT_EQ(players.FindPlayerByStatus(kStatusEmpty, 2, -1, 0), 4);
    EXPECT_EQ(players.FindPlayerByStatus(kStatusCued, -1, -1, 0), 2);
    EXPECT_EQ(players.FindPlayerByStatus(kStatusCued, -1, 1, 0), 0);
    EXPECT_EQ(players.Player(0), nullptr);
    EXPECT_EQ(players.Player(5), nullptr);
}

TEST_F(PlayerEngineTest, KeyEjectCanBeRefused) {
    ASSERT_TRUE(m_carts.AddCart("0001", 1.0));
    cPlayers& players = Players();
    players.Player(1)->Play(Item("0001"), true);
    bool allow = false;
    QObject::connect(&players, &IPlayers::CheckPlayerKeyCommand,
                     [&](int, int, bool& answer) { answer = allow; });
    EXPECT_FALSE(players.KeyCommand(1, kKeyCommandEject));
    EXPECT_EQ(players.Player(1)->Status(), kStatusPlaying);
    allow = true;
    EXPECT_TRUE(players.KeyCommand(1, kKeyCommandEject));
    EXPECT_EQ(players.Player(1)->Status(), kStatusEmpty);
}

TEST_F(PlayerEngineTest, EmptyListIsRefused) {
    IPlayer& player = *Players().Player(1);
    EXPECT_FALSE(player.ListAddList(*IItemList::Create()));
    EXPECT_FALSE(player.ItemList()->CueItems(100));
    EXPECT_FALSE(player.Play(nullptr, true));
    EXPECT_EQ(player.Status(), kStatusEmpty);
}

// The user-interface thread is held while the second item of a break starts: time has moved on
// by the time it hears of it. The as-run records still take the time each item's first frame
// played, and the break's its first item's.
TEST_F(PlayerEngineTest, AsRunRecordsTakeTheTimeEachItemStartedNotWhenItWasHeardOf) {
    ASSERT_TRUE(m_carts.AddCart("0001", 0.4));
    ASSERT_TRUE(m_carts.AddCart("0002", 1.0));
    IPlayer& player = *Players().Player(1);
    ASSERT_TRUE(player.ListAddList(*List({"0001", "0002"})));
    ASSERT_TRUE(player.ItemList()->CueItems(100));
    PlayerEventLog log(Players());
    const QDateTime start = Clock::now();
    ASSERT_TRUE(player.Play(nullptr, true));
    RunClock(100);
    // The first item's start is heard before the hold, however slowly its report comes.
    ASSERT_TRUE(WaitUntil([&] { return log.Count(kEventListItemStarted) == 1; }));

    Clock::advance(1200); // nothing is handled meanwhile
    ASSERT_TRUE(PlayedUpTo(player, 1.3));
    const PlayLogEntryPtr first = player.ItemList()->PreviousListItemPlayLog();
    RunClock(200);
    ASSERT_TRUE(WaitUntil([&] { return player.Status() == kStatusEmpty; }));
    const PlayLogEntryPtr second = player.ItemList()->PreviousListItemPlayLog();
    ASSERT_TRUE(first && second && player.LastPlayLogEntry());
    const auto msAfterStart = [&](const PlayLogEntryPtr& entry) {
        return start.msecsTo(entry->StartDateTime().toDateTime());
    };
    // The engine stamps in real time: however long a loaded machine takes to tell the main
    // thread of a start makes its stamp that much early, never late. Each stamp is held nearer
    // its own item's start than to the other times it could wrongly take: the second item's
    // stamp would be 400 ms early at the break's start and 900 ms late when it was heard.
    const auto expectStartedAt = [&](const PlayLogEntryPtr& entry, qint64 ms) {
        EXPECT_LE(msAfterStart(entry), ms + 1); // the stamps are cut to the millisecond
        EXPECT_GT(msAfterStart(entry), ms - 200);
    };
    expectStartedAt(first, 0);
    expectStartedAt(second, 400);
    expectStartedAt(player.LastPlayLogEntry(), 0);
    EXPECT_NEAR(second->SecondsPlayed(), 1.0f, 0.01f);
}

// A list plays past its first item's end in one step of the clock, as when the user-interface
// thread is busy: the engine raises the first item's end, the second's start and the time
// reports, and the act runs as the first of them reaches the main thread, the rest still on
// their way.
class ReportsOnTheirWay : public PlayerEngineTest {
protected:
    void SetUp() override {
        PlayerEngineTest::SetUp();
        ASSERT_TRUE(m_carts.AddCart("0001", 0.4));
        ASSERT_TRUE(m_carts.AddCart("0002", 1.0));
        listener = std::make_unique<PlayerEventLog>(Players(2));
        IPlayer& player = *Players().Player(1);
        ASSERT_TRUE(player.ListAddList(*List({"0001", "0002"})));
        ASSERT_TRUE(player.ItemList()->CueItems(100));
        ASSERT_TRUE(player.Play(nullptr, true));
        RunClock(100);
        // The decoder has caught up once the first item's start is heard.
        ASSERT_TRUE(WaitUntil([&] { return listener->Count(kEventListItemStarted) == 1; }));
        QCoreApplication::sendPostedEvents();
    }

    // The reports of the step are all raised in one tick of the silent output, before any of
    // them is handed over; the act may close the engine that hands them over.
    void ActWhileOnTheirWay(std::function<void()> act) {
        bool acted = false;
        QObject reached;
        QObject::connect(Players().Engine(), &cAudioEngine::StreamEventRaised, &reached,
                         [&](const StreamEvent& event) {
                             if (event.Position > 0.15 && !std::exchange(acted, true))
                                 act();
                         });
        Clock::advance(450);
        ASSERT_TRUE(WaitUntil([&] { return acted; }));
        QCoreApplication::sendPostedEvents();
    }

    std::unique_ptr<PlayerEventLog> listener;
};

// The program's end: its listeners go, then the players close, with the reports still on their
// way. They go with the players: nothing reaches anyone after the close, and the collection goes
// on answering.
TEST_F(ReportsOnTheirWay, AreLetGoWithThePlayersThatClose) {
    ActWhileOnTheirWay([&] {
        listener.reset();
        Players().Close();
    });
    PlayerEventLog afterTheClose(Players());
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(afterTheClose.Entries().isEmpty());
    EXPECT_EQ(Players().Count(), 0);
    EXPECT_EQ(Players().Player(1), nullptr);
}

// New audio settings make the players again: the old engine's reports reach none of the new
// players, though the first of them is loaded as the old one was.
TEST_F(ReportsOnTheirWay, ReachNoneOfThePlayersMadeAgain) {
    FakeAudioSettings settings(2);
    IPlayer* fresh = nullptr;
    ActWhileOnTheirWay([&] {
        Players().SetAudioSettings(&settings);
        fresh = Players().Player(1);
        ASSERT_TRUE(fresh->ListAddList(*List({"0001", "0002"})));
        ASSERT_TRUE(fresh->ItemList()->CueItems(100));
        listener->Clear();
    });
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(listener->Codes().isEmpty()) << listener->Codes().size();
    EXPECT_EQ(listener->Count(kEventTimeReport), 0);
    EXPECT_EQ(fresh->ItemList()->ListIndex(), 0);
    EXPECT_EQ(fresh->Status(), kStatusCued);
}

} // namespace
