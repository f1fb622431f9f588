/*
 * Tests cCSVFile against files under the test data root: field quoting and splitting, the "#"
 * header lines and how they are read back, appending with or without a header, each error code and
 * its text, failed or short writes, code-page loss and the short forms of times. Writing tests
 * create or append, write the header, field names and records, then close or leave scope before
 * TestFiles reads the bytes. Reading tests open a file and pull records until csvEndOfFile. The
 * calls return 0 on success and a cCSVFile code otherwise.
 */
#include "Clock.h"
#include "DebugLogCapture.h"
#include "FileSizeLimit.h"
#include "QtPrinters.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "cCSVFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// Each test's files are placed under the test data root by this helper.
QString path(const QString& name) {
    return TestEnvironment::dataRoot() + "/" + name;
}

// These values make the "#Software:" line: "Tavrin Network v3.5.17" from 3, 5 and 17.
ProgramVersion version() {
    ProgramVersion v;
    v.ProductName = "Tavrin Network";
    v.Major = 3;
    v.Minor = 5;
    v.Revision = 17;
    return v;
}

// Opens the file afresh and returns its first record after the header. The EXPECTs flag a failed
// open or read without stopping the calling test.
QStringList readBack(const QString& file) {
    cCSVFile csv;
    EXPECT_EQ(csv.OpenFile(file), 0);
    QStringList record;
    EXPECT_EQ(csv.ReadRecord(record), 0);
    return record;
}

struct RoundTripCase {
    const char* name;
    QStringList fields;
    const char* separator;
    const char* line; // as written, without the line end
};

void PrintTo(const RoundTripCase& c, std::ostream* out) {
    *out << c.name;
}

class CSVRoundTrip : public testing::TestWithParam<RoundTripCase> {};

TEST_P(CSVRoundTrip, WritesTheLineAndReadsTheFieldsBack) {
    const RoundTripCase& c = GetParam();
    const QString file = path("round.csv");
    {
        cCSVFile csv;
        ASSERT_EQ(csv.CreateFile(file, false, "1.0", c.separator), 0);
        const ProgramVersion v = version();
        ASSERT_EQ(csv.WriteHeader(&v), 0); // names the separator for the reader
        ASSERT_EQ(csv.WriteFields({"A", "B"}), 0);
        ASSERT_EQ(csv.WriteRecord(c.fields), 0);
    }
    const QByteArray bytes = TestFiles::read(file);
    // Only the end of the file is compared, since the header lines before it carry a date.
    EXPECT_TRUE(bytes.endsWith(QByteArray(c.line) + "\r\n")) << bytes.constData();
    // The reader gets the fields back as given, except that a CR LF inside a field returns as one
    // blank, just as the "crlf" case writes it.
    QStringList expected = c.fields;
    for (QString& f : expected)
        f.replace("\r\n", " ");
    EXPECT_EQ(readBack(file), expected);
}

// Each line shows a rule. A field holding the separator or a quote, or starting with "#", is
// wrapped in quotes with inner quotes doubled. "a#" stays bare because its hash is not first, CR
// LF becomes one blank, and "c,d" needs no quotes under ";".
INSTANTIATE_TEST_SUITE_P(
    Cases, CSVRoundTrip,
    testing::Values(RoundTripCase{"plain", {"a", "b"}, ",", "a,b"},
                    RoundTripCase{"comma", {"a,b", "c"}, ",", "\"a,b\",c"},
                    RoundTripCase{"quote", {"say \"hi\"", "x"}, ",", "\"say \"\"hi\"\"\",x"},
                    RoundTripCase{"quoteThenComma", {"a\",b", "c"}, ",", "\"a\"\",b\",c"},
                    RoundTripCase{"leadingQuote", {"\"a", "b"}, ",", "\"\"\"a\",b"},
                    RoundTripCase{"onlyQuote", {"\"", "b"}, ",", "\"\"\"\",b"},
                    RoundTripCase{
                        "crlf", {"line one\r\nline two", "z"}, ",", "line one line two,z"},
                    RoundTripCase{"emptyLast", {"a", ""}, ",", "a,"},
                    RoundTripCase{"emptyMiddle", {"a", "", "b"}, ",", "a,,b"},
                    RoundTripCase{"emptyFirst", {"", "b"}, ",", ",b"},
                    RoundTripCase{"quotedLast", {"a", "x,y"}, ",", "a,\"x,y\""},
                    RoundTripCase{"oneField", {"alone"}, ",", "alone"},
                    RoundTripCase{"hashFirst", {"#Fields: x", "b"}, ",", "\"#Fields: x\",b"},
                    RoundTripCase{"hashLater", {"a", "#2"}, ",", "a,\"#2\""},
                    RoundTripCase{"hashInside", {"a#", "b"}, ",", "a#,b"},
                    RoundTripCase{"semicolon", {"a;b", "c,d"}, ";", "\"a;b\";c,d"},
                    RoundTripCase{"tab", {"a\tb", "c"}, "\t", "\"a\tb\"\tc"},
                    RoundTripCase{"twoCharacterSeparator", {"a||b", "c|d"}, "||", "\"a||b\"||c|d"}),
    [](const testing::TestParamInfo<RoundTripCase>& info) { return info.param.name; });

