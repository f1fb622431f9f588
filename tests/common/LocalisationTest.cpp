/*
 * Tests the localisation functions, starting with the pure ones: code-page to font character-set
 * mapping, NUL trimming, leading-number parsing and half-even rounding. It then tests how
 * tab-separated language files in the program folder are loaded into gLanguages and how the
 * current language is chosen. The Localisation fixture resets the shared global state around each
 * test, writes files under the program folder and initialises from a fixed locale with country
 * code 44 and code page 1252. Assertions read the globals that initialisation fills: gLanguages,
 * gLanguageCode, gLanguageIndex and gLanguagesLoaded.
 */
#include "DataRoot.h"
#include "DebugLogCapture.h"
#include "LocalisationFN.h"
#include "QtPrinters.h"
#include "TestEnvironment.h"
#include "TestFiles.h"

#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>

#include <unistd.h>

namespace {

using namespace LocalisationFN;

// One row of the code-page table: the code-page text exactly as passed, and the character set it
// must map to.
struct CharsetCase {
    const char* codePage;
    int charset;
};

// Gives gtest a readable parameter label in failure output; the quotes make leading or trailing
// spaces in cases such as " 1252" visible.
void PrintTo(const CharsetCase& c, std::ostream* out) {
    *out << '"' << c.codePage << '"';
}

class CodePageToCharsetTable : public testing::TestWithParam<CharsetCase> {};

TEST_P(CodePageToCharsetTable, GivesTheFontCharacterSet) {
    EXPECT_EQ(CodePageToCharset(GetParam().codePage), GetParam().charset);
}

// Only exact strings match: padded forms such as " 1252" and "1251 ", the empty string and
// unlisted pages such as "874" all give 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, CodePageToCharsetTable,
    testing::Values(CharsetCase{"932", 128}, CharsetCase{"936", 134}, CharsetCase{"949", 129},
                    CharsetCase{"950", 136}, CharsetCase{"1250", 238}, CharsetCase{"1251", 204},
                    CharsetCase{"1252", 0}, CharsetCase{"1253", 161}, CharsetCase{"1254", 162},
                    CharsetCase{"1255", 177}, CharsetCase{"1256", 178}, CharsetCase{"1257", 186},
                    CharsetCase{"874", 0}, CharsetCase{"1258", 0}, CharsetCase{" 1252", 0},
                    CharsetCase{"1251 ", 0}, CharsetCase{"", 0}));

// Everything from the first NUL on is dropped, trailing spaces included; a NUL in first place
// leaves an empty string.
TEST(TrimAtNull, CutsAtTheFirstNul) {
    EXPECT_EQ(TrimAtNull(QString("44") + QChar(0) + "   "), "44");
    EXPECT_EQ(TrimAtNull("no nul"), "no nul");
    EXPECT_EQ(TrimAtNull(QString(QChar(0)) + "44"), "");
}

struct NumberCase {
    const char* text;
    double value;
};

void PrintTo(const NumberCase& c, std::ostream* out) {
    *out << '"' << c.text << '"';
}

class LeadingNumberTable : public testing::TestWithParam<NumberCase> {};

TEST_P(LeadingNumberTable, ReadsTheNumberAtTheStart) {
    EXPECT_DOUBLE_EQ(LeadingNumber(GetParam().text), GetParam().value);
}

// Spaces inside the number are skipped (" 1 2 x" reads 12), D works as an exponent ("2D3" is
// 2000), &H and &o read hex and octal (&H1F is 31, &o17 is 15). Reading stops at the first
// character that cannot extend the number ("1.2.3" is 1.2, "5e" is 5), and text with no number
// gives 0.
INSTANTIATE_TEST_SUITE_P(Cases, LeadingNumberTable,
                         testing::Values(NumberCase{"12\tHello", 12}, NumberCase{" 1 2 x", 12},
                                         NumberCase{"-3.5abc", -3.5}, NumberCase{"1.5e2", 150},
                                         NumberCase{"2D3", 2000}, NumberCase{"&H1F", 31},
                                         NumberCase{"&o17", 15}, NumberCase{"abc", 0},
                                         NumberCase{"", 0}, NumberCase{".txt", 0},
                                         NumberCase{"44.txt", 44}, NumberCase{"1.2.3", 1.2},
                                         NumberCase{"5e", 5}));

// Exact halves go to the even neighbour for either sign (-2.5 gives -2); other fractions round to
// the nearest integer.
TEST(RoundHalfEven, HalvesGoToTheEvenNeighbour) {
    EXPECT_EQ(RoundHalfEven(2.5), 2);
    EXPECT_EQ(RoundHalfEven(3.5), 4);
    EXPECT_EQ(RoundHalfEven(-2.5), -2);
    EXPECT_EQ(RoundHalfEven(2.6), 3);
}

