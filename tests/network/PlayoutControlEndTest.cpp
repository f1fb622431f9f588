#include "PlayerCodes.h"
#include "PlayoutMasterFixture.h"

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

} // namespace