// A field already wrapped in quotes loses them only when nothing inside needs quoting, so "a,b"
// keeps its quotes for the comma. A lone CR also becomes a blank.
TEST(CSVFile, AFieldInItsOwnQuotesIsWrittenWithoutThem) {
    EXPECT_EQ(cCSVFile::EncodeField("\"quoted\"", ","), "quoted");
    EXPECT_EQ(cCSVFile::EncodeField("\"a,b\"", ","), "\"a,b\"");
    EXPECT_EQ(cCSVFile::EncodeField("x\ry", ","), "x y");
}

struct SplitCase {
    const char* line;
    QStringList fields;
};

void PrintTo(const SplitCase& c, std::ostream* out) {
    *out << c.line;
}

class CSVSplit : public testing::TestWithParam<SplitCase> {};

TEST_P(CSVSplit, SplitsALine) {
    EXPECT_EQ(cCSVFile::SplitRecord(GetParam().line, ","), GetParam().fields);
}

// Empty fields survive at either end or in the middle, and an empty line gives no fields. An
// unclosed quote runs to the end of the line, a doubled quote outside quotes gives one quote, and
// text after a closing quote joins the field.
INSTANTIATE_TEST_SUITE_P(
    Cases, CSVSplit,
    testing::Values(SplitCase{"a,,b", {"a", "", "b"}}, SplitCase{"a,b,", {"a", "b", ""}},
                    SplitCase{"\"x,y\",z", {"x,y", "z"}}, SplitCase{"z,\"x,y\"", {"z", "x,y"}},
                    SplitCase{"\"open,end", {"open,end"}}, SplitCase{"", {}},
                    SplitCase{"a\"\"b,c", {"a\"b", "c"}}, SplitCase{"\"\",x", {"", "x"}},
                    SplitCase{"\"a\"tail,x", {"atail", "x"}}));