// The process's resident memory now.
qint64 residentBytes() {
    // statm gives sizes in pages and its second field is the resident set, so that field is
    // multiplied by the page size; an unreadable file gives 0.
    QFile statm("/proc/self/statm");
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    return statm.readAll().split(' ').value(1).toLongLong() * ::sysconf(_SC_PAGESIZE);
}

class Localisation : public testing::Test {
protected:
    // Localisation lives in globals, so each test starts and ends with them reset; otherwise
    // languages loaded by one test would carry into the next.
    void SetUp() override { ResetLocalisation(); }
    void TearDown() override { ResetLocalisation(); }

    static QString program(const QString& name) { return DataRoot::programFolder() + "/" + name; }
    static void write(const QString& name, const QByteArray& content) {
        TestFiles::write(program(name), content);
    }
    static void initialise() {
        // Passing true loads the language files, as gLanguagesLoaded shows afterwards; the test
        // that passes false sees it still false.
        InitialiseLocalisationFrom({44, "United Kingdom", "United Kingdom", "1252"}, true);
    }
    static QString text(int language, int id) {
        return language < gLanguages.size() ? gLanguages[language].Texts.value(id) : "<none>";
    }
    static QList<int> idsOf(int language) {
        // Sorted so the comparison with an ordered list does not depend on the container's key
        // order.
        QList<int> ids = gLanguages[language].Texts.keys();
        std::sort(ids.begin(), ids.end());
        return ids;
    }
};

TEST_F(Localisation, TheLocaleGivesTheCharacterSet) {
    // With false no files are read, yet the character set, country code and native name still come
    // from the locale passed in.
    InitialiseLocalisationFrom({7, "Russia", "Россия", "1251"}, false);
    EXPECT_EQ(gCharset, 204);
    EXPECT_EQ(gCountryCode, 7);
    EXPECT_EQ(gNativeCountryName, "Россия");
    EXPECT_EQ(gLanguageCode, 44);
    EXPECT_FALSE(gLanguagesLoaded);
}

TEST_F(Localisation, LocaleValuesComeFromTheLocale) {
    const LocaleInfo greek = LocaleInfoFor(QLocale(QLocale::Greek, QLocale::Greece));
    EXPECT_EQ(greek.AnsiCodePage, "1253");
    EXPECT_EQ(greek.CountryCode, 30);
    const LocaleInfo british = LocaleInfoFor(QLocale(QLocale::English, QLocale::UnitedKingdom));
    EXPECT_EQ(british.AnsiCodePage, "1252");
    EXPECT_EQ(british.CountryCode, 44);
    EXPECT_FALSE(british.CountryName.isEmpty());
}

// Once Languages/ holds files, the files beside the program and language.txt are not read; each
// code is the number after "lang-" in the file name.
TEST_F(Localisation, TheLanguagesFolderComesFirstAndCodesComeFromFileNames) {
    write("Languages/lang-44-English.txt", "Id\tEnglish\n1\tPlay\n2\tStop\n");
    write("Languages/lang-49.txt", "Id\tDeutsch\n1\tAbspielen\n");
    write("lang-1.txt", "Id\tOther\n1\tIgnored\n");
    write("language.txt", "Id\tSingle\n1\tIgnored\n");
    initialise();
    ASSERT_EQ(gLanguages.size(), 3); // entry 0 is not used
    EXPECT_EQ(gLanguages[1].Code, 44);
    EXPECT_EQ(gLanguages[1].Name, "English");
    EXPECT_EQ(gLanguages[1].FileName, program("Languages/lang-44-English.txt"));
    EXPECT_EQ(gLanguages[2].Code, 49);
    EXPECT_EQ(text(1, 2), "Stop");
    EXPECT_EQ(text(2, 1), "Abspielen");
    EXPECT_EQ(gLanguageCode, 44);
    EXPECT_EQ(gLanguageIndex, 1);
}

// Without a Languages folder the lang-*.txt files beside the program are used, and language.txt is
// still left out.
TEST_F(Localisation, FilesBesideTheProgramComeNextThenLanguageTxt) {
    write("lang-49.txt", "Id\tDeutsch\n1\tAbspielen\n");
    write("language.txt", "Id\tSingle\n1\tIgnored\n");
    initialise();
    ASSERT_EQ(gLanguages.size(), 2);
    EXPECT_EQ(gLanguages[1].Code, 49);
    // Neither 44 nor 1: nothing is selected and the code falls back to 1.
    EXPECT_EQ(gLanguageCode, 1);
    EXPECT_EQ(gLanguageIndex, 0);
}

