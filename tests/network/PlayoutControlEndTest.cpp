/*
 * Checks what ending the play-out client's control does on a master with one loaded split and the
 * real engine. The fixture gives cart groups 7 and 8 of split 1 a 30-second cart each, long enough
 * to keep playing through a test, then connects a slave and the play-out client. Ending control,
 * whether by release or by a lost connection, empties the cued group's player, leaves the playing
 * one going and sends the slave a line to drop all cued groups. A last test checks that a client
 * reset while its question waits on the store's first read does not hold up the next client.
 */
#include "HeldCartStore.h"
#include "PlayerCodes.h"
#include "PlayoutMasterFixture.h"

#include <optional>

namespace {

// The play-out system's control link on a loaded split with the real engine: what the end of
// its control leaves playing and what it tells the network.
class PlayoutControlEnd : public PlayoutMasterFixture {
protected:
    void SetUp() override {
        PlayoutMasterFixture::SetUp();
        ASSERT_TRUE(carts.AddCart("2001", 30.0, "Jingle"));
        ASSERT_TRUE(carts.AddCart("2002", 30.0, "Sting"));
        makeMaster();
        loadSplits(1);
        cSplit& split = *splits.Split(1);
        split.GetCartGroupSplit(7)->SetHDReferences({"2001"});
        split.GetCartGroupSplit(8)->SetHDReferences({"2002"});
        connectSlave();
        connectPlayout();
    }
    // Slots count from the split's primary group player: slot 1 is that player and slot 2 the next
    // one.
    IPlayer& groupPlayer(int slot) {
        return *engine->Player(splits.Split(1)->CartGroupPrimaryPlayer() + slot - 1);
    }
};

TEST_F(PlayoutControlEnd, CuedGroupsAreEjectedAndTheNetworkToldWhilePlayingGroupsGoOn) {
    ASSERT_TRUE(splits.CartGroupPlay(7, false, 0));
    ASSERT_TRUE(splits.CartGroupCue(8, false, 0));
    ASSERT_EQ(groupPlayer(1).Status(), PlayerCodes::kStatusPlaying);
    ASSERT_EQ(groupPlayer(2).Status(), PlayerCodes::kStatusCued);

    playout.releaseControl();
    ASSERT_TRUE(waitFor([&] { return !master->HasMaster(); }));
    EXPECT_EQ(groupPlayer(2).Status(), PlayerCodes::kStatusEmpty) << "the cued group stays cued";
    EXPECT_EQ(groupPlayer(1).Status(), PlayerCodes::kStatusPlaying);
    EXPECT_TRUE(slave.waitForLine("CG DUMPALLCUED"));
    EXPECT_TRUE(master->CommLogText().contains("MsgOut:[T:Tavrin]:CG DUMPED ALLCUED"));
}

TEST_F(PlayoutControlEnd, ALostConnectionEndsControlTheSameWay) {
    ASSERT_TRUE(splits.CartGroupCue(8, false, 0));
    playout.disconnectFromServer();
    ASSERT_TRUE(waitFor([&] { return !master->HasMaster(); }));
    EXPECT_EQ(groupPlayer(2).Status(), PlayerCodes::kStatusEmpty);
    EXPECT_TRUE(slave.waitForLine("CG DUMPALLCUED"));
}

// A play-out system that resets while its question waits for the item store's first read: the
// next one takes control at once, and hears none of the first one's answers.
TEST_F(PlayoutControlEnd, AClientThatResetsWhileItsQuestionWaitsLetsTheNextTakeControlAtOnce) {
    std::optional<HeldCartStore> held;
    held.emplace(carts.Store().AudioFolder());
    splits.SetEngine({engine.get(), &audioSettings, &held->Store()});
    // The count of processed play-out lines is taken before the two questions, so the wait below
    // proves at least one of them reached the processor before the reset.
    const qsizetype handled = master->CommLogText().count(QStringLiteral("PrcMsg:[F:Tavrin]"));
    playout.send("GET LOG BL,2010-11-15T09:30:00");
    playout.send("GET LOG BLS,2010-11-15T10:00:00");
    ASSERT_TRUE(waitFor([&] {
        return master->CommLogText().count(QStringLiteral("PrcMsg:[F:Tavrin]")) > handled;
    }));
    // The reset drops the first client while its questions are still waiting on the held store.
    playout.reset();

    FakePlayoutClient next;
    ASSERT_TRUE(
        next.connectTo("127.0.0.1", static_cast<quint16>(master->PlayoutLink().ListeningPort())));
    next.hello("Studio 2", "Backup");
    next.requestControl();
    EXPECT_TRUE(waitFor([&] { return next.granted(); }))
        << "denied while the store still reads: " << next.denials();
    EXPECT_TRUE(held->Holding()) << "control came before the store answered";
    EXPECT_EQ(next.denials(), 0);
    held->Go();

    // The new client's own question is answered, and only that one.
    next.send("GET LOG BL,2010-11-15T11:00:00");
    const auto answers = [&] {
        QStringList found;
        for (const QString& line : next.lines()) {
            if (line.startsWith(QStringLiteral("SET LOG BL")))
                found << line.section(QLatin1Char(','), 0, 1);
        }
        return found;
    };
    ASSERT_TRUE(waitFor([&] { return !answers().isEmpty(); }))
        << next.lines().join('\n').toStdString();
    // ZZMARK is relayed to the slave after the lines before it. Once the slave has it, a stray
    // answer to the first client's questions would have had its chance to arrive.
    next.send("ZZMARK");
    ASSERT_TRUE(slave.waitForLine("ZZMARK"));
    EXPECT_EQ(answers(), QStringList{"SET LOG BL,2010-11-15T11:00:00"});
    EXPECT_TRUE(master->HasMaster());
    // The fixture's store is restored while the optional still holds the held store.
    splits.SetEngine({engine.get(), &audioSettings, &carts.Store()});
}

} // namespace