TEST(CSVFile, HeaderLinesAreWrittenAndReadBack) {
    // The clock is fixed so the "#Date:" line can be checked for the 17 of 17:30; its exact format
    // is left unchecked.
    Clock::setManual(QDateTime(QDate(2026, 12, 12), QTime(17, 30, 5)));
    const QString file = path("tags.csv");
    {
        cCSVFile csv;
        ASSERT_EQ(csv.CreateFile(file, false, "3.5.0", ","), 0);
        const ProgramVersion v = version();
        ASSERT_EQ(csv.WriteHeader(&v), 0);
        // Software is already known once the header is written, before any field line.
        EXPECT_EQ(csv.Software(), "Tavrin Network v3.5.17");
        ASSERT_EQ(csv.WriteFields({"Time", "Cart", "Title"}), 0);
        ASSERT_EQ(csv.WriteCustomHeader("Station", "North\r\nEast"), 0);
        // A QVariantList record is written as text, so 12.5 and 1001 come out as "12.5,1001,News".
        ASSERT_EQ(csv.WriteRecord(QVariantList{12.5, 1001, "News"}), 0);
        csv.CloseFile();
    }
    const QStringList lines = QString::fromLatin1(TestFiles::read(file)).split("\r\n");
    ASSERT_GE(lines.size(), 7);
    EXPECT_EQ(lines[0], "#Software: Tavrin Network v3.5.17");
    EXPECT_EQ(lines[1], "#Version: 3.5.0");
    EXPECT_EQ(lines[2], "#Separator: ,");
    EXPECT_TRUE(lines[3].startsWith("#Date: ")) << lines[3].toStdString();
    EXPECT_TRUE(lines[3].contains("17")) << lines[3].toStdString();
    EXPECT_EQ(lines[4], "#Fields: Time,Cart,Title");
    EXPECT_EQ(lines[5], "#Station: North  East"); // each of CR and LF a blank
    EXPECT_EQ(lines[6], "12.5,1001,News");

    cCSVFile csv;
    ASSERT_EQ(csv.OpenFile(file), 0);
    EXPECT_EQ(csv.FileMode(), cCSVFile::fmRead);
    EXPECT_EQ(csv.Software(), "Tavrin Network v3.5.17");
    EXPECT_EQ(csv.FormatVersion(), "3.5.0");
    // The date reads back as the text after "#Date: ", seven characters in.
    EXPECT_EQ(csv.DateCreated(), lines[3].mid(7));
    EXPECT_EQ(csv.NumberFields(), 3);
    EXPECT_EQ(csv.FieldName(0), "Time");
    // Out-of-range indexes on either side give an empty name rather than an error.
    EXPECT_EQ(csv.FieldName(3), "");
    EXPECT_EQ(csv.FieldName(-1), "");
    // Field lookup ignores case, and an empty name is not found.
    EXPECT_EQ(csv.GetFieldIndex("CART"), 1);
    EXPECT_EQ(csv.GetFieldIndex(""), -1);
    // A header line the reader does not know is kept without its "#", with name and value as
    // written.
    EXPECT_EQ(csv.UnknownHeaders(), QStringList{"Station: North  East"});
    QStringList record;
    ASSERT_EQ(csv.ReadRecord(record), 0);
    EXPECT_EQ(csv.GetFieldFromRecordData("title", record), "News");
    EXPECT_EQ(csv.GetFieldFromRecordData("Missing", record), "");
    EXPECT_FLOAT_EQ(csv.GetFieldAsTimeFromRecordData("Time", record), 12.5f);
    // At the end, csvEndOfFile is returned and the record is cleared too.
    EXPECT_EQ(csv.ReadRecord(record), cCSVFile::csvEndOfFile);
    EXPECT_TRUE(record.isEmpty());
}

TEST(CSVFile, AFileWithoutFieldsLineNamesItsFieldsInItsFirstLine) {
    const QString file = path("plain.csv");
    // Only "#Separator:" is given here, so the first plain line supplies the field names with
    // their quotes removed. The form feed before the last record is dropped when that record is
    // read.
    TestFiles::write(file, "#Separator: ;\r\nTime;\"Cart\"\r\n10;1\r\n\f20;2\r\n");
    cCSVFile csv;
    ASSERT_EQ(csv.OpenFile(file), 0);
    EXPECT_EQ(csv.Fields(), (QStringList{"Time", "Cart"}));
    QStringList record;
    ASSERT_EQ(csv.ReadRecord(record), 0);
    EXPECT_EQ(record, (QStringList{"10", "1"}));
    EXPECT_EQ(csv.ReadRecordAsString(), "20;2"); // form feed removed
    // Past the last line, ReadRecordAsString gives an empty string, and ReadRecord still reports
    // csvEndOfFile.
    EXPECT_EQ(csv.ReadRecordAsString(), "");
    EXPECT_EQ(csv.ReadRecord(record), cCSVFile::csvEndOfFile);
}

TEST(CSVFile, ABlankSeparatorHeaderReadsAsNoSeparator) {
    const QString file = path("blank.csv");
    // A separator of only blanks reads as empty, so the whole line "a,b" comes back as a single
    // field.
    TestFiles::write(file, "#Separator:   \r\n#Fields: a,b\r\na,b\r\n");
    cCSVFile csv;
    ASSERT_EQ(csv.OpenFile(file), 0);
    EXPECT_EQ(csv.Separator(), "");
    QStringList record;
    ASSERT_EQ(csv.ReadRecord(record), 0);
    EXPECT_EQ(record, QStringList{"a,b"});
}

struct AppendCase {
    int existingBytes;
    bool headerWritten;
};