// language.txt read alone gives every column code 1, so "(44)" in a header title is not taken as a
// code; the first column is selected.
TEST_F(Localisation, ASingleLanguageTxtGivesEveryLanguageCodeOne) {
    write("language.txt", "Id\tEnglish\tDeutsch (44)\n1\tPlay\tAbspielen\n");
    initialise();
    ASSERT_EQ(gLanguages.size(), 3);
    EXPECT_EQ(gLanguages[1].Code, 1);
    EXPECT_EQ(gLanguages[2].Code, 1);
    EXPECT_EQ(gLanguageCode, 1);
    EXPECT_EQ(gLanguageIndex, 1);
    EXPECT_EQ(text(2, 1), "Abspielen");
}

// An empty or zero number in the file name falls back to code 1.
TEST_F(Localisation, FilesNamedWithoutACodeGiveCodeOne) {
    write("lang-.txt", "Id\tA\n1\ta\n");
    write("lang-0.txt", "Id\tB\n1\tb\n");
    initialise();
    ASSERT_EQ(gLanguages.size(), 3);
    EXPECT_EQ(gLanguages[1].Code, 1);
    EXPECT_EQ(gLanguages[2].Code, 1);
}

TEST_F(Localisation, CellsBeyondTheHeaderAreIgnoredAndMissingCellsKeepTheirText) {
    // Row by row: the extra cell past the header is dropped, "2\ta2" leaves the second language
    // unset, the repeated id 2 overwrites. The comment line, ids 0 and -4, the empty line and the
    // id-only CRLF row add no text.
    write("lang-44.txt", "Id\tOne\tTwo\n"
                         "1\ta1\tb1\textra\n"
                         "2\ta2\n"
                         "2\tA2\n"
                         "; a comment\n"
                         "0\tzero\n"
                         "-4\tnegative\n"
                         "\n"
                         "3\r\n");
    initialise();
    ASSERT_EQ(gLanguages.size(), 3);
    EXPECT_EQ(text(1, 1), "a1");
    EXPECT_EQ(text(2, 1), "b1");
    EXPECT_EQ(text(1, 2), "A2"); // a later line with the same id wins
    EXPECT_EQ(text(2, 2), "");   // never set
    EXPECT_EQ(text(1, 3), "");
    EXPECT_EQ(idsOf(1), QList<int>({1, 2})); // only the texts present are kept
}

// Each file adds its own language; reading the second must not cut the first language's texts down
// to the second file's highest id.
TEST_F(Localisation, ASecondFileNeverShortensTheFirstOnesTexts) {
    write("lang-44.txt", "Id\tEnglish\n1\tone\n30\tthirty\n");
    write("lang-49.txt", "Id\tDeutsch\n1\teins\n");
    initialise();
    ASSERT_EQ(gLanguages.size(), 3);
    EXPECT_EQ(text(1, 30), "thirty");
    EXPECT_EQ(text(2, 1), "eins");
    EXPECT_EQ(idsOf(1), QList<int>({1, 30}));
}

// An id above 32767 is logged with its line number and skipped, and the lines after it are still
// read.
TEST_F(Localisation, AnIdBeyondTheCapIsSkippedAndTheRestIsRead) {
    DebugLogCapture debug;
    write("lang-44.txt", "Id\tEnglish\n1\tone\n999999999\thuge\n2\ttwo\n");
    initialise();
    EXPECT_EQ(text(1, 1), "one");
    EXPECT_EQ(text(1, 2), "two");
    EXPECT_EQ(idsOf(1), QList<int>({1, 2}));
    EXPECT_TRUE(debug.text().contains("line 3: text id above 32767 skipped"))
        << debug.text().toStdString();
}

// A code that fits no language code skips its file instead of being converted; the others load.
TEST_F(Localisation, AFileNamedWithACodeOutOfRangeIsSkipped) {
    DebugLogCapture debug;
    // &HFFFFFFFF, 1e300 and 32768 all exceed 32767 and each logs one skip, while 32767 itself is
    // accepted as a code.
    write("lang-&HFFFFFFFF.txt", "Id\tHuge\n1\thuge\n");
    write("lang-1e300.txt", "Id\tHuger\n1\thuger\n");
    write("lang-32768.txt", "Id\tJustOver\n1\tover\n");
    write("lang-32767.txt", "Id\tLast\n1\tlast\n");
    initialise();
    ASSERT_EQ(gLanguages.size(), 2);
    EXPECT_EQ(gLanguages[1].Code, 32767);
    EXPECT_EQ(text(1, 1), "last");
    EXPECT_EQ(debug.text().count("language code out of range; skipped"), 3)
        << debug.text().toStdString();
}

