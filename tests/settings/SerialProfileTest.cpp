/*
 * Tests how cNetworkControl::ReadSerialProfile reads an .ns3 profile that each test writes into
 * the test data folder: its general and command-code keys, its table of incoming serial codes, its
 * ignore fields and its source settings. The fixture gives each test a new control and one file
 * path, and write replaces the whole file, so a second read sees only the new text. Malformed
 * values are checked twice: once for the debug line that DebugCapture collects, and once for what
 * the control keeps. Separate cases cover size limits, for the whole file and for the command
 * table.
 */
#include "DebugCapture.h"
#include "IniFile.h"
#include "TestEnvironment.h"
#include "cNetworkControl.h"
#include "cQVTFileSource.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

class SerialProfile : public testing::Test {
protected:
    // WriteOnly truncates, and the QFile closes when it leaves scope, so the file is complete
    // before the caller reads it. A failed open returns only from this helper, as gtest's fatal
    // assertions do in a void function.
    void write(const QByteArray& content) {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(content);
    }

    QString file = TestEnvironment::dataRoot() + "/Automation.ns3";
    cNetworkControl control;
};

TEST_F(SerialProfile, IsReadWithItsCodesAndItsIncomingCommandTable) {
    write("[General]\r\nProfileName=Automation\r\nMonitorPort=5100\r\n"
          "[CommandCodes]\r\nStartCode=%02\r\nEndCode=%0D\r\nPacketLength=12\r\n"
          "[IncomingSerialCodes]\r\n"
          "%02A1%03=GROUP1\r\n"
          "B2=BREAK\r\n"
          "X=group 3\r\n"
          "Y=Break now\r\n"
          "Z=PLAY\r\n"
          "=GROUP1\r\n"
          "no equals sign\r\n"
          "C=CART7\r\n"
          "G=GROUPx\r\n"
          "K=kill\r\n"
          "T=Test+it\r\n"
          "P+Q=cart 12.5\r\n");
    ASSERT_TRUE(control.ReadSerialProfile(file));
    EXPECT_EQ(control.SerialProfileMode(), spmPacket); // no ProfileMode key
    EXPECT_EQ(control.SerialMonitorPort(), 5100);
    EXPECT_EQ(control.SerialStartCode(), QString(QChar(2)));
    EXPECT_EQ(control.SerialEndCode(), "\r");
    EXPECT_EQ(control.SerialPacketLength(), 12);
    // Each table entry becomes code=short form followed by one space, and %02 and %03 in a code
    // are decoded. Names are shortened: GROUP1 to GR1, BREAK and "Break now" to BR, "group 3" to
    // GR3, CART7 to CA7, GROUPx to GR0, kill to KI and Test+it to TE. PLAY stays whole. "+" in a
    // code becomes a space, so P+Q gives "P Q". The empty code and the line without "=" leave no
    // entry.
    EXPECT_EQ(control.SerialControlString(), QString(QChar(2)) + "A1" + QChar(3) +
                                                 "=GR1 B2=BR X=GR3 Y=BR Z=PLAY C=CA7 G=GR0 K=KI "
                                                 "T=TE P Q=CA12.5 ");
}

// The first read finds no file and the second finds an empty one; both return false, and the start
// code set beforehand survives.
TEST_F(SerialProfile, AMissingOrEmptyFileChangesNothing) {
    control.SetSerialStartCode("keep");
    EXPECT_FALSE(control.ReadSerialProfile(file));
    write("");
    EXPECT_FALSE(control.ReadSerialProfile(file));
    EXPECT_EQ(control.SerialStartCode(), "keep");
}

// The count says 2 but only section 1 is defined. Before any read, SerialProcessString returns its
// text unchanged; afterwards, each expected result pins what the prefix and suffix remove.
TEST_F(SerialProfile, IgnoreFieldsRemoveWhatTheyFindFromLoggedText) {
    write("[Logging]\r\nIgnoreSectionCount=2\r\n"
          "IgnoreSection1.Prefix=<\r\nIgnoreSection1.Suffix=>\r\n");
    EXPECT_EQ(control.SerialProcessString("a<time>b"), "a<time>b"); // no profile read yet
    ASSERT_TRUE(control.ReadSerialProfile(file));
    EXPECT_EQ(control.SerialProcessString("a<time>b<time>c"), "abc");
    EXPECT_EQ(control.SerialProcessString("a<TIME>b<time>"), "ab<time>");
    EXPECT_EQ(control.SerialProcessString("nothing here"), "nothing here");
}

// The second file has no [Logging] section, so the ignore fields of the first read are gone rather
// than kept. The mode key now gives spmRCS.
TEST_F(SerialProfile, AReadReplacesTheIgnoreFieldsOfTheProfileBefore) {
    write("[Logging]\r\nIgnoreSectionCount=1\r\nIgnoreSection1.Prefix=[\r\n"
          "IgnoreSection1.Suffix=]\r\n");
    ASSERT_TRUE(control.ReadSerialProfile(file));
    EXPECT_EQ(control.SerialProcessString("x[1]y"), "xy");
    write("[General]\r\nProfileMode=11\r\n");
    ASSERT_TRUE(control.ReadSerialProfile(file));
    EXPECT_EQ(control.SerialProcessString("x[1]y"), "x[1]y");
    EXPECT_EQ(control.SerialProfileMode(), spmRCS);
}

// name becomes the test's suffix, content is the whole profile text, and debugText must appear
// somewhere in the captured debug output.
struct MalformedCase {
    const char* name;
    const char* content;
    const char* debugText;
};

class MalformedProfile : public SerialProfile, public testing::WithParamInterface<MalformedCase> {};

