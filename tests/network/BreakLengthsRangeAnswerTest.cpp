#include "CommandFixture.h"
#include "PlayoutMasterFixture.h"

#include "BreakLengthsRangeJob.h"
#include "EventLoopWait.h"

#include <QDate>
#include <QRegularExpression>

namespace {

const QDate kFirstDay(2010, 11, 15);
// Two months of days: a read to hold part way, and an answer within the line limit of the peers.
constexpr int kRangeDays = 60;
constexpr int kBreaksADay = 36;
constexpr int kLongTimeoutMs = 60000;

QString breakTime(int k) {
    return QTime(0, 15).addSecs(k * 40 * 60).toString(QStringLiteral("HH:mm:ss"));
}

// Lets the first split's days of the range reads through and holds every read there, its slices
// still coming, until Go(): what a test asks meanwhile is asked while a long read is part way,
// however fast the machine reads.
class HeldRangeRead {
public:
    explicit HeldRangeRead(int daysFirst) : m_daysFirst(daysFirst) {
        m_previous = BreakLengthsRangeJob::SetStepGate([this] {
            if (m_gone || m_passed < m_daysFirst) {
                ++m_passed;
                return true;
            }
            m_held = true;
            return false;
        });
    }
    ~HeldRangeRead() { BreakLengthsRangeJob::SetStepGate(std::move(m_previous)); }
    HeldRangeRead(const HeldRangeRead&) = delete;
    HeldRangeRead& operator=(const HeldRangeRead&) = delete;

    // Runs the event loop until a read has come to the hold.
    bool WaitUntilHeld() const {
        return RunEventLoopUntil([this] { return m_held; }, kLongTimeoutMs);
    }
    void Go() { m_gone = true; }

private:
    int m_daysFirst;
    int m_passed = 0;
    bool m_held = false;
    bool m_gone = false;
    BreakLengthsRangeJob::StepGate m_previous;
};

// A log on every day after the fixture's: 36 breaks, 2 s in North; South has every other
// break, of 1 s.
class BreakLengthsRangeAnswer : public CommandFixture {
protected:
    void SetUp() override {
        CommandFixture::SetUp();
        QObject::connect(&master->RemoteLink(), &uComm3::DataSent,
                         [this](const QString& data, std::int32_t) {
                             if (data.startsWith(QLatin1String("SET LOG BLS")))
                                 sent.append(data.trimmed());
                         });
        for (int offset = 1; offset < kRangeDays; ++offset) {
            QStringList north;
            QStringList south;
            for (int k = 0; k < kBreaksADay; ++k) {
                const QByteArray time = breakTime(k).toLatin1();
                north += breakLines(1, time.constData(), {{"1004", 2}}) + QStringList{""};
                if (k % 2 == 0)
                    south += breakLines(2, time.constData(), {{"1001", 1}}) + QStringList{""};
            }
            writeDay(1, north, logDay() + offset);
            writeDay(2, south, logDay() + offset);
        }
    }

    static QString rangeQuestion(int days) {
        return QStringLiteral("GET LOG BLSR,%1T00:00:00,%2T23:59:59")
            .arg(kFirstDay.toString(Qt::ISODate),
                 kFirstDay.addDays(days - 1).toString(Qt::ISODate));
    }
    // The answer written out from the fixture's logs, field by field.
    static QString rangeAnswer(int days) {
        QString answer = QStringLiteral("SET LOG BLS,2010-11-15T09:30:00|1|2,"
                                        "2010-11-15T10:00:00|1|1,2010-11-15T10:30:00|1|1");
        for (int offset = 1; offset < days; ++offset) {
            const QString date = kFirstDay.addDays(offset).toString(Qt::ISODate);
            for (int k = 0; k < kBreaksADay; ++k)
                answer += QStringLiteral(",%1T%2|%3|2").arg(date, breakTime(k), k % 2 ? "0" : "1");
        }
        return answer;
    }

    // The whole range's answer has gone to its asker.
    bool answered() const { return sent.contains(rangeAnswer(kRangeDays)); }
    bool reading() const { return !master->findChildren<BreakLengthsRangeJob*>().isEmpty(); }
    // The ping is answered while the range's read is held part way, between its slices.
    bool pingAnsweredMeanwhile(RawPeer& peer) {
        peer.send("?");
        return RunEventLoopUntil([&] { return peer.lines().contains("*"); }, kLongTimeoutMs) &&
               reading() && !answered();
    }