void PrintTo(const AppendCase& c, std::ostream* out) {
    *out << c.existingBytes << " bytes";
}

class CSVAppend : public testing::TestWithParam<AppendCase> {};

// The file is first filled with that many bytes. Up to 20 bytes, the header, field and custom
// header lines are written; above that only the record is. Either way the old bytes stay in front.
TEST_P(CSVAppend, WritesTheHeaderOnlyToAFileOfTwentyBytesOrLess) {
    const QString file = path("append.csv");
    const QByteArray existing(GetParam().existingBytes, 'x');
    TestFiles::write(file, existing);
    cCSVFile csv;
    ASSERT_EQ(csv.AppendFile(file, "3.5.0", ","), 0);
    const ProgramVersion v = version();
    EXPECT_EQ(csv.WriteHeader(&v), 0);
    EXPECT_EQ(csv.WriteFields({"Time", "Cart"}), 0);
    EXPECT_EQ(csv.WriteCustomHeader("Station", "North"), 0);
    EXPECT_EQ(csv.WriteRecord(QStringList{"1", "2"}), 0);
    csv.CloseFile();
    const QByteArray bytes = TestFiles::read(file);
    EXPECT_TRUE(bytes.startsWith(existing));
    EXPECT_EQ(bytes.contains("#Software: "), GetParam().headerWritten);
    EXPECT_EQ(bytes.contains("#Fields: Time,Cart"), GetParam().headerWritten);
    EXPECT_EQ(bytes.contains("#Station: North"), GetParam().headerWritten);
    EXPECT_TRUE(bytes.endsWith("1,2\r\n"));
}

// 20 and 21 bytes sit on either side of the limit.
INSTANTIATE_TEST_SUITE_P(Cases, CSVAppend,
                         testing::Values(AppendCase{0, true}, AppendCase{20, true},
                                         AppendCase{21, false}));

TEST(CSVFile, AppendingToAMissingFileCreatesItWithAHeader) {
    const QString file = path("new.csv");
    cCSVFile csv;
    ASSERT_EQ(csv.AppendFile(file, "3.5.0", ","), 0);
    const ProgramVersion v = version();
    EXPECT_EQ(csv.WriteHeader(&v), 0);
    csv.CloseFile();
    EXPECT_TRUE(TestFiles::read(file).startsWith("#Software: "));
}

