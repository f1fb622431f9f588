#include "SplitsFixture.h"

#include <QSignalSpy>

namespace {

// One split on the source folder, a store with three carts, and source logs whose labelled
// section the copy turns into advert log lines.
class LabelledImport : public SplitsFixture {
protected:
    void SetUp() override {
        SplitsFixture::SetUp();
        configureSplit(1, "");
        ASSERT_TRUE(loadProfile(1));
        store.carts.insert("2001", {"Jingle A", 12.0f});
        store.carts.insert("2002", {"Jingle B", 7.0f});
        store.carts.insert("2003", {"Jingle C", 20.0f});
    }
    static QString sourceLog() { return sourceFolder() + QStringLiteral("/AD101115.log"); }
    QString localCopy() { return splits.Split(1)->GetDestLogFileName(logDay(), false); }
    static QByteArray fixture(const char* name) {
        QFile file(QStringLiteral(SPLITS_TEST_DATA "/") + QLatin1String(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing fixture>");
    }
    // Without a local copy the source is always copied.
    bool copySource(const QByteArray& content) {
        QFile::remove(localCopy());
        TestFiles::write(sourceLog(), content);
        TestFiles::setModified(sourceLog(), settled());
        return splits.Split(1)->OpenLogFileByDate(logDay());
    }
    static QByteArray section(const QStringList& lines) {
        QByteArray bytes = "         LABL START\r\n";
        for (const QString& text : lines)
            bytes += text.toLatin1() + "\r\n";
        return bytes;
    }
    static QString advert(const char* time, const char* cart, const char* title, float length) {
        return line(time, "", cart, title, length);
    }
};

// Every record type, lower-case codes, an unknown cart, a break without adverts, a window whose
// end lies before its start, a later break before an earlier one and two breaks at one time.
TEST_F(LabelledImport, LabelledSourceBecomesTheExpectedLocalCopy) {
    ASSERT_TRUE(copySource(fixture("labelled-source.log")));
    QFile copy(localCopy());
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    const QByteArray written = copy.readAll();
    EXPECT_EQ(QString::fromLatin1(written), QString::fromLatin1(fixture("labelled-expected.log")));
    // The advert before the first break is not in the copy but in the error log.
    EXPECT_FALSE(written.contains("2009"));
    QFile errors(sourceFolder() + "/AD101115.ERR");
    ASSERT_TRUE(errors.open(QIODevice::ReadOnly));
    EXPECT_TRUE(errors.readAll().contains("SPOT 2009 before the first SOFT line skipped"));
}

TEST_F(LabelledImport, StretchLineOnlyForAWindowOfPositiveLength) {
    struct Case {
        QStringList window;
        QStringList expected;
    };
    const QString stretch60 =
        line("06:00:00", "", "TSTRETCH", "<< Time Stretch to 00:01:00 >>", 60.0f);
    for (const Case& c : {
             Case{{}, {}},
             Case{{"06:01:00 TSON", "06:00:30 TSOF"}, {}},
             Case{{"06:00:00 TSON", "06:01:00 TSOF"}, {stretch60}},
             // A window end without a start measures from midnight.
             Case{{"00:01:00 TSOF"}, {stretch60}},
         }) {
        SCOPED_TRACE(c.window.join(',').toStdString());
        ASSERT_TRUE(copySource(section(QStringList{"06:00:00 SOFT"} + c.window +
                                       QStringList{"         SPOT     2001"})));
        EXPECT_EQ(readLines(localCopy()),
                  QStringList{advert("06:00:00", "2001", "Jingle A", 12.0f)} + c.expected +
                      QStringList{""});
    }
}

TEST_F(LabelledImport, RepeatedBreakTimeContinuesTheBreakButDropsItsWindow) {
    ASSERT_TRUE(
        copySource(section({"06:00:00 SOFT", "06:00:00 TSON", "06:01:00 TSOF",
                            "         SPOT     2001", "06:00:00 SOFT", "         SPOT     2002"})));
    EXPECT_EQ(readLines(localCopy()),
              (QStringList{advert("06:00:00", "2001", "Jingle A", 12.0f),
                           advert("06:00:00", "2002", "Jingle B", 7.0f), ""}));
}

TEST_F(LabelledImport, SectionWithoutAdvertsWritesNothing) {
    copySource(section({"06:00:00 SOFT", "07:00:00 SOFT"}));
    QFile copy(localCopy());
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_TRUE(copy.readAll().isEmpty());
}

TEST_F(LabelledImport, ProgressNeverFallsAndEndsAtMostAHundred) {
    QSignalSpy progress(splits.Split(1), &cSplit::ImportingLogFileProgress);
    ASSERT_TRUE(copySource(fixture("labelled-source.log")));
    ASSERT_GT(progress.size(), 10);
    int last = 0;
    for (const QList<QVariant>& event : progress) {
        EXPECT_GE(event[0].toInt(), last);
        last = event[0].toInt();
    }
    EXPECT_LE(last, 100);
}

} // namespace