// A malformed value still lets the read succeed. The ignore fields, monitor port and packet length
// come back as their defaults: text is unchanged, and port and length are 0.
TEST_P(MalformedProfile, GivesADebugLineAndTheDefault) {
    DebugCapture debug;
    write(GetParam().content);
    control.SetSerialStartCode("before");
    EXPECT_TRUE(control.ReadSerialProfile(file));
    EXPECT_TRUE(debug.text().contains(GetParam().debugText)) << debug.text().toStdString();
    EXPECT_EQ(control.SerialProcessString("a<b>c"), "a<b>c");
    EXPECT_EQ(control.SerialMonitorPort(), 0);
    EXPECT_EQ(control.SerialPacketLength(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedProfile,
    testing::Values(
        MalformedCase{"HugeIgnoreCount",
                      "[Logging]\nIgnoreSectionCount=2000000000\nIgnoreSection1.Prefix=<\n",
                      "IgnoreSectionCount 2000000000 is out of range"},
        MalformedCase{"NegativeIgnoreCount", "[Logging]\nIgnoreSectionCount=-5\n",
                      "IgnoreSectionCount -5 is out of range"},
        MalformedCase{"BadEscape", "[CommandCodes]\nStartCode=%G1\n",
                      "StartCode \"%G1\" holds a malformed % escape"},
        MalformedCase{"EscapeAtEnd", "[CommandCodes]\nEndCode=abc%\n",
                      "EndCode \"abc%\" holds a malformed % escape"},
        MalformedCase{"PacketLength", "[CommandCodes]\nPacketLength=70000\n",
                      "PacketLength 70000 is out of range"},
        MalformedCase{"MonitorPort", "[General]\nMonitorPort=-80\n",
                      "MonitorPort -80 is not a port"},
        MalformedCase{"BadCode", "[IncomingSerialCodes]\n%ZZ=KILL\n",
                      "the code \"%ZZ\" holds a malformed % escape"}),
    [](const testing::TestParamInfo<MalformedCase>& info) { return info.param.name; });

// An escape that cannot be decoded is stored character for character, in the codes and in the
// table key alike.
TEST_F(SerialProfile, AMalformedEscapeIsKeptAsItStands) {
    write("[CommandCodes]\nStartCode=%G1\nEndCode=abc%\n[IncomingSerialCodes]\n%ZZ=KILL\n");
    ASSERT_TRUE(control.ReadSerialProfile(file));
    EXPECT_EQ(control.SerialStartCode(), "%G1");
    EXPECT_EQ(control.SerialEndCode(), "abc%");
    EXPECT_TRUE(control.SerialControlString().startsWith("%ZZ="))
        << control.SerialControlString().toStdString();
}

// "+" becomes a space, and a "%" followed by a single hex digit at the end of the value decodes
// that digit alone, giving character 7.
TEST_F(SerialProfile, AnEscapeWithOneDigitAtTheEndIsThatCharacter) {
    write("[CommandCodes]\nStartCode=a+%7\n");
    ASSERT_TRUE(control.ReadSerialProfile(file));
    EXPECT_EQ(control.SerialStartCode(), QString("a ") + QChar(7));
}

// With 101 characters a line, 30000 / 101 leaves room for 297 whole entries, K1000 to K1296. Each
// entry ends with one space, so the table holds 297 spaces.
TEST_F(SerialProfile, OnlyTheFirst30000CharactersOfTheCommandTableCount) {
    DebugCapture debug;
    // Each line "Knnnn=" + 94 characters + its ending character 0 takes 101 characters.
    QByteArray content = "[IncomingSerialCodes]\r\n";
    for (int i = 0; i < 400; ++i)
        content += "K" + QByteArray::number(1000 + i) + "=" + QByteArray(94, 'A') + "\r\n";
    write(content);
    ASSERT_TRUE(control.ReadSerialProfile(file));
    const QString table = control.SerialControlString();
    EXPECT_TRUE(table.contains("K1296="));
    EXPECT_FALSE(table.contains("K1297="));
    EXPECT_EQ(table.count(' '), 297);
    EXPECT_TRUE(debug.text().contains("[IncomingSerialCodes] is longer than 30000 characters"));
}

// Over 1 MiB of filler puts the file above the size limit, so the read fails before the mode key
// is applied, and the mode stays spmPacket.
TEST_F(SerialProfile, AnOversizedFileIsNotRead) {
    DebugCapture debug;
    write("[General]\nProfileMode=11\n;" + QByteArray(1024 * 1024, 'x') + "\n");
    EXPECT_FALSE(control.ReadSerialProfile(file));
    EXPECT_EQ(control.SerialProfileMode(), spmPacket);
    EXPECT_TRUE(debug.text().contains("is not read"));
}

// A [QVTItem.Current] section in the serial profile configures the control's own QVTFileSource.
// With Title.Prefix=T:, item 2's title is cut from the second line, and the item count of 3 is
// pinned.
TEST_F(SerialProfile, ItsSourceSettingsReachTheControlSourceReader) {
    const QString source = TestEnvironment::dataRoot() + "/now.txt";
    QFile out(source);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("T:First\nT:Second\n");
    out.close();
    write("[QVTItem.Current]\nTitle.Prefix=T:\n");
    ASSERT_TRUE(control.ReadSerialProfile(file));
    control.QVTFileSource().SetSourceLocation(source);
    ASSERT_TRUE(control.QVTFileSource().CheckSource(false));
    ASSERT_EQ(control.QVTFileSource().LogItems()->Count(), 3);
    EXPECT_EQ(control.QVTFileSource().LogItems()->Item(2)->Title(), "Second");
}

} // namespace