TEST(CSVFile, EveryErrorCodeAndItsText) {
    const QString existing = path("exists.csv");
    TestFiles::write(existing, "#Fields: a\r\n1\r\n");
    cCSVFile csv;
    const ProgramVersion v = version();
    QStringList record;

    // Empty paths give csvInvalidParameter. The missing folder gives csvCannotOpen and leaves no
    // file open, so the calls after it meet fmNone.
    EXPECT_EQ(csv.CreateFile("", false, "1", ","), cCSVFile::csvInvalidParameter);
    EXPECT_EQ(csv.AppendFile("", "1", ","), cCSVFile::csvInvalidParameter);
    EXPECT_EQ(csv.OpenFile(""), cCSVFile::csvInvalidParameter);
    EXPECT_EQ(csv.OpenFile(path("missing.csv")), cCSVFile::csvMissing);
    EXPECT_EQ(csv.CreateFile(existing, false, "1", ","), cCSVFile::csvExists);
    EXPECT_EQ(csv.CreateFile(path("no/such/folder.csv"), false, "1", ","), cCSVFile::csvCannotOpen);
    EXPECT_EQ(csv.FileMode(), cCSVFile::fmNone);
    // Nothing open.
    EXPECT_EQ(csv.WriteRecord(QStringList{"a"}), cCSVFile::csvWrongMode);
    // Code 4 is csvWrongMode, and its text follows the mode: nothing open, open for reading, or
    // open for writing, as the three checks show.
    EXPECT_EQ(csv.GetErrorSring(4), "There is no file open to read or write from");
    EXPECT_EQ(csv.ReadRecord(record), cCSVFile::csvWrongMode);
    EXPECT_EQ(csv.WriteHeader(&v), cCSVFile::csvWrongMode);

    ASSERT_EQ(csv.OpenFile(existing), 0);
    // A second open or a create while a file is open gives csvAlreadyOpen, and the first file
    // stays open for reading, as the refused write after it shows.
    EXPECT_EQ(csv.OpenFile(existing), cCSVFile::csvAlreadyOpen);
    EXPECT_EQ(csv.CreateFile(path("other.csv"), false, "1", ","), cCSVFile::csvAlreadyOpen);
    EXPECT_EQ(csv.WriteRecord(QStringList{"a"}), cCSVFile::csvWrongMode);
    EXPECT_EQ(csv.GetErrorSring(4), "You tried to write to file open for reading");
    csv.CloseFile();

    // With overwrite true the existing file is replaced. A null version and an empty record of
    // either list type are refused, and nothing at all reaches the file.
    ASSERT_EQ(csv.CreateFile(existing, true, "1", ","), 0); // overwrites
    EXPECT_EQ(csv.ReadRecord(record), cCSVFile::csvWrongMode);
    EXPECT_EQ(csv.GetErrorSring(4), "You tried to read from a file open for writing");
    EXPECT_EQ(csv.WriteHeader(nullptr), cCSVFile::csvInvalidParameter);
    EXPECT_EQ(csv.WriteRecord(QStringList{}), cCSVFile::csvInvalidParameter);
    EXPECT_EQ(csv.WriteRecord(QVariantList{}), cCSVFile::csvInvalidParameter);
    csv.CloseFile();
    EXPECT_TRUE(TestFiles::read(existing).isEmpty()); // nothing was written

    struct Text {
        int code;
        const char* text;
    };
    // Codes without a text of their own differ: 3 gives an empty text, while 106 and -1 give
    // "Unknown Error Code".
    for (const Text& t :
         {Text{0, "No Error"}, Text{1, "You already have a CSV file open."},
          Text{2, "Invalid Parameter"}, Text{3, ""},
          Text{100, "The file you are overwriting could not be deleted."},
          Text{101, "The file you are opening already exists"},
          Text{102, "The file does not exist"}, Text{103, "Error writing data to the file"},
          Text{105, "Error reading data from the file"}, Text{106, "Unknown Error Code"},
          Text{-1, "Unknown Error Code"}})
        EXPECT_EQ(csv.GetErrorSring(t.code), t.text) << t.code;
}

TEST(CSVFile, AnUndeletableFileIsReportedWhenOverwriting) {
    const QString folder = path("locked");
    QDir().mkpath(folder);
    const QString file = folder + "/x.csv";
    TestFiles::write(file, "x");
    // Without write permission on the folder the file cannot be deleted. If the probe removes it
    // anyway, the process ignores folder permissions and the check cannot be made, so the test
    // skips.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    if (QFile(file).remove()) {
        GTEST_SKIP() << "running with rights that ignore folder permissions";
    }
    cCSVFile csv;
    EXPECT_EQ(csv.CreateFile(file, true, "1", ","), cCSVFile::csvCannotDelete);
    // Permissions are restored so the folder can be written to and removed again.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST(CSVFile, AFailedWriteIsReported) {
    // /dev/full opens for appending but fails every write, so the record write must report
    // csvWriteFailed.
    if (!QFile::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    cCSVFile csv;
    ASSERT_EQ(csv.AppendFile("/dev/full", "1", ","), 0);
    EXPECT_EQ(csv.WriteRecord(QStringList{"a", "b"}), cCSVFile::csvWriteFailed);
}

// A full disk cuts a record short: the write is reported failed and the file keeps only its whole
// lines, so that a later record never runs into the piece.
TEST(CSVFile, ARecordCutShortIsReportedAndTakenBack) {
    const QString file = path("full.csv");
    cCSVFile csv;
    ASSERT_EQ(csv.CreateFile(file, true, "1", ","), 0);
    ASSERT_EQ(csv.WriteRecord(QStringList{"first", "whole"}), 0);
    {
        // While in scope, FileSizeLimit lets the file grow by only 10 more bytes, too few for the
        // second record.
        const FileSizeLimit full(QFileInfo(file).size() + 10);
        EXPECT_EQ(csv.WriteRecord(QStringList{"a record longer", "than the room left"}),
                  cCSVFile::csvWriteFailed);
    }
    // The piece that was written is taken back, so the file holds just the first line and the next
    // record starts on a line of its own.
    EXPECT_EQ(TestFiles::read(file), "first,whole\r\n");
    EXPECT_EQ(csv.WriteRecord(QStringList{"next", "line"}), 0);
    csv.CloseFile();
    EXPECT_EQ(TestFiles::read(file), "first,whole\r\nnext,line\r\n");
}

