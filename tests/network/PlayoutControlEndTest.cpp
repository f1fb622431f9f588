#include "FakePlayoutClient.h"
#include "NetworkFixture.h"
#include "PlayerCodes.h"
#include "PlayoutFixture.h"
#include "uNetControlServer.h"

namespace {

// The play-out system's control link on a loaded split with the real engine: what the end of
// its control leaves playing and what it tells the network.
class PlayoutControlEnd : public PlayoutFixture {
protected:
    void SetUp() override {
        PlayoutFixture::SetUp();
        ASSERT_TRUE(carts.AddCart("2001", 30.0, "Jingle"));
        ASSERT_TRUE(carts.AddCart("2002", 30.0, "Sting"));
        master = std::make_unique<frmNetworkMaster>(&splits);
        splits.SetLinks({master.get(), &journal, &playoutGeneral, {}, &dialog});
        loadSplits(1);
        cSplit& split = *splits.Split(1);
        split.GetCartGroupSplit(7)->SetHDReferences({"2001"});
        split.GetCartGroupSplit(8)->SetHDReferences({"2002"});

        cNetworkControl& links = splits.Settings().NetworkControl();
        links.SetMasterMode(nmTavrin);
        links.SetMasterTavrinControlPort(0);
        links.SetAllowSlaveConnections(true);
        master->PlayoutLink().SetListenAddress(QHostAddress::LocalHost);
        master->RemoteLink().SetListenAddress(QHostAddress::LocalHost);
        master->SetNetworkPort(0);
        ASSERT_TRUE(master->InitialiseNetworkSockets(true));
        ASSERT_TRUE(slave.connectTo(static_cast<quint16>(master->RemoteLink().ListeningPort())));
        slave.greet("TavrinNet3", "{S}");
        ASSERT_TRUE(settle(slave));
        ASSERT_TRUE(playout.connectTo("127.0.0.1",
                                      static_cast<quint16>(master->PlayoutLink().ListeningPort())));
        playout.hello("Studio 1", "Live");
        playout.requestControl();
        ASSERT_TRUE(waitFor([&] { return master->HasMaster(); }));
    }
    void TearDown() override {
        master.reset();
        PlayoutFixture::TearDown();
    }
    IPlayer& groupPlayer(int slot) {
        return *engine->Player(splits.Split(1)->CartGroupPrimaryPlayer() + slot - 1);
    }

    std::unique_ptr<frmNetworkMaster> master;
    RawPeer slave;
    FakePlayoutClient playout;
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