    QStringList sent;
};

TEST_F(BreakLengthsRangeAnswer, AnotherSlaveIsAnsweredWhileALongRangeIsReadAndTheAnswerIsWhole) {
    HeldRangeRead held(kRangeDays);
    a.send(rangeQuestion(kRangeDays));
    ASSERT_TRUE(held.WaitUntilHeld());
    EXPECT_TRUE(pingAnsweredMeanwhile(b)) << "the ping waited for the whole range";
    EXPECT_TRUE(pingAnsweredMeanwhile(up)) << "the master link waited for the whole range";

    held.Go();
    ASSERT_TRUE(a.waitForLine(rangeAnswer(kRangeDays), kLongTimeoutMs));
    EXPECT_EQ(a.linesStartingWith("SET LOG BLS"), QStringList{rangeAnswer(kRangeDays)});
}

// Answers on one connection keep the order of the questions, whatever each takes to make.
TEST_F(BreakLengthsRangeAnswer, TheAskersLaterLinesAreAnsweredAfterItsRange) {
    a.sendRaw((rangeQuestion(kRangeDays) + "\r\nGET LOG BL,2010-11-15T10:00:00\r\n" +
               rangeQuestion(3) + "\r\n?\r\n")
                  .toLatin1());
    ASSERT_TRUE(a.waitForLine("*", kLongTimeoutMs));
    EXPECT_EQ(a.lines(), (QStringList{rangeAnswer(kRangeDays), "SET LOG BL,2010-11-15T10:00:00,1,1",
                                      rangeAnswer(3), "*"}));
}

TEST_F(BreakLengthsRangeAnswer, TwoSlavesAskAtOnceAndEachHasItsOwnAnswer) {
    HeldRangeRead held(kRangeDays);
    a.send(rangeQuestion(kRangeDays));
    b.send(rangeQuestion(2));
    ASSERT_TRUE(held.WaitUntilHeld());
    EXPECT_TRUE(pingAnsweredMeanwhile(up));

    held.Go();
    ASSERT_TRUE(a.waitForLine(rangeAnswer(kRangeDays), kLongTimeoutMs));
    ASSERT_TRUE(b.waitForLine(rangeAnswer(2), kLongTimeoutMs));
    EXPECT_EQ(a.linesStartingWith("SET LOG BLS").size(), 1);
    EXPECT_EQ(b.linesStartingWith("SET LOG BLS"), QStringList{rangeAnswer(2)});
}

// A slave that ends its connection while its range is read part way: the read runs out, and
// neither another peer nor the next one on the same connection number hears its answer. The lines
// it sent after the question are still carried out, as those of any peer that goes.
TEST_F(BreakLengthsRangeAnswer, ASlaveThatGoesMidReadHasItsAnswerGoToNoOtherPeer) {
    HeldRangeRead held(kRangeDays);
    a.sendRaw((rangeQuestion(kRangeDays) + "\r\nLOG GO\r\n").toLatin1());
    ASSERT_TRUE(held.WaitUntilHeld());
    a.close();
    held.Go();
    ASSERT_TRUE(
        RunEventLoopUntil([&] { return master->GetNumberSlavesConnected() == 1; }, kLongTimeoutMs));
    ASSERT_TRUE(RunEventLoopUntil([&] { return !reading(); }, kLongTimeoutMs));
    EXPECT_TRUE(splits.LogRunning()) << "the LOG GO after the question was lost";

    RawPeer again;
    ASSERT_TRUE(again.connectTo(port()));
    again.greet("TavrinNet3", "{AGAIN}");
    again.send(rangeQuestion(1));
    ASSERT_TRUE(again.waitForLine(rangeAnswer(1)));
    ASSERT_TRUE(settle(again));
    EXPECT_EQ(again.linesStartingWith("SET LOG BLS"), QStringList{rangeAnswer(1)});
    for (RawPeer* other : {&b, &up}) {
        ASSERT_TRUE(settle(*other));
        EXPECT_EQ(other->linesStartingWith("SET LOG BLS"), QStringList{});
    }
}

// The play-out system asks over its control link while a slave pings: one split, a log of 36
// breaks of 2 s every day.
class PlayoutRangeAnswer : public PlayoutMasterFixture {
protected:
    void SetUp() override {
        PlayoutMasterFixture::SetUp();
        ASSERT_TRUE(carts.AddCart("2001", 2.0, "Jingle"));
        makeMaster();
        loadSplits(1);
        for (int offset = 0; offset < kRangeDays; ++offset) {
            QStringList lines;
            for (int k = 0; k < kBreaksADay; ++k)
                lines += breakLines(1, breakTime(k).toLatin1().constData(), {{"2001", 2}}) +
                         QStringList{""};
            writeDay(1, lines, logDay() + offset);
        }
        connectSlave();
        slave.lines().clear();
        connectPlayout();
    }
    static QString answer() {
        QString text = QStringLiteral("SET LOG BREAKLENGTHS");
        for (int offset = 0; offset < kRangeDays; ++offset)
            for (int k = 0; k < kBreaksADay; ++k)
                text += QStringLiteral(",%1T%2|2|2")
                            .arg(kFirstDay.addDays(offset).toString(Qt::ISODate), breakTime(k));
        return text;
    }

    // What the play-out system was answered; it is also asked for the current items.
    QStringList answers() const { return playout.lines().filter(QRegularExpression("^SET LOG ")); }
};

TEST_F(PlayoutRangeAnswer, ASlaveIsAnsweredMeanwhileAndThePlayoutSystemsAnswersKeepTheirOrder) {
    HeldRangeRead held(kRangeDays / 2);
    playout.send(QStringLiteral("GET LOG BREAKLENGTHSRANGE,%1T00:00:00,%2T23:59:59")
                     .arg(kFirstDay.toString(Qt::ISODate),
                          kFirstDay.addDays(kRangeDays - 1).toString(Qt::ISODate)));
    playout.send("GET LOG BL,2010-11-15T00:15:00");
    ASSERT_TRUE(held.WaitUntilHeld());
    slave.send("?");
    ASSERT_TRUE(RunEventLoopUntil([&] { return slave.lines().contains("*"); }, kLongTimeoutMs));
    EXPECT_TRUE(answers().isEmpty()) << "the ping waited for the whole range";

    held.Go();
    ASSERT_TRUE(FakePlayoutClient::waitFor([&] { return answers().size() >= 2; }, kLongTimeoutMs));
    EXPECT_EQ(answers(), (QStringList{answer(), "SET LOG BL,2010-11-15T00:15:00,2,2"}));
}

} // namespace
