#pragma once

#include "FakePlayoutClient.h"
#include "NetworkFixture.h"
#include "PlayoutFixture.h"
#include "uNetControlServer.h"

#include <memory>

// A network master on loaded splits that listens on loopback for slaves and for the play-out
// system's control link, with one slave and the play-out system to connect to it.
class PlayoutMasterFixture : public PlayoutFixture {
protected:
    void TearDown() override {
        master.reset();
        PlayoutFixture::TearDown();
    }

    void makeMaster() {
        master = std::make_unique<frmNetworkMaster>(&splits);
        splits.SetLinks({master.get(), &journal, &playoutGeneral, {}, &dialog});
    }

    // The master listens and the slave has joined it.
    void connectSlave() {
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
    }

    // The play-out system has connected and taken control.
    void connectPlayout() {
        ASSERT_TRUE(playout.connectTo("127.0.0.1",
                                      static_cast<quint16>(master->PlayoutLink().ListeningPort())));
        playout.hello("Studio 1", "Live");
        playout.requestControl();
        ASSERT_TRUE(waitFor([&] { return master->HasMaster(); }));
    }

    std::unique_ptr<frmNetworkMaster> master;
    RawPeer slave;
    FakePlayoutClient playout;
};
