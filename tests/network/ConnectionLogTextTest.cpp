#include "ConnectionLogText.h"

#include <QRandomGenerator>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

// The log as the rule reads: after each entry, when it is over the limit, keep its last limit
// characters and drop from these everything up to and including the first CR LF (else the
// first CR).
QString trimmedAfterEveryEntry(const QStringList& entries, qsizetype limit) {
    QString log;
    for (const QString& entry : entries) {
        log += entry;
        if (log.size() <= limit)
            continue;
        log = log.right(limit);
        qsizetype cut = log.indexOf(QLatin1String("\r\n"));
        if (cut >= 0) {
            log.remove(0, cut + 2);
            continue;
        }
        cut = log.indexOf(QLatin1Char('\r'));
        if (cut >= 0)
            log.remove(0, cut + 1);
    }
    return log;
}

struct EntryCase {
    const char* name;
    QStringList entries;
    qsizetype limit;
};

class ConnectionLog : public testing::TestWithParam<EntryCase> {};

TEST_P(ConnectionLog, HoldsWhatTrimmingAfterEveryEntryWouldLeave) {
    ConnectionLogText log(GetParam().limit);
    QStringList sent;
    for (const QString& entry : GetParam().entries) {
        log.Append(entry);
        sent.append(entry);
        ASSERT_EQ(log.Text(), trimmedAfterEveryEntry(sent, GetParam().limit))
            << "after " << sent.size() << " entries";
    }
}

QStringList lines(int count, int length, const QString& end) {
    QStringList out;
    for (int i = 0; i < count; ++i)
        out.append(QString::number(i).leftJustified(length, QLatin1Char('x')) + end);
    return out;
}

// Entries of every length, some with no line end or a CR alone, some longer than the limit.
QStringList mixed() {
    QRandomGenerator random(31);
    const QStringList ends{"\r\n", "\r\n", "\r", "", "\r\n\r\n"};
    QStringList out;
    for (int i = 0; i < 400; ++i)
        out.append(QString(int(random.bounded(1, 90)), QLatin1Char('a' + i % 26)) +
                   ends[int(random.bounded(qsizetype(ends.size())))]);
    return out;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConnectionLog,
    testing::Values(EntryCase{"WholeLines", lines(200, 40, "\r\n"), 1000},
                    EntryCase{"NoLineEnds", lines(200, 40, ""), 1000},
                    EntryCase{"CarriageReturnsOnly", lines(200, 40, "\r"), 1000},
                    EntryCase{"EntriesLongerThanTheLimit", lines(20, 300, "\r\n"), 250},
                    EntryCase{"Mixed", mixed(), 700}),
    [](const testing::TestParamInfo<EntryCase>& info) { return info.param.name; });

TEST(ConnectionLogText, ClearedItIsEmpty) {
    ConnectionLogText log(100);
    log.Append("entry\r\n");
    EXPECT_FALSE(log.IsEmpty());
    log.Clear();
    EXPECT_TRUE(log.IsEmpty());
    EXPECT_EQ(log.Text(), "");
}

} // namespace