// Memory follows the texts a file holds, not its languages times its highest id.
TEST_F(Localisation, ManyLanguagesAndAHighIdCostOnlyTheTextsPresent) {
    // 1000 language columns with id 32767 present: a table sized languages times highest id would
    // need 1000 × 32768 = 32,768,000 slots, while only three texts (last, first, second) exist.
    QByteArray header = "Id";
    for (int i = 1; i <= 1000; ++i)
        header += "\tL" + QByteArray::number(i);
    write("lang-44.txt", header + "\n32767\tlast\n1\tfirst\tsecond\n");
    // Measured around initialise alone, so the 64 MiB bound covers loading and nothing else.
    const qint64 before = residentBytes();
    initialise();
    const qint64 grown = residentBytes() - before;
    ASSERT_EQ(gLanguages.size(), 1001);
    EXPECT_EQ(text(1, 32767), "last");
    EXPECT_EQ(text(2, 1), "second");
    EXPECT_EQ(text(1000, 32767), "");
    qsizetype stored = 0;
    for (const LanguageEntry& entry : gLanguages)
        stored += entry.Texts.size();
    EXPECT_EQ(stored, 3);
    EXPECT_LT(grown, 64ll * 1024 * 1024) << grown << " bytes more resident";
}

TEST_F(Localisation, AHeaderWithoutLanguagesAndEmptyFilesContributeNothing) {
    // A header with no tab names no language and an empty file has no header, so neither adds an
    // entry and the table stays empty.
    write("lang-44.txt", "Id only\n1\tone\n");
    write("lang-45.txt", "");
    initialise();
    EXPECT_TRUE(gLanguages.isEmpty());
    EXPECT_EQ(gLanguageCode, 1);
    EXPECT_EQ(gLanguageIndex, 0);
}

TEST_F(Localisation, FilesAreReadOncePerRun) {
    write("lang-44.txt", "Id\tEnglish\n1\tone\n");
    initialise();
    write("lang-49.txt", "Id\tDeutsch\n1\teins\n");
    // Once loaded, neither LoadLanguageFiles nor a second initialise reads the folder again, so
    // lang-49 written in between stays unseen and the size stays 2.
    LoadLanguageFiles();
    initialise();
    EXPECT_EQ(gLanguages.size(), 2);
}

TEST_F(Localisation, NoFileLeavesTheTableUnsizedAndCodeOne) {
    initialise();
    EXPECT_TRUE(gLanguagesLoaded);
    EXPECT_TRUE(gLanguages.isEmpty());
    EXPECT_EQ(gLanguageCode, 1);
    EXPECT_EQ(gLanguageIndex, 0);
    SelectLanguage(49);
    EXPECT_EQ(gLanguageCode, 44); // nothing to select from
}

// An absent code is still recorded in gLanguageCode, but the index points at 44's entry;
// FindLanguageIndex gives 0 for an absent code.
TEST_F(Localisation, SelectLanguageFallsBackTo44ThenTo1) {
    write("lang-1.txt", "Id\tBase\n1\tone\n");
    write("lang-44.txt", "Id\tEnglish\n1\tone\n");
    write("lang-49.txt", "Id\tDeutsch\n1\teins\n");
    initialise();
    EXPECT_EQ(gLanguageIndex, FindLanguageIndex(44));
    SelectLanguage(49);
    EXPECT_EQ(gLanguageCode, 49);
    EXPECT_EQ(gLanguageIndex, FindLanguageIndex(49));
    SelectLanguage(7);
    EXPECT_EQ(gLanguageCode, 7);
    EXPECT_EQ(gLanguageIndex, FindLanguageIndex(44));
    EXPECT_EQ(FindLanguageIndex(7), 0);
}

// With neither the asked code nor 44 nor 1 loaded, the index stays 0 while the asked code is still
// recorded.
TEST_F(Localisation, SelectingAMissingLanguageWithoutFallbackLeavesNoIndex) {
    write("lang-49.txt", "Id\tDeutsch\n1\teins\n");
    initialise();
    SelectLanguage(7);
    EXPECT_EQ(gLanguageCode, 7);
    EXPECT_EQ(gLanguageIndex, 0);
    SelectLanguage(44); // 44 missing too: falls back to 1, which is missing
    EXPECT_EQ(gLanguageIndex, 0);
}

} // namespace