// The file stays in its code page, which its readers use: a text it cannot hold is written with
// "?" in place of what it cannot hold, and never reported as written whole.
TEST(CSVFile, TextTheCodePageCannotHoldIsReportedAndNamedInTheDebugLog) {
    // The capture collects the debug log written during the test, so the lost characters can be
    // looked for in it.
    const DebugLogCapture log;
    const QString file = path("tagged.csv");
    cCSVFile csv;
    ASSERT_EQ(csv.AppendFile(file, "3.5.0", ","), 0);
    const ProgramVersion v = version();
    ASSERT_EQ(csv.WriteHeader(&v), 0);
    // Field names, custom header and record each return csvUnstorable, yet each line is still
    // written, with "?" for each character lost.
    EXPECT_EQ(csv.WriteFields({"Station", QString::fromUtf8("Ort→")}), cCSVFile::csvUnstorable);
    EXPECT_EQ(csv.WriteCustomHeader("Note", QString::fromUtf8("Gdańsk")), cCSVFile::csvUnstorable);
    EXPECT_EQ(csv.WriteRecord(QStringList{QString::fromUtf8("Łódź FM"), QString::fromUtf8("Köln")}),
              cCSVFile::csvUnstorable);
    // "Köln" alone fits the code page, so the same word that came back with the lost characters
    // now returns 0.
    EXPECT_EQ(csv.WriteRecord(QStringList{QString::fromUtf8("Köln"), "x"}), 0)
        << "text the code page holds is written as it is";
    EXPECT_EQ(csv.GetErrorSring(cCSVFile::csvUnstorable),
              "Some characters could not be stored in the file's code page and were written as "
              "\"?\"");
    csv.CloseFile();

    const QByteArray bytes = TestFiles::read(file);
    // The written lines keep the characters the code page holds and put one "?" for each it cannot
    // hold.
    EXPECT_TRUE(bytes.contains("#Fields: Station,Ort?\r\n#Note: Gda?sk\r\n?\xF3"
                               "d? FM,K\xF6ln\r\nK\xF6ln,x\r\n"))
        << bytes.toStdString();
    const QString written = log.text();
    // The log line names each lost character and quotes the line as it was meant to be written.
    EXPECT_TRUE(written.contains(QString::fromUtf8("cannot hold the characters Ł ź, written as "
                                                   "\"?\" in the line: Łódź FM,Köln")))
        << written.right(1500).toStdString();
    EXPECT_TRUE(written.contains(QString::fromUtf8("cannot hold the characters →")));
}

struct TimeCase {
    const char* text;
    float seconds;
};

void PrintTo(const TimeCase& c, std::ostream* out) {
    *out << '"' << c.text << '"';
}

class CSVTimeField : public testing::TestWithParam<TimeCase> {};

// The file only needs a Length field name; the value is passed in directly rather than read from
// the file.
TEST_P(CSVTimeField, ReadsTimesInTheirShortForms) {
    cCSVFile csv;
    const QString file = path("times.csv");
    TestFiles::write(file, "#Fields: Length\r\n");
    ASSERT_EQ(csv.OpenFile(file), 0);
    EXPECT_NEAR(csv.GetFieldAsTimeFromRecordData("Length", {GetParam().text}), GetParam().seconds,
                0.001);
}

// Plain seconds, minutes:seconds with a fraction, minutes'seconds and hours:minutes:seconds are
// accepted. For example, "1:02:03" is 3600 + 120 + 3 = 3723, "3'25" is 3 × 60 + 25 = 205, and an
// empty text is 0.
INSTANTIATE_TEST_SUITE_P(Cases, CSVTimeField,
                         testing::Values(TimeCase{"12.34", 12.34f}, TimeCase{"01:23.45", 83.45f},
                                         TimeCase{"3'25", 205.0f}, TimeCase{"1:02:03", 3723.0f},
                                         TimeCase{"90", 90.0f}, TimeCase{"2.5", 2.5f},
                                         TimeCase{"00:01:02.5", 62.5f}, TimeCase{"", 0.0f}));

} // namespace
