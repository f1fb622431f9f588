#pragma once

#include "LinkFlood.h"
#include "SanitizerBuild.h"

#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>

// What the flood tests of both programs send, allow and check alike.
namespace LinkFloodChecks {

inline constexpr int kFloodMs = 3000;
inline constexpr qint64 kFloodBytes = 8 * 1024 * 1024;
inline constexpr double kGrowthMb = 32.0;

inline const QByteArray kStatusRequest = "<Control cmd=\"STATUS?\" />";
inline const QByteArray kStatus = "<Slave ";

// The other client had every answer, none held back by the flood, and the program's memory
// stayed within bounds while the flood was sent. A client that waits for the flood to be taken
// in waits about as long as the flood was sent (longer on a loaded machine, which sends it more
// slowly too); one served beside it waits a small part of that. How soon is the links bench's to
// hold. Under a sanitizer the times and the memory are not judged, and the rest of the test goes
// on.
inline void ExpectAnsweredInTimeWithinMemory(const LinkFlood::Outcome& outcome) {
    EXPECT_GT(outcome.unitsSent, 0);
    EXPECT_EQ(outcome.unanswered, 0);
    EXPECT_FALSE(outcome.answerMs.empty());
    if (SanitizerBuild::kActive)
        GTEST_SKIP() << SanitizerBuild::kFigures;
    EXPECT_LT(LinkFlood::Percentile(outcome.answerMs, 1.0), double(outcome.floodLastedMs) / 2)
        << "median " << LinkFlood::Percentile(outcome.answerMs, 0.5) << " ms of "
        << outcome.answerMs.size() << ", the flood sent for " << outcome.floodLastedMs << " ms";
    EXPECT_LE(outcome.residentMostMb - outcome.residentBeforeMb, kGrowthMb)
        << outcome.residentBeforeMb << " MB before, " << outcome.residentMostMb << " MB at most";
}

// Many status requests in one write, as an automation system that asks faster than it is
// answered sends them, to a monitor connection that has been told the status: every one is
// answered. The status also goes out unasked whenever a link of the program changes, so a few
// more may come than were asked for.
inline void ExpectEveryRequestOfOneWriteAnswered(RawLink& monitor) {
    constexpr int kRequests = 2500;
    ASSERT_TRUE(monitor.sendAll(kStatusRequest.repeated(kRequests)));
    TextCounter answers(kStatus);
    qint64 answered = 0;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            answered += answers.add(monitor.take());
            return answered >= kRequests;
        },
        30000));
    EXPECT_GE(answered, kRequests);
    EXPECT_FALSE(monitor.closed());
}

// An element too long for the monitor port (4,097 and 6,000 characters, in one write and in
// pieces), each followed by ten status requests: every request is answered.
inline void ExpectRequestsAfterAnOverLongElementAnswered(RawLink& monitor) {
    const QByteArray head = "<Control cmd=\"NOTE\" text=\"";
    const QByteArray tail = "\" />";
    for (const qsizetype length : {4097, 6000}) {
        const QByteArray text = head + QByteArray(length - head.size() - tail.size(), 'x') + tail +
                                kStatusRequest.repeated(10);
        for (const qsizetype piece : {text.size(), qsizetype(300)}) {
            for (qsizetype at = 0; at < text.size(); at += piece)
                ASSERT_TRUE(monitor.sendAll(text.mid(at, piece)));
            TextCounter answers(kStatus);
            qint64 answered = 0;
            EXPECT_TRUE(QTest::qWaitFor(
                [&] {
                    answered += answers.add(monitor.take());
                    return answered >= 10;
                },
                10000))
                << length << " characters in pieces of " << piece << ": " << answered
                << " answered";
        }
    }
}

// The flooder floods until the program drops it as stalled; the program opens the link to the
// listener again at the first wait of its retries, told apart from the second (twice as long),
// and that connection is adopted by the flooder. False (with the failure said) otherwise.
inline bool ExpectDroppedAndOpenedAgainAtTheFirstWait(RawLink& flooder, RawLink& asker,
                                                      const LinkFlood::Plan& plan, qint64 pid,
                                                      RawListener& listener, int firstWaitMs) {
    QElapsedTimer flooding;
    flooding.start();
    const LinkFlood::Outcome outcome = LinkFlood::Run(flooder, asker, plan, pid);
    EXPECT_GE(outcome.flooderDroppedAfterMs, 0) << "the program never dropped the peer";
    EXPECT_EQ(outcome.unanswered, 0);
    const int again = listener.accept(5000);
    EXPECT_GE(again, 0) << "not opened again";
    if (outcome.flooderDroppedAfterMs < 0 || again < 0)
        return false;
    EXPECT_LT(flooding.elapsed() - outcome.flooderDroppedAfterMs, 2 * firstWaitMs);
    flooder.adopt(again);
    return true;
}

} // namespace LinkFloodChecks
