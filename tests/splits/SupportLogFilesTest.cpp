/*
 * Checks how the splits list a span of days' log files for support, both as bare paths and as
 * named entries. The fixture puts two splits on one source folder, each with its own local folder
 * and file suffix. It loads the profile and makes both local folders. Each test then touches only
 * the files it wants found, so the list shows which files exist, in what order, and under which
 * mask of kinds.
 */
#include "SplitsFixture.h"

namespace {

// Two splits on one source folder, each with its own local folder: split 1 chain A with suffix
// _A, split 2 chain B with suffix _B.
class SupportLogFiles : public SplitsFixture {
protected:
    void SetUp() override {
        SplitsFixture::SetUp();
        QDir().mkpath(sourceFolder());
        configureSplit(1, "A", {{"LogFiles", "Suffix", "_A"}});
        configureSplit(2, "B", {{"LogFiles", "Suffix", "_B"}});
        // ASSERT_TRUE ends SetUp at once if the profile does not load, so the folder steps never
        // ask a split that is not there.
        ASSERT_TRUE(loadProfile(2));
        QDir().mkpath(split(1).LogDestinationDirectory());
        QDir().mkpath(split(2).LogDestinationDirectory());
    }

    cSplit& split(int number) { return *splits.Split(number); }
    // The default content is one short CR LF line, so a touched file is never empty unless a test
    // asks for that.
    static void touch(const QString& path, const QByteArray& content = "x\r\n") {
        TestFiles::write(path, content);
    }
    QString source(int n, std::int32_t day) { return split(n).GetSourceLogFileName(day, false); }
    QString local(int n, std::int32_t day) { return split(n).GetDestLogFileName(day, false); }
    QString reconcile(int n, std::int32_t day) { return split(n).GetReconcileFileName(day); }
};

// Support tells the splits and kinds apart by the names alone, whatever the files are called.
TEST_F(SupportLogFiles, NamesEachFileByItsSplitAndKind) {
    const std::int32_t day = logDay();
    // With 1 the reconcile file is kept beside the local copy; the last named entry depends on
    // this.
    splits.Settings().SetLogFilesRecInDestDirectory(1);
    split(1).SetSplitName("North");
    // The entry name does not repeat a split name that is the same as the split's own label.
    split(2).SetSplitName("Split 2"); // the name a split has until it is given one
    for (const QString& path : {source(1, day), local(1, day), reconcile(1, day), local(2, day)})
        touch(path);
    const auto name = [](const QString& path) { return QFileInfo(path).fileName(); };

    QStringList paths;
    QStringList names;
    // Each entry pairs a path with its name; the next check holds the paths to the same order
    // GetLogFiles gives.
    for (const auto& [path, entryName] : splits.GetNamedLogFiles(day, day, 0xFFFF)) {
        paths.append(path);
        names.append(entryName);
    }
    EXPECT_EQ(paths, splits.GetLogFiles(day, day, 0xFFFF));
    EXPECT_EQ(names, (QStringList{"Split 1 North - Source Log - " + name(source(1, day)),
                                  "Split 1 North - Local Log - " + name(local(1, day)),
                                  "Split 1 North - Reconcile File - " + name(reconcile(1, day)),
                                  "Split 2 - Local Log - " + name(local(2, day))}));
}

// The order is by day, then by split, then by kind: source, local, reconcile. Day + 2 has no files
// and adds nothing, and a mask of 0 lists nothing.
TEST_F(SupportLogFiles, ListsExistingFilesDayBySplitByKindInOrder) {
    const std::int32_t day = logDay();
    splits.Settings().SetLogFilesRecInDestDirectory(1);
    // Local copies for the first two of three days; a source log and reconcile file on day 2.
    for (std::int32_t d : {day, day + 1})
        for (int n : {1, 2})
            touch(local(n, d));
    touch(source(2, day + 1));
    touch(reconcile(2, day + 1), "");

    const struct {
        std::int32_t mask;
        QStringList expected;
    } cases[] = {
        {cSplits::kLocalLogCopy,
         {local(1, day), local(2, day), local(1, day + 1), local(2, day + 1)}},
        {0xFFFF,
         {local(1, day), local(2, day), local(1, day + 1), source(2, day + 1), local(2, day + 1),
          reconcile(2, day + 1)}},
        {cSplits::kSourceLogFile | cSplits::kReconcileFile,
         {source(2, day + 1), reconcile(2, day + 1)}}, // the empty reconcile file counts
        {0, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(splits.GetLogFiles(day, day + 2, c.mask), c.expected) << c.mask;
}

TEST_F(SupportLogFiles, DatesAreRoundedToWholeDaysAndAReversedSpanIsEmpty) {
    const std::int32_t day = logDay();
    touch(local(1, day));
    touch(local(1, day + 1));
    EXPECT_EQ(splits.GetLogFiles(day - 0.4, day + 0.4, 0xFFFF), QStringList{local(1, day)});
    EXPECT_EQ(splits.GetLogFiles(day + 0.6, day + 1.2, 0xFFFF), QStringList{local(1, day + 1)});
    EXPECT_TRUE(splits.GetLogFiles(day + 1, day, 0xFFFF).isEmpty());
    EXPECT_TRUE(splits.GetLogFiles(std::nan(""), day, 0xFFFF).isEmpty());
}

TEST_F(SupportLogFiles, ReconcileFilesFollowWhereTheSettingsKeepThem) {
    const std::int32_t day = logDay();
    touch(split(1).GetSourceLogFileName(day, true));
    touch(split(1).GetDestLogFileName(day, true));
    splits.Settings().SetLogFilesRecInDestDirectory(0);
    // With the setting at 0 the reconcile file is the source-side name; with 1 it is the
    // destination-side name.
    EXPECT_EQ(splits.GetLogFiles(day, day, cSplits::kReconcileFile),
              QStringList{split(1).GetSourceLogFileName(day, true)});
    splits.Settings().SetLogFilesRecInDestDirectory(1);
    EXPECT_EQ(splits.GetLogFiles(day, day, cSplits::kReconcileFile),
              QStringList{split(1).GetDestLogFileName(day, true)});
}

// Uses a bare cSplits with no profile, so even a span of 40000 days finds nothing.
TEST(SupportLogFilesUnloaded, BeforeAProfileIsLoadedNothingIsListed) {
    cSplits splits;
    EXPECT_TRUE(splits.GetLogFiles(0, 40000, 0xFFFF).isEmpty());
}

} // namespace
