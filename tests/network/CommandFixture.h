#pragma once

#include "NetworkFixture.h"
#include "PlayoutFixture.h"

#include <QSignalSpy>

// A network computer with a two-split profile on the real engine: splits "North" (chain A)
// and "South" (chain B), each with breaks at 09:30, 10:00 and 10:30 of 15 November 2010, the
// 09:30 break current; cart groups with names, carts and a required length. Its network master
// window follows a raw master peer and has two raw slaves, all over loopback.
//
// Break lengths: 09:30 is 2 s in North and 1 s in South, 10:00 and 10:30 are 1 s in both.
class CommandFixture : public PlayoutFixture {
protected:
    static constexpr const char* kOwnGUID = "{0000-OWN}";

    void SetUp() override {
        PlayoutFixture::SetUp();
        ASSERT_TRUE(carts.AddCart("1001", 1.0, "Bread"));
        ASSERT_TRUE(carts.AddCart("1002", 1.0, "Milk"));
        ASSERT_TRUE(carts.AddCart("1003", 1.0, "Jam"));
        ASSERT_TRUE(carts.AddCart("1004", 2.0, "Tea"));
        master = std::make_unique<frmNetworkMaster>(&splits);
        splits.SetLinks({master.get(), &journal, &playoutGeneral, {}, &dialog});
        configureSplit(1, "A", {{"General", "SplitName", "North"}});
        configureSplit(2, "B", {{"General", "SplitName", "South"}});
        ASSERT_TRUE(splits.Settings().ReadSettings(kProfile));
        ASSERT_TRUE(loadProfile(2));
        writeDay(1, breakLines(1, "09:30:00", {{"1001", 1}, {"1002", 1}}) + QStringList{""} +
                        breakLines(1, "10:00:00", {{"1003", 1}}) + QStringList{""} +
                        breakLines(1, "10:30:00", {{"1003", 1}}));
        writeDay(2, breakLines(2, "09:30:00", {{"1001", 1}}) + QStringList{""} +
                        breakLines(2, "10:00:00", {{"1003", 1}}) + QStringList{""} +
                        breakLines(2, "10:30:00", {{"1003", 1}}));
        openDayAt("09:30:00");
        nameCartGroups();
        splits.Settings().SetGUID(kOwnGUID);

        settings().SetAllowSlaveConnections(true);
        ASSERT_TRUE(followRawMaster(*master, settings(), up));
        for (RawPeer* peer : {&a, &b}) {
            ASSERT_TRUE(peer->connectTo(port()));
            peer->greet("TavrinNet3", peer == &a ? "{A}" : "{B}");
            ASSERT_TRUE(settle(*peer));
        }
        ASSERT_TRUE(settle(up));
        for (RawPeer* peer : {&up, &a, &b})
            peer->lines().clear();
    }
    void TearDown() override {
        master.reset();
        PlayoutFixture::TearDown();
    }

    // Group 12 is named (with a comma and a bar) and stretched to 30 s; group 7 has no name
    // but holds a cart of 2 s in North and one of 1 s in South; ranges 1 and 3 are named.
    void nameCartGroups() {
        cSettings& profile = splits.Settings();
        profile.SetTimeStretchCartGroups(true);
        profile.CartGroup(12)->SetGroupName(QStringLiteral("Morning, ads|1"));
        profile.CartGroup(12)->SetRequiredLength(30.0f);
        splits.Split(1)->GetCartGroupSplit(7)->SetHDReferences({QStringLiteral("1004")});
        splits.Split(2)->GetCartGroupSplit(7)->SetHDReferences({QStringLiteral("1001")});
        for (int range = 1; range <= cSettings::kNumberRanges; ++range)
            profile.SetCartGroupRangeName(range, QString());
        profile.SetCartGroupRangeName(1, QStringLiteral("Breakfast"));
        profile.SetCartGroupRangeName(3, QStringLiteral("Drive, time"));
    }
    void forgetCartGroups() {
        cSettings& profile = splits.Settings();
        profile.CartGroup(12)->SetGroupName(QString());
        splits.Split(1)->GetCartGroupSplit(7)->SetHDReferences({});
        splits.Split(2)->GetCartGroupSplit(7)->SetHDReferences({});
    }

    cNetworkControl& settings() { return splits.Settings().NetworkControl(); }
    quint16 port() const { return static_cast<quint16>(master->RemoteLink().ListeningPort()); }
    RawPeer& peer(char name) { return name == 'M' ? up : name == 'A' ? a : b; }

    // What one line did: the lines its source received back (pings aside) and which of the
    // other peers ("M", "A", "B") received the line itself.
    struct Outcome {
        QStringList answers;
        QString receivers;
    };
    Outcome send(const QString& line, char source) {
        for (RawPeer* p : {&up, &a, &b})
            p->lines().clear();
        peer(source).send(line);
        return outcomeOf(line, source);
    }
    // What the line sent did, once its source has been answered.
    Outcome outcomeOf(const QString& line, char source) {
        EXPECT_TRUE(settle(peer(source)));
        peer(source).send("ZZMARK"); // always passed on, after the line
        Outcome outcome;
        for (char name : {'M', 'A', 'B'}) {
            if (name == source)
                continue;
            EXPECT_TRUE(peer(name).waitForLine("ZZMARK")) << name;
            if (peer(name).lines().contains(line))
                outcome.receivers += name;
        }
        EXPECT_TRUE(settle(peer(source)));
        for (const QString& answer : peer(source).lines())
            if (answer != "*" && answer != "ZZMARK")
                outcome.answers.append(answer);
        return outcome;
    }

    static QString dayText() { return QString::number(logDay()); }
    SDDateTime currentBreak() const { return splits.GetCurrentBreakDate(); }
    std::int32_t logStatusOf(int n) { return logPlayerOf(n).Status(); }

    RawPeer up;
    RawPeer a;
    RawPeer b;
    std::unique_ptr<frmNetworkMaster> master;
};
