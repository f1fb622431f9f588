/*
 * Exercises cQVTFileSource, which reads a profile with ReadFromConfigFile saying how to cut items
 * from a source file, then turns that file into LogItems, numbered from 1, when CheckSource is
 * called. Before each test the source points at feeds/nowplaying.txt under the data root; each
 * test writes a profile through `useProfile` and a source through `writeFile`, stamping the
 * modification time where change detection matters. CheckSource(false) reads only when the file or
 * location changed, remembers the file's time and returns whether it read. CheckSource(true) reads
 * regardless and leaves that time alone. The limits kMaxItems and kMaxSourceBytes cap what is
 * read, and DebugCapture collects the messages reported on the way.
 */
#include "DataRoot.h"
#include "DebugCapture.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "cQVTFileSource.h"

#include <gtest/gtest.h>

namespace {

class QVTFileSource : public testing::Test {
protected:
    // Only the location is set here; no profile is read yet, so every test calls useProfile before
    // CheckSource.
    void SetUp() override { source.SetSourceLocation(sourcePath); }

    // An invalid `time`, the default, leaves the file with whatever time the write gave it.
    static void writeFile(const QString& path, const QByteArray& content,
                          const QDateTime& time = QDateTime()) {
        TestFiles::write(path, content);
        if (time.isValid())
            TestFiles::setModified(path, time);
    }
    // The profile is written to disk and read at once, and the read must succeed.
    void useProfile(const QByteArray& content) {
        writeFile(profilePath, content);
        ASSERT_TRUE(source.ReadFromConfigFile(profilePath));
    }
    // Item titles in order, counting from item 1.
    QStringList titles() const {
        QStringList result;
        for (int i = 1; i <= source.LogItems()->Count(); ++i)
            result << source.LogItems()->Item(i)->Title();
        return result;
    }

