// The built network program, with the play-out system as its master over TCP, moving onto the
// next day's first break: by the master's cue while today's first break is cued, and by its own
// start after the day's last break. Either way the next LOG GO plays that break's own adverts,
// reports it by its own date and records those adverts.
#include "Clock.h"
#include "FakePlayoutClient.h"
#include "NetworkProgramUnderTest.h"
#include "TestFiles.h"

#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

namespace {

constexpr int kStartMs = NetworkProgramUnderTest::kStartMs;

QString ownAddress() {
    return RunLoopbackAddress(16);
}

// The program on a short demo whose today's breaks start at firstBreak, started with the play-out
// system in control; the next day's first break, at 06:00, holds carts 1020 (North) and 1021
// (South), which no break of today holds. Whatever the play-out system sends is carried out after
// the start's cue of the break due, even when it comes before the cue.
bool startUnderPlayout(NetworkProgramUnderTest& program, const QDateTime& firstBreak,
                       FakePlayoutClient& playout) {
    const quint16 playoutPort = FreePortOn(ownAddress());
    DemoProfile::Options options = NetworkProgramUnderTest::shortDemo("NextDay", firstBreak);
    options.BreakCount = 2;
    if (!program.makeProfile(options,
                             {{"Network/MasterMode", "1"},
                              {"Network/MasterTavrinControlPort", QString::number(playoutPort)}}))
        return false;
    const QString log = program.root() + QStringLiteral("/DemoLogs/AD") +
                        firstBreak.date().addDays(1).toString("yyMMdd") + QStringLiteral(".log");
    TestFiles::write(log, AdvertLogOfOneBreak("06:00:00", {{"NRTH", "1020"}, {"STH", "1021"}}));
    // Written long enough ago not to count as still being written.
    TestFiles::setModified(log, Clock::now().addSecs(-600));

    program.start();
    // The program may still be starting: try until it listens.
    return playout.takeControlOf(ownAddress(), playoutPort, kStartMs);
}

// LOG GO, then the break's report of its play and of its end, under that date.
void expectGoPlaysTheNextDaysFirst(FakePlayoutClient& playout,
                                   const NetworkProgramUnderTest& program, const QDate& nextDay) {
    const QString date = ProtocolDateTime(QDateTime(nextDay, QTime(6, 0)));
    playout.send("LOG GO");
    EXPECT_TRUE(FakePlayoutClient::waitFor(
        [&] { return playout.lines().contains("LOG PLAYCOMPLETE " + date); }, kStartMs))
        << playout.lines().join('\n').toStdString();
    EXPECT_EQ(playout.lines().filter(QRegularExpression("^LOG PLAYED ")),
              QStringList{"LOG PLAYED " + date});
    EXPECT_TRUE(QTest::qWaitFor([&] { return program.reconciledCarts().size() >= 2; }, kStartMs));
    EXPECT_EQ(program.reconciledCarts(), (QStringList{"NRTH:1020", "STH:1021"}));
}

TEST(ProgramNextDay, AMastersCueOfTheNextDaysFirstBreakPlaysThatBreaksAdverts) {
    NetworkProgramUnderTest program(ownAddress());
    FakePlayoutClient playout;
    // Today's first break is cued from the start.
    const QDateTime firstBreak = FirstBreakOfThisRun();
    ASSERT_TRUE(startUnderPlayout(program, firstBreak, playout));

    const QDate nextDay = firstBreak.date().addDays(1);
    playout.send("LOG CUE " + ProtocolDateTime(QDateTime(nextDay, QTime(6, 0))) + ",0");
    expectGoPlaysTheNextDaysFirst(playout, program, nextDay);
}

TEST(ProgramNextDay, StartedAfterTheDaysLastBreakItPlaysTheNextDaysFirst) {
    const QDateTime now = Clock::now();
    if (now.time() < QTime(0, 15) || now.time() > QTime(23, 50))
        GTEST_SKIP() << "too close to midnight for a day whose breaks have all gone by";
    NetworkProgramUnderTest program(ownAddress());
    FakePlayoutClient playout;
    // To the second, so every break of today is written in the layout that keeps seconds.
    QDateTime firstBreak = now.addSecs(-10 * 60);
    if (firstBreak.time().second() == 0)
        firstBreak = firstBreak.addSecs(1);
    ASSERT_TRUE(startUnderPlayout(program, firstBreak, playout));

    expectGoPlaysTheNextDaysFirst(playout, program, now.date().addDays(1));
}

} // namespace
