// The built network program on a station's large catalogue, with the play-out system taking
// control as soon as the program listens and sending LOG GO at once: the store may still be
// reading its catalogue, and the play must still be the break due then, heard whole, and only
// a break that sounded is reported played.
#include "ControlLinkStart.h"
#include "FakePlayoutClient.h"
#include "NetworkProgramUnderTest.h"

#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <vector>

// Named: its helpers stand beside other end-to-end tests' of the same names in one build unit.
namespace early_go {

constexpr int kStartMs = NetworkProgramUnderTest::kStartMs;
// A station's catalogue: its first read takes a while after the window shows.
constexpr int kStationCarts = 300000;

QString ownAddress() {
    return RunLoopbackAddress(17);
}

// The chains of every as-run record.
QStringList reconciledChains(const NetworkProgramUnderTest& program) {
    QStringList chains;
    for (const QString& record :
         program.files("*.rec").split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        chains.append(record.mid(9, 4).trimmed());
    chains.removeDuplicates();
    chains.sort();
    return chains;
}

TEST(ProgramEarlyGo, ALogGoAsSoonAsControlIsGrantedPlaysTheBreakDueThen) {
    NetworkProgramUnderTest program(ownAddress());
    const quint16 playoutPort = FreePortOn(ownAddress());
    const QDateTime firstBreak = FirstBreakOfThisRun();
    ASSERT_TRUE(
        program.makeProfile(NetworkProgramUnderTest::shortDemo("EarlyGo", firstBreak),
                            {{"Network/MasterMode", "1"},
                             {"Network/MasterTavrinControlPort", QString::number(playoutPort)}}));
    ASSERT_TRUE(program.addStationCarts(kStationCarts));

    FakePlayoutClient playout;
    program.start();
    ASSERT_TRUE(playout.takeControlOf(ownAddress(), playoutPort, kStartMs));
    playout.send("LOG GO");
    playout.askStatus();

    const QString first = ProtocolDateTime(firstBreak);
    EXPECT_TRUE(FakePlayoutClient::waitFor(
        [&] { return playout.lines().contains("LOG PLAYCOMPLETE " + first); }, kStartMs))
        << playout.lines().join('\n').toStdString();
    EXPECT_EQ(playout.lines().filter(QRegularExpression("^LOG PLAYED ")),
              QStringList{"LOG PLAYED " + first});
    // Both splits played their adverts of it: nothing was reported that did not sound.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return reconciledChains(program) == QStringList({"NRTH", "STH"});
        },
        kStartMs))
        << reconciledChains(program).join(',').toStdString();
    EXPECT_GT(playout.statusAnswers(), 0);
}

// A status answer later than this was held by something: the main thread waited for the read.
// How soon answers come is the start-up bench's (bench/startup), not this test's.
constexpr double kHeldMs = 1000.0;

// Cart groups that hold carts, as stations have them, on a station's large catalogue: the
// window shows before the catalogue's first read is in, and the play-out system's status
// questions on the control link are answered all along, from the moment the program listens
// until a while after the read. What was seen goes to the test's output.
TEST(ProgramEarlyGo, TheWindowShowsBeforeTheReadIsInAndStatusIsAnsweredThroughout) {
    NetworkProgramUnderTest program(ownAddress());
    const quint16 playoutPort = FreePortOn(ownAddress());
    ASSERT_TRUE(program.makeProfile(
        NetworkProgramUnderTest::shortDemo("CartGroupsAtStart", FirstBreakOfThisRun()),
        {{"Network/MasterMode", "1"},
         {"Network/MasterTavrinControlPort", QString::number(playoutPort)}},
        NetworkProgramUnderTest::CartGroupsOfTheDemo()));
    ASSERT_TRUE(program.addStationCarts(kStationCarts));

    program.start();
    ControlLinkStart::Watched watched = ControlLinkStart::Watch(program, ownAddress(), playoutPort);
    ASSERT_TRUE(watched.Failure.isEmpty()) << watched.Failure.toStdString();
    std::printf("  window shown %lld ms, read in %lld ms after the link was up\n",
                (long long)watched.ShownMs, (long long)watched.ReadInMs);
    if (watched.WaitedForTheStore)
        EXPECT_TRUE(watched.WindowBeforeRead) << "the window showed only once the read was in";
    else
        std::printf("  the read was in before the window showed: nothing waited for it\n");
    std::vector<double>& answers = watched.AnswerMs;
    std::sort(answers.begin(), answers.end());
    std::printf("  %zu status answers: median %.1f ms, slowest %.1f ms\n", answers.size(),
                answers[answers.size() / 2], answers.back());
    EXPECT_LE(answers.back(), kHeldMs) << "a status answer was held";
}

} // namespace early_go
