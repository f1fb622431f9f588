// Readers at the size limits they enforce: each file is parsed once, so a large profile, a
// large control source or a large catalogue is read in well under a second. The bound below
// only catches a reader that scans the whole file again for every key or field.
#include "DebugCapture.h"
#include "ProfileIni.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "cNetworkControl.h"
#include "cQVTFileSource.h"

#include "ThreadCpuTimer.h"

#include <functional>

#include <gtest/gtest.h>

namespace {

constexpr qint64 kGenerousMs = 10000;

// The section header of item definition index.
QByteArray sectionHeader(int index) {
    const QByteArray name =
        index == 1 ? QByteArray("QVTItem.Current")
                   : "QVTItem.Next" + QByteArray::number(index - 1).rightJustified(2, '0');
    return "[" + name + "]\r\n";
}

// A profile of every item definition, each with the keys that keysOf gives it.
QString writeProfile(const QString& name, const std::function<QByteArray(int)>& keysOf) {
    QByteArray definitions = "[QVTSourceSettings]\r\nLinePerItem=0\r\n";
    for (int i = 1; i <= cQVTFileSource::kMaxItems; ++i)
        definitions += sectionHeader(i) + keysOf(i);
    const QString profile = TestEnvironment::dataRoot() + "/" + name;
    TestFiles::write(profile, definitions);
    return profile;
}

QString writeSource(const QByteArray& content) {
    const QString sourceFile = TestEnvironment::dataRoot() + "/now.html";
    TestFiles::write(sourceFile, content);
    return sourceFile;
}

// One read of the source, well within the generous bound.
void readInTime(cQVTFileSource& source) {
    ThreadCpuTimer timer;
    ASSERT_TRUE(source.CheckSource(false));
    const qint64 elapsed = timer.elapsed();
    testing::Test::RecordProperty("elapsed_ms", QString::number(elapsed).toStdString());
    EXPECT_LT(elapsed, kGenerousMs);
    ASSERT_EQ(source.LogItems()->Count(), cQVTFileSource::kMaxItems);
}

QByteArray itemSection(int index) {
    return sectionHeader(index) + "Title.Prefix=<b>T" + QByteArray::number(index) +
           ":\r\nTitle.Suffix=</b>\r\nArtist.Start=1\r\nArtist.Length=4\r\n"
           "Length.Prefix=L" +
           QByteArray::number(index) + "=\r\nLength.Suffix=;\r\n";
}

// Filler lines first, then the item definitions: every section search of a reader that
// scans the file passes the filler.
QByteArray largeProfile(int definitions) {
    QByteArray tail = "[QVTSourceSettings]\r\nLinePerItem=0\r\n";
    for (int i = 1; i <= definitions; ++i)
        tail += itemSection(i);
    QByteArray filler;
    const QByteArray line = "; " + QByteArray(76, 'f') + "\r\n";
    while (filler.size() + tail.size() + line.size() < ProfileIni::kMaxSerialProfileBytes)
        filler += line;
    return filler + tail;
}

TEST(ReaderLimits, ALargeSerialProfileIsReadInOnePass) {
    DebugCapture debug; // the definitions beyond the item limit are reported there
    const QString file = TestEnvironment::dataRoot() + "/Large.ns3";
    TestFiles::write(file, largeProfile(1100));
    cNetworkControl control;
    ThreadCpuTimer timer;
    ASSERT_TRUE(control.ReadSerialProfile(file));
    const qint64 elapsed = timer.elapsed();
    RecordProperty("elapsed_ms", QString::number(elapsed).toStdString());
    EXPECT_LT(elapsed, kGenerousMs);

    // Every definition was read: the last one within the limit cuts its own field.
    QByteArray source = "head";
    for (int i = 1; i <= cQVTFileSource::kMaxItems; ++i)
        source += " <b>T" + QByteArray::number(i) + ":Title " + QByteArray::number(i) + "</b>";
    control.QVTFileSource().SetSourceLocation(writeSource(source));
    ASSERT_TRUE(control.QVTFileSource().CheckSource(false));
    const LogItemsPtr& items = control.QVTFileSource().LogItems();
    ASSERT_EQ(items->Count(), cQVTFileSource::kMaxItems);
    EXPECT_EQ(items->Item(1)->Title(), "Title 1");
    EXPECT_EQ(items->Item(1000)->Title(), "Title 1000");
    EXPECT_EQ(items->Item(1000)->Artist(), "head");
}

// Without a line per item every definition cuts its fields from the whole source; a field
// without an end runs to the end of the source, HTML and all.
TEST(ReaderLimits, ALargeSourceWithoutALinePerItemIsCutAndConvertedOnce) {
    const QString profile = writeProfile("Source.ns3", [](int) -> QByteArray {
        return "Title.Start=1\r\nArtist.Start=1\r\nType.Start=1\r\n"
               "HDReference.Start=1\r\nStatus.Start=1\r\n";
    });
    cQVTFileSource source;
    ASSERT_TRUE(source.ReadFromConfigFile(profile));

    QByteArray html = "<p>";
    const QByteArray row = "<b>item</b> " + QByteArray(100, 'x') + "\n";
    while (html.size() + row.size() < cQVTFileSource::kMaxSourceBytes - 8)
        html += row;
    source.SetSourceLocation(writeSource(html + "</p>"));
    readInTime(source);
    EXPECT_TRUE(source.LogItems()->Item(1000)->Title().startsWith("item xxx"));
    EXPECT_FALSE(source.LogItems()->Item(1000)->Title().contains('<'));
    EXPECT_EQ(source.LogItems()->Item(1000)->Title(), source.LogItems()->Item(1)->Artist());
}

// Every item's fields start at a place of their own and run to the end of an HTML source: the
// source is converted once for them all, not once for every stretch.
TEST(ReaderLimits, FieldsStartingAtDistinctPlacesConvertTheSourceOnce) {
    const QString profile = writeProfile("Distinct.ns3", [](int i) {
        const QByteArray number = QByteArray::number(i);
        return "Title.Prefix=<b>T" + number + ":\r\nArtist.Prefix=<i>A" + number +
               ":\r\nType.Prefix=<u>Y" + number + ":\r\n";
    });
    cQVTFileSource source;
    ASSERT_TRUE(source.ReadFromConfigFile(profile));

    QByteArray html = "<html><body><table>";
    for (int i = 1; i <= cQVTFileSource::kMaxItems; ++i) {
        const QByteArray number = QByteArray::number(i);
        html += "<tr><td><b>T" + number + ":Title " + number + "</b></td><td><i>A" + number +
                ":Artist " + number + "</i></td><td><u>Y" + number + ":Song</u></td></tr>\n";
    }
    source.SetSourceLocation(writeSource(html + "</table></body></html>"));
    readInTime(source);
    const LogItemsPtr& items = source.LogItems();
    // Each field is the rest of the source from its place, as plain text.
    EXPECT_TRUE(items->Item(1)->Title().startsWith("Title 1\nA1:Artist 1\nY1:Song\nT2:Title 2"));
    EXPECT_EQ(items->Item(1000)->Title(), "Title 1000\nA1000:Artist 1000\nY1000:Song");
    EXPECT_EQ(items->Item(1000)->Artist(), "Artist 1000\nY1000:Song");
    EXPECT_EQ(items->Item(999)->ItemType(),
              "Song\nT1000:Title 1000\nA1000:Artist 1000\nY1000:Song");
}

} // namespace
