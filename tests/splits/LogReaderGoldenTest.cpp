// A source log with every layout and the odd lines that logs from other software hold (a
// carriage return inside a line, a line of blanks, an old-style line whose normal form is
// old-style again, broken notes, a break out of order, no line end at the end), copied and
// read by two splits. The local copy and every field of every item must stay as recorded.
#include "SplitsFixture.h"

namespace {

QByteArray fixture(const char* name) {
    QFile file(QStringLiteral(SPLITS_TEST_DATA "/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing fixture>");
}

QString number(float value) {
    return QString::number(static_cast<double>(value), 'g', 9);
}

// Every break of the split under its key, and the lookups by time over them.
QString describe(cSplit& split) {
    QString text;
    for (std::int16_t b = 1; !split.GetBreakKey(b).isEmpty(); ++b) {
        text += split.GetBreakKey(b) + QLatin1Char('\n');
        const LogItemsPtr items = split.GetBreak(b, 0, true);
        for (int i = 1; i <= items->Count(); ++i) {
            const ILogItem& item = *items->Item(i);
            text += QStringLiteral("  %1|%2|%3|%4|")
                        .arg(item.CartReference(), item.Title(), item.SchedulerReference(),
                             item.Notes()) +
                    QStringLiteral("%1|%2|%3|%4|%5\n")
                        .arg(number(item.Length()), number(item.TimeStretchLength()),
                             number(item.ScheduledTime()))
                        .arg(item.FilePosition())
                        .arg(item.BreakDate());
        }
    }
    for (const float time : {-1.0f, 0.0f, 18000.0f, 21540.0f, 21600.0f, 23000.0f, 25200.0f}) {
        float first = time;
        float last = time;
        const int exact = split.GetBreakIndexByTime(time);
        const int firstIndex = split.GetFirstBreakIndexByTime(first);
        const int lastIndex = split.GetLastBreakIndexByTime(last);
        text += QStringLiteral("at %1: %2, first %3 (%4), last %5 (%6)\n")
                    .arg(number(time))
                    .arg(exact)
                    .arg(firstIndex)
                    .arg(number(first))
                    .arg(lastIndex)
                    .arg(number(last));
    }
    return text;
}

using LogReaderGolden = SplitsFixture;

TEST_F(LogReaderGolden, MixedLayoutsCopyAndReadAsRecorded) {
    configureSplit(1, "ab");
    configureSplit(2, "", {{"Audio", "HDOffset", "100"}});
    ASSERT_TRUE(loadProfile(2));
    const QString source = splits.Split(1)->GetSourceLogFileName(logDay(), false);
    TestFiles::write(source, fixture("mixed-layouts-source.log"));
    TestFiles::setModified(source, settled());
    ASSERT_TRUE(splits.OpenLogFileByDate(logDay()));

    QString breaks;
    for (int n = 1; n <= 2; ++n) {
        cSplit& split = *splits.Split(n);
        QFile copy(split.GetDestLogFileName(logDay(), false));
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
        EXPECT_EQ(copy.readAll(), fixture("mixed-layouts-copy.log")) << "split " << n;
        breaks += QStringLiteral("split %1\n").arg(n) + describe(split);
    }
    EXPECT_EQ(breaks, QString::fromLatin1(fixture("mixed-layouts-breaks.txt")));

    // The first split read its breaks as it wrote its copy; read from the copy they are the same.
    ASSERT_TRUE(splits.OpenLogFileByDate(logDay()));
    QString again;
    for (int n = 1; n <= 2; ++n)
        again += QStringLiteral("split %1\n").arg(n) + describe(*splits.Split(n));
    EXPECT_EQ(again, breaks);
}

} // namespace