    QString profilePath = TestEnvironment::dataRoot() + "/Source.ns3";
    QString sourcePath = TestEnvironment::dataRoot() + "/feeds/nowplaying.txt";
    cQVTFileSource source;
};

// With no LinePerItem setting each line still gives an item. CRLF and LF both end a line, and the
// final line end leaves a third, empty item.
TEST_F(QVTFileSource, EveryLineIsAnItemIncludingTheEmptyOneAfterTheLastLineEnd) {
    useProfile("[QVTItem.Current]\nTitle.Start=1\n");
    writeFile(sourcePath, "A\r\nB\n");
    ASSERT_TRUE(source.CheckSource(false));
    EXPECT_EQ(titles(), QStringList({"A", "B", ""}));
}

// A file that is not UTF-8 is read a byte a character, to its last character.
TEST_F(QVTFileSource, UTF8AndEightBitFilesAreReadWhole) {
    // Both byte versions must give the same two titles, and the hex of the content shows which one
    // failed.
    useProfile("[QVTSourceSettings]\nLinePerItem=1\n[QVTItem.Current]\nTitle.Start=1\n");
    const QStringList expected{QString::fromUtf8("Na\u00efve"), QString::fromUtf8("Caf\u00e9")};
    for (const QByteArray& content :
         {QByteArray("Na\xc3\xafve\nCaf\xc3\xa9"), QByteArray("Na\xefve\nCaf\xe9")}) {
        writeFile(sourcePath, content);
        ASSERT_TRUE(source.CheckSource(true));
        EXPECT_EQ(titles(), expected) << content.toHex().toStdString();
    }
}

// An empty file still gives one item with an empty title.
TEST_F(QVTFileSource, AnEmptyFileGivesOneItemFromABlankLine) {
    useProfile("[QVTSourceSettings]\nLinePerItem=1\n[QVTItem.Current]\nTitle.Start=1\n");
    writeFile(sourcePath, "");
    ASSERT_TRUE(source.CheckSource(false));
    EXPECT_EQ(titles(), QStringList({""}));
}

// Each field lies between its prefix and suffix and is trimmed, so " Song " gives "Song". Lengths
// are read as times: "00:03:25" is 3*60+25 = 205, "1:02:03" is 3600+120+3 = 3723, "3:25" is 205
// and "42" is 42. A missing field gives 0 or empty. The final line end makes a sixth item.
TEST_F(QVTFileSource, ItemFieldsAreCutTrimmedAndTheLengthReadAsATime) {
    useProfile("[QVTItem.Current]\n"
               "Title.Prefix=T=\nTitle.Suffix=|\n"
               "Artist.Prefix=A=\nArtist.Suffix=|\n"
               "Type.Prefix=Y=\nType.Suffix=|\n"
               "HDReference.Prefix=R=\nHDReference.Suffix=|\n"
               "Length.Prefix=L=\nLength.Suffix=|\n");
    writeFile(sourcePath, "T= Song |A= Singer |Y= MUS |R= 1234 |L=00:03:25|\n"
                          "T=Short|L=1:02:03|\n"
                          "T=NoLength|\n"
                          "T=MinSec|L=3:25|\n"
                          "T=Seconds|L=42|\n");
    ASSERT_TRUE(source.CheckSource(false));
    const LogItemsPtr& items = source.LogItems();
    ASSERT_EQ(items->Count(), 6);
    EXPECT_EQ(items->Item(1)->Title(), "Song");
    EXPECT_EQ(items->Item(1)->Artist(), "Singer");
    EXPECT_EQ(items->Item(1)->ItemType(), "MUS");
    EXPECT_EQ(items->Item(1)->CartReference(), "1234");
    EXPECT_EQ(items->Item(1)->AudioLength(), 205.0f);
    EXPECT_EQ(items->Item(1)->Length(), 205.0f);
    EXPECT_EQ(items->Item(2)->Length(), 3723.0f);
    EXPECT_EQ(items->Item(3)->Title(), "NoLength");
    EXPECT_EQ(items->Item(3)->AudioLength(), 0.0f);
    EXPECT_EQ(items->Item(3)->Artist(), "");
    EXPECT_EQ(items->Item(4)->Length(), 205.0f); // two parts are minutes and seconds
    EXPECT_EQ(items->Item(5)->Length(), 42.0f);
}

// Status is the three characters " c ", " C " or " x ". With " c " on the first line an empty item
// goes first; with " x " it does not. The second write is a minute later so that it counts as a
// change.
TEST_F(QVTFileSource, AFirstItemMarkedCurrentGoesBehindAnEmptyCurrentItem) {
    useProfile("[QVTItem.Current]\nStatus.Start=1\nStatus.Length=3\nTitle.Start=4\n");
    writeFile(sourcePath, " c Alpha\n C Beta");
    ASSERT_TRUE(source.CheckSource(false));
    EXPECT_EQ(titles(), QStringList({"", "Alpha", "Beta"}));

    writeFile(sourcePath, " x Alpha\n C Beta", QDateTime::currentDateTime().addSecs(60));
    ASSERT_TRUE(source.CheckSource(false));
    EXPECT_EQ(titles(), QStringList({"Alpha", "Beta"}));
}

TEST_F(QVTFileSource, AnUnchangedFileIsReportedAsNoChange) {
    useProfile("[QVTItem.Current]\nTitle.Start=1\n");
    // With an unchanged time the second check reads nothing and item 1 stays the same object; a
    // time five seconds later makes the file read again.
    const QDateTime time(QDate(2024, 5, 1), QTime(12, 0));
    writeFile(sourcePath, "One\nTwo", time);
    EXPECT_TRUE(source.CheckSource(false));
    EXPECT_EQ(source.SourceLastModified(), time);
    const LogItemPtr first = source.LogItems()->Item(1);
    EXPECT_FALSE(source.CheckSource(false));
    EXPECT_EQ(source.LogItems()->Item(1), first); // left as it was
    EXPECT_EQ(titles(), QStringList({"One", "Two"}));

    writeFile(sourcePath, "Three", time.addSecs(5));
    EXPECT_TRUE(source.CheckSource(false));
    EXPECT_EQ(titles(), QStringList({"Three"}));
}

// A preview reads every time and records no time, and a later preview still reads after a normal
// check has recorded one.
TEST_F(QVTFileSource, PreviewReadsWhateverTheTimeAndLeavesItAlone) {
    useProfile("[QVTItem.Current]\nTitle.Start=1\n");
    writeFile(sourcePath, "One", QDateTime(QDate(2024, 5, 1), QTime(12, 0)));
    EXPECT_TRUE(source.CheckSource(true));
    EXPECT_TRUE(source.CheckSource(true));
    EXPECT_FALSE(source.SourceLastModified().isValid());
    EXPECT_TRUE(source.CheckSource(false));
    EXPECT_TRUE(source.CheckSource(true));
}

// Setting an invalid last time makes the unchanged file count as new.
TEST_F(QVTFileSource, ClearingTheLastTimeHasAnUnchangedFileReadAgain) {
    useProfile("[QVTItem.Current]\nTitle.Start=1\n");
    writeFile(sourcePath, "One");
    ASSERT_TRUE(source.CheckSource(false));
    ASSERT_FALSE(source.CheckSource(false));
    source.SetSourceLastModified(QDateTime());
    EXPECT_TRUE(source.CheckSource(false));
}

// Both files carry the same time, so only the change of location makes the new file read. Setting
// the same location again is not a change, and switching back reads the first file again.
TEST_F(QVTFileSource, ASwitchToAnotherFileReadsItEvenWithTheSameTime) {
    useProfile("[QVTItem.Current]\nTitle.Start=1\n");
    const QDateTime time(QDate(2024, 5, 1), QTime(12, 0));
    const QString otherPath = TestEnvironment::dataRoot() + "/feeds/studio2.txt";
    writeFile(sourcePath, "Studio one", time);
    writeFile(otherPath, "Studio two", time);
    ASSERT_TRUE(source.CheckSource(false));

    source.SetSourceLocation(otherPath);
    EXPECT_TRUE(source.CheckSource(false));
    EXPECT_EQ(titles(), QStringList({"Studio two"}));
    // Setting the same location again is no switch.
    source.SetSourceLocation(otherPath);
    EXPECT_FALSE(source.CheckSource(false));
    source.SetSourceLocation(sourcePath);
    EXPECT_TRUE(source.CheckSource(false));
    EXPECT_EQ(titles(), QStringList({"Studio one"}));
}

// With LinePerItem=0 each section searches the whole text, so the items come out in section order,
// Current, Next01, Next02, whatever order the lines have in the file. Next04, whose prefix is not
// in the file, adds no item.
TEST_F(QVTFileSource, WithoutLinePerItemEachDefinitionCutsItsItemFromTheWholeFile) {
    useProfile("[QVTSourceSettings]\nLinePerItem=0\n"
               "[QVTItem.Current]\nTitle.Prefix=Now:\nTitle.Suffix={0A}\n"
               "[QVTItem.Next01]\nTitle.Prefix=Next:\nTitle.Suffix={0A}\n"
               "[QVTItem.Next02]\nTitle.Prefix=Later:\nTitle.Suffix={0A}\n"
               "[QVTItem.Next04]\nTitle.Prefix=Never:\n");
    writeFile(sourcePath, "Later:Third\nNow:First\nNext:Second\n");
    ASSERT_TRUE(source.CheckSource(false));
    EXPECT_EQ(titles(), QStringList({"First", "Second", "Third"}));
}

// Cells are counted from 1; tags are dropped and "&amp;" becomes "&".
TEST_F(QVTFileSource, HTMLCellsGiveTheirVisibleText) {
    useProfile("[QVTSourceSettings]\nLinePerItem=0\n"
               "[QVTItem.Current]\nTitle.HTMLCellNumber=1\nArtist.HTMLCellNumber=2\n");
    writeFile(sourcePath, "<html><table><tr><td><b>Rock &amp; Roll</b></td>"
                          "<td>The <i>Band</i></td></tr></table></html>");
    ASSERT_TRUE(source.CheckSource(false));
    ASSERT_EQ(source.LogItems()->Count(), 1);
    EXPECT_EQ(source.LogItems()->Item(1)->Title(), "Rock & Roll");
    EXPECT_EQ(source.LogItems()->Item(1)->Artist(), "The Band");
}

// A drive path is mapped through DataRoot::toLocalPath, where the file was written.
TEST_F(QVTFileSource, ADrivePathIsReadThroughItsLocalFolder) {
    useProfile("[QVTItem.Current]\nTitle.Start=1\n");
    writeFile(DataRoot::toLocalPath("C:\\feeds\\now.txt"), "Drive");
    source.SetSourceLocation("C:\\feeds\\now.txt");
    ASSERT_TRUE(source.CheckSource(false));
    EXPECT_EQ(titles(), QStringList({"Drive"}));
}

// An empty location, a missing file and a relative path all return false, in preview too, and keep
// the items read earlier.
TEST_F(QVTFileSource, NoLocationAMissingFileOrARelativePathLeaveTheItemsAlone) {
    useProfile("[QVTItem.Current]\nTitle.Start=1\n");
    writeFile(sourcePath, "Kept");
    ASSERT_TRUE(source.CheckSource(false));

    source.SetSourceLocation("");
    EXPECT_FALSE(source.CheckSource(false));
    source.SetSourceLocation(TestEnvironment::dataRoot() + "/feeds/missing.txt");
    EXPECT_FALSE(source.CheckSource(true));
    source.SetSourceLocation("feeds/nowplaying.txt");
    EXPECT_FALSE(source.CheckSource(true));
    EXPECT_EQ(titles(), QStringList({"Kept"}));
}

// 1500 lines give kMaxItems items and a message. The second file, one line of 3 + 2 MiB bytes
// dated a minute later, gives a single title cut to kMaxSourceBytes.
TEST_F(QVTFileSource, AnOversizedFileIsReadOnlyAsFarAsTheLimits) {
    DebugCapture debug;
    useProfile("[QVTItem.Current]\nTitle.Start=1\n");
    QByteArray lines;
    for (int i = 1; i <= 1500; ++i)
        lines += "Item" + QByteArray::number(i) + "\n";
    writeFile(sourcePath, lines);
    ASSERT_TRUE(source.CheckSource(false));
    EXPECT_EQ(source.LogItems()->Count(), cQVTFileSource::kMaxItems);
    EXPECT_EQ(source.LogItems()->Item(1000)->Title(), "Item1000");
    EXPECT_TRUE(debug.text().contains("holds more than 1000 lines"));

    writeFile(sourcePath, "Big" + QByteArray(2 * 1024 * 1024, 'x'),
              QDateTime::currentDateTime().addSecs(60));
    ASSERT_TRUE(source.CheckSource(false));
    ASSERT_EQ(source.LogItems()->Count(), 1);
    EXPECT_EQ(source.LogItems()->Item(1)->Title().size(), cQVTFileSource::kMaxSourceBytes);
    EXPECT_TRUE(debug.text().contains("the rest is not read"));
}

// Current plus kMaxItems Next sections is one definition over the limit. rightJustified pads to
// two digits, Next01 to Next99, and the numbers grow longer after that. Title.Start is i % 5 + 1,
// so Next01 starts at 2 and gives "bcdef".
TEST_F(QVTFileSource, AProfileDescribingTooManyItemsIsReadOnlyAsFarAsTheLimit) {
    DebugCapture debug;
    QByteArray profile = "[QVTSourceSettings]\nLinePerItem=0\n[QVTItem.Current]\nTitle.Start=1\n";
    for (int i = 1; i <= cQVTFileSource::kMaxItems; ++i)
        profile += "[QVTItem.Next" + QByteArray::number(i).rightJustified(2, '0') +
                   "]\nTitle.Start=" + QByteArray::number(i % 5 + 1) + "\n";
    useProfile(profile);
    writeFile(sourcePath, "abcdef");
    ASSERT_TRUE(source.CheckSource(false));
    ASSERT_EQ(source.LogItems()->Count(), cQVTFileSource::kMaxItems);
    EXPECT_EQ(source.LogItems()->Item(2)->Title(), "bcdef"); // Next01
    EXPECT_TRUE(debug.text().contains("describes more than 1000 items"));
}

// Reading a missing profile returns false. The second profile only moves Current's start to 2, so
// Current keeps length 3 and gives "bcd" from "abcdefg". Next01 keeps start 4 and gives "defg".
TEST_F(QVTFileSource, AProfileFillsTheDefinitionsAndKeepsWhatItDoesNotSet) {
    EXPECT_FALSE(source.ReadFromConfigFile(profilePath));
    useProfile("[QVTSourceSettings]\nLinePerItem=0\n"
               "[QVTItem.Current]\nTitle.Start=1\nTitle.Length=3\n"
               "[QVTItem.Next01]\nTitle.Start=4\n");
    useProfile("[QVTSourceSettings]\nLinePerItem=0\n[QVTItem.Current]\nTitle.Start=2\n");
    writeFile(sourcePath, "abcdefg");
    ASSERT_TRUE(source.CheckSource(false));
    EXPECT_EQ(titles(), QStringList({"bcd", "defg"})); // Length kept, Next01 kept
}

} // namespace
