/*
 * Tests the debug log: one file per day under the debug folder, lines written only within the
 * configured level, each stamped with the manual clock's time and indented four blanks a step,
 * with memory figures added from level ten. Further tests cover where the folder comes from (set
 * path, a registry value read once, a fallback under the data root) and how a folder that cannot
 * be created, or a file the disk refuses, is reported and its lines kept. Others cover setting the
 * level from a command line, the shared wording of error messages, and reports from other threads
 * reaching the main thread. The fixture resets the log state, logs at level 5 into the test's data
 * root and fixes the clock; teardown turns logging off and clears the path.
 */
#include "Clock.h"
#include "DataRoot.h"
#include "IGeneralUtility.h"
#include "LogSink.h"
#include "RegistryStore.h"
#include "TestEnvironment.h"
#include "UnwrittenLines.h"
#include "bwGeneral.h"
#include "cDebugTrace.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

using namespace bwGeneral;

namespace {

// The manual clock time: every line starts "09:05:07" and goes into the file dated 20260314.
const QDateTime kMorning(QDate(2026, 3, 14), QTime(9, 5, 7));

class DebugLog : public testing::Test {
protected:
    void SetUp() override {
        // Resets the log state first so that nothing from an earlier test carries over.
        ResetDebugLogState();
        IGeneralUtility::SetApplication({"Tavrin Tests", DataRoot::programFolder(), "TavrinTests"});
        IGeneralUtility::SetDebugPath(TestEnvironment::dataRoot() + "/logs/");
        IGeneralUtility::SetDebugLevel(5);
        Clock::setManual(kMorning);
    }
    void TearDown() override {
        IGeneralUtility::SetDebugLevel(0);
        IGeneralUtility::SetDebugPath(QString());
    }

    // The file name is the short application name given to SetApplication, then the date as
    // yyyyMMdd, then ".log".
    static QString logFile(const QDate& date) {
        return TestEnvironment::dataRoot() + "/logs/TavrinTests." + date.toString("yyyyMMdd") +
               ".log";
    }
    static QStringList lines(const QDate& date = kMorning.date()) {
        // Flushes first so buffered lines are on disk before the file is read.
        FlushDebugLog();
        QFile file(logFile(date));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QString text = QString::fromUtf8(file.readAll());
        // Every written line ends in CRLF; the final CRLF is chopped so the split gives no empty
        // last entry, and a missing or empty file gives an empty list.
        EXPECT_TRUE(text.isEmpty() || text.endsWith("\r\n"));
        text.chop(2);
        return text.isEmpty() ? QStringList() : text.split("\r\n");
    }
};

// A configured level, the level of one message, and whether that message is written.
struct LevelCase {
    int configured;
    int message;
    bool written;
};

class DebugLogLevels : public DebugLog, public testing::WithParamInterface<LevelCase> {};

// The cases show the rule: at -1 everything is written (even level 50), at 0 nothing is (even -1),
// and otherwise a message is written when its level is at most the configured one, for example 5
// at 5 but not 6 at 5; dbmNormal passes at 5 and fails at 4.
TEST_P(DebugLogLevels, WritesOnlyLinesWithinTheConfiguredLevel) {
    const LevelCase& c = GetParam();
    IGeneralUtility::SetDebugLevel(c.configured);
    WriteDebugLog("probe", c.message, bwIndent);
    EXPECT_EQ(lines().size(), c.written ? 1 : 0);
    // The follow-up check runs only for a line refused at a non-zero level.
    if (c.written || c.configured == 0)
        return;
    // A line that is not written changes no indentation.
    IGeneralUtility::SetDebugLevel(-1);
    // Had the refused bwIndent counted, this line would carry four blanks.
    WriteDebugLog("next");
    EXPECT_EQ(lines(), QStringList{"09:05:07 next"});
}

INSTANTIATE_TEST_SUITE_P(Cases, DebugLogLevels,
                         testing::Values(LevelCase{0, 5, false}, LevelCase{0, -1, false},
                                         LevelCase{-1, 50, true}, LevelCase{5, 5, true},
                                         LevelCase{5, dbmNormal, true}, LevelCase{5, 6, false},
                                         LevelCase{4, dbmNormal, false}, LevelCase{10, 10, true}));

// An indent takes effect after its own line and an outdent before its own line; the extra outdent
// stays at zero, and bwResetIndent writes its own line at zero.
TEST_F(DebugLog, IndentsFourBlanksAStepAndNeverBelowZero) {
    WriteDebugLog("Start A", 5, bwIndent);
    WriteDebugLog("inside");
    WriteDebugLog("Start B", 5, bwIndent);
    WriteDebugLog("Finish B", 5, bwOutdent);
    WriteDebugLog("Finish A", 5, bwOutdent);
    WriteDebugLog("extra outdent", 5, bwOutdent);
    WriteDebugLog("Start C", 5, bwIndent);
    WriteDebugLog("Start D", 5, bwIndent);
    WriteDebugLog("reset", 5, bwResetIndent);
    EXPECT_EQ(lines(),
              (QStringList{"09:05:07 Start A", "09:05:07     inside", "09:05:07     Start B",
                           "09:05:07     Finish B", "09:05:07 Finish A", "09:05:07 extra outdent",
                           "09:05:07 Start C", "09:05:07     Start D", "09:05:07 reset"}));
}

// A traced call takes its indentation step back on every way out: the finish line, the exit
// line given instead, or the lines of its own.
TEST_F(DebugLog, ATraceBalancesItsIndentationOnEveryWayOut) {
    // The trace writes "Start Outer:1" and indents. On leaving, it writes "Finish Outer" and
    // outdents, unless Exit gave another line, which is then written at the outer level instead.
    const auto call = [](bool leaveEarly) {
        cDebugTrace trace("Outer", ":1");
        WriteDebugLog("inside");
        if (leaveEarly) {
            trace.Exit("Exit : early");
            return;
        }
        // The Lines form takes its own start and finish texts. Locals are destroyed in reverse
        // order, so its finish line comes before the outer trace's.
        const auto inner = cDebugTrace::Lines("(1) Start Inner", "(1) Finished Inner");
        WriteDebugLog("deeper");
    };
    call(true);
    call(false);
    WriteDebugLog("after");
    EXPECT_EQ(lines(), (QStringList{"09:05:07 Start Outer:1", "09:05:07     inside",
                                    "09:05:07 Exit : early", "09:05:07 Start Outer:1",
                                    "09:05:07     inside", "09:05:07     (1) Start Inner",
                                    "09:05:07         deeper", "09:05:07     (1) Finished Inner",
                                    "09:05:07 Finish Outer", "09:05:07 after"}));
}

TEST_F(DebugLog, MemoryFiguresFromLevelTenOnly) {
    // Time, two right-aligned number fields of ten characters, four blanks of indentation, then
    // the text.
    const QRegularExpression withMemory(R"(^\d\d:\d\d:\d\d [ \d]{10} [ \d]{10}     text$)");
    IGeneralUtility::SetDebugLevel(10);
    WriteDebugLog("Start", 5, bwIndent);
    WriteDebugLog("text");
    IGeneralUtility::SetDebugLevel(9);
    WriteDebugLog("text");
    // Level -1 writes everything but without the figures, so the figures need a level of at least
    // ten.
    IGeneralUtility::SetDebugLevel(-1);
    WriteDebugLog("text");
    const QStringList written = lines();
    ASSERT_EQ(written.size(), 4);
    EXPECT_TRUE(withMemory.match(written[1]).hasMatch()) << written[1].toStdString();
    EXPECT_EQ(written[2], "09:05:07     text");
    EXPECT_EQ(written[3], "09:05:07     text");
}

TEST_F(DebugLog, ANewFileAfterMidnight) {
    Clock::setNow(QDateTime(QDate(2026, 3, 14), QTime(23, 59, 59)));
    WriteDebugLog("before");
    // Two seconds after 23:59:59 is 00:00:01 on the next day, so the second line opens the next
    // day's file.
    Clock::advance(2000);
    WriteDebugLog("after");
    EXPECT_EQ(lines(QDate(2026, 3, 14)), QStringList{"23:59:59 before"});
    EXPECT_EQ(lines(QDate(2026, 3, 15)), QStringList{"00:00:01 after"});
}

TEST_F(DebugLog, EachRunStartsOnANewLineAfterAnEarlierRunWasCutOff) {
    // A full disk cut the earlier run's last line.
    QDir().mkpath(TestEnvironment::dataRoot() + "/logs");
    QFile earlier(logFile(kMorning.date()));
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    // The earlier run's file ends in mid-line, without a CRLF.
    earlier.write("03:10:00 whole\r\n03:1");
    earlier.close();
    ResetDebugLogState();
    WriteDebugLog("next run");
    // The new run's first line starts on a fresh line, so the cut "03:1" survives as a line of its
    // own.
    EXPECT_EQ(lines(), (QStringList{"03:10:00 whole", "03:1", "09:05:07 next run"}));
}

TEST_F(DebugLog, RegistryFolderIsAskedOnceAndGetsItsBackslash) {
    // With no path set, the folder is taken from the machine registry value written below.
    IGeneralUtility::SetDebugPath(QString());
    const QString folder = TestEnvironment::dataRoot() + "/fromRegistry";
    RegistryStore::machine().writeString("SOFTWARE\\Brackwell", "DebugPath", folder);
    WriteDebugLog("first");
    // The registry folder is stored with a slash appended.
    EXPECT_EQ(IGeneralUtility::DebugPath(), folder + "/");
    RegistryStore::machine().writeString("SOFTWARE\\Brackwell", "DebugPath", "/elsewhere");
    // Changing the registry value afterwards does not move the log, because the folder was read
    // only once; both lines land in the first folder.
    WriteDebugLog("second");
    FlushDebugLog();
    QFile file(folder + "/TavrinTests.20260314.log");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "09:05:07 first\r\n09:05:07 second\r\n");
}

TEST_F(DebugLog, WithoutAnyFolderTheLinesGoToDebugFilesUnderTheRoot) {
    IGeneralUtility::SetDebugPath(QString());
    WriteDebugLog("line");
    EXPECT_TRUE(QFile::exists(DataRoot::root() + "/DebugFiles/TavrinTests.20260314.log"));
    // The fallback folder is DebugFiles under the data root.
    EXPECT_TRUE(IGeneralUtility::DebugPath().isEmpty()); // the fallback is never stored
}

TEST_F(DebugLog, AFolderThatCannotBeCreatedIsReportedOnceAndLinesGoToTheFallback) {
    // A plain file named "blocked" makes any folder below it impossible to create.
    QFile blocker(TestEnvironment::dataRoot() + "/blocked");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    IGeneralUtility::SetDebugPath(TestEnvironment::dataRoot() + "/blocked/logs/");
    for (int i = 0; i < 10; ++i)
        WriteDebugLog("tick");
    FlushDebugLog();
    // Ten writes give one message, and all ten lines still reach the fallback file.
    ASSERT_EQ(TestEnvironment::shownMessages().size(), 1);
    EXPECT_EQ(TestEnvironment::shownMessages()[0].text,
              "The Debug Files folder could not be created in '" + TestEnvironment::dataRoot() +
                  "/blocked/logs/'!");
    QFile fallback(DataRoot::root() + "/DebugFiles/TavrinTests.20260314.log");
    ASSERT_TRUE(fallback.open(QIODevice::ReadOnly));
    EXPECT_EQ(fallback.readAll().count("tick"), 10);
}

// A debug log the disk refuses (here a folder stands at the file's name, as a folder the account
// may not write refuses it) is said at once on standard error and to the status bar, once, with
// the file and why; a line that goes in again ends it. What still waits at the close is kept
// where the account can write, not dropped.
TEST_F(DebugLog, AFileTheDiskRefusesIsSaidAtOnceAndItsLinesAreKeptAtTheClose) {
    // A directory standing at the log file's path makes opening the file fail with "Is a
    // directory".
    ASSERT_TRUE(QDir().mkpath(logFile(kMorning.date())));
    int changes = 0;
    // Counts every change in the refusal state. qWaitFor processes events while it waits, so a
    // change delivered through the event loop is still counted.
    OnDebugLogRefusalChanged([&] { ++changes; });
    testing::internal::CaptureStderr();
    for (int i = 0; i < 3; ++i)
        WriteDebugLog("refused");
    const std::string said = testing::internal::GetCapturedStderr();
    const std::string expected = "The debug log cannot be written to '" +
                                 logFile(kMorning.date()).toStdString() + "' (Is a directory)";
    EXPECT_NE(said.find(expected), std::string::npos) << said;
    // The first and last places match, so the text appears once although three lines were refused.
    EXPECT_EQ(said.find(expected), said.rfind(expected)) << "said once: " << said;
    EXPECT_TRUE(DebugLogRefusal().startsWith(QString::fromStdString(expected)))
        << DebugLogRefusal().toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return changes == 1; }, 5000));

    testing::internal::CaptureStderr();
    // Closing writes the three waiting lines to the place UnwrittenLines gives for the log file;
    // standard error is captured here only to keep it out of the output.
    CloseDebugLog();
    testing::internal::GetCapturedStderr();
    QFile kept(UnwrittenLines::PlaceFor(logFile(kMorning.date())));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly)) << kept.fileName().toStdString();
    EXPECT_EQ(kept.readAll().count("refused"), 3);

    // Once the directory is gone, the next line goes in, the refusal clears (the second change),
    // and the file holds only that line; the kept lines are not added back.
    ASSERT_TRUE(QDir(logFile(kMorning.date())).removeRecursively());
    WriteDebugLog("in again");
    EXPECT_TRUE(DebugLogRefusal().isEmpty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return changes == 2; }, 5000));
    EXPECT_EQ(lines(), QStringList{"09:05:07 in again"});
    // Clears the callback so the lambda, which refers to a local, is not called after this test
    // ends.
    OnDebugLogRefusalChanged({});
}

struct SwitchCase {
    const char* commandLine;
    int registryLevel;
    int expected;
};

class DebugSwitch : public DebugLog, public testing::WithParamInterface<SwitchCase> {};

// The command line wins over the registry. MAX gives 10; normal or Medium gives 5 in either case;
// NONE or OFF gives 0 without reading the registry; bare /DEBUG, /DEBUGGING or any other word
// gives 10. With no debug switch the registry's 7 is used, and an empty line with 0 in the
// registry gives 0.
TEST_P(DebugSwitch, SetsTheLevelFromTheCommandLineOrTheRegistry) {
    const SwitchCase& c = GetParam();
    // Starts at 0, because a later initialisation keeps a level that is already non-zero.
    IGeneralUtility::SetDebugLevel(0);
    RegistryStore::machine().writeInt("SOFTWARE\\Brackwell", "DebugMode", c.registryLevel);
    InitialiseDebugSettingsFrom(c.commandLine);
    EXPECT_EQ(IGeneralUtility::DebugLevel(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, DebugSwitch,
                         testing::Values(SwitchCase{"/DEBUG=MAX", 0, 10},
                                         SwitchCase{"/profile=main /debug=normal", 0, 5},
                                         SwitchCase{"/DEBUG=Medium", 0, 5},
                                         SwitchCase{"/DEBUG=NONE", 7, 0},
                                         SwitchCase{"/DEBUG=OFF", 7, 0}, // registry not read
                                         SwitchCase{"/DEBUG", 0, 10},
                                         SwitchCase{"/DEBUGGING", 0, 10},
                                         SwitchCase{"/DEBUG=whatever", 0, 10},
                                         SwitchCase{"/Profile=Main", 7, 7}, SwitchCase{"", 0, 0}));

TEST_F(DebugLog, ASecondInitialisationKeepsANonZeroLevel) {
    IGeneralUtility::SetDebugLevel(5);
    InitialiseDebugSettingsFrom("/DEBUG=MAX");
    EXPECT_EQ(IGeneralUtility::DebugLevel(), 5);
}

struct ErrorCase {
    const char* action;
    const char* description;
    bool silent;
    const char* expected;
};

class ReportErrors : public DebugLog, public testing::WithParamInterface<ErrorCase> {};

// The action and description are trimmed. "There was a problem " goes before the action, and the
// description clause is added only when the description is non-empty. The box is shown unless
// silent, and the line is logged in every case; an empty action keeps the prefix's trailing blank.
TEST_P(ReportErrors, BuildShowAndLogTheSharedWords) {
    const ErrorCase& c = GetParam();
    const QString message = ShowErrorMessage(c.action, c.description, c.silent);
    EXPECT_EQ(message, QString::fromUtf8(c.expected));
    EXPECT_EQ(TestEnvironment::shownMessages().size(), c.silent ? 0 : 1);
    if (!c.silent) {
        EXPECT_EQ(TestEnvironment::shownMessages()[0].text, message);
        EXPECT_EQ(TestEnvironment::shownMessages()[0].icon, MessageBox::Icon::Exclamation);
    }
    EXPECT_EQ(lines(), QStringList{"09:05:07 " + message});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReportErrors,
    testing::Values(
        ErrorCase{" opening the current Log File 'a.log' ", "", false,
                  "There was a problem opening the current Log File 'a.log'"},
        ErrorCase{"while printing.", "  Out of paper ", true,
                  "There was a problem while printing. and the error's description was reported "
                  "as : \n\n\"Out of paper\""},
        ErrorCase{"", "", false, "There was a problem "}));

TEST_F(DebugLog, ReportErrorAddsTheSystemTextOfAnErrorNumber) {
    // The system text for ENOENT is added in quotes; its wording depends on the platform, so only
    // its frame and length are checked. Error number 0 adds nothing.
    const QString message = ReportError("reading", ENOENT, true);
    EXPECT_TRUE(message.startsWith("There was a problem reading and the error's description was "
                                   "reported as : \n\n\""));
    EXPECT_TRUE(message.endsWith("\""));
    EXPECT_GT(message.size(), 80);
    EXPECT_EQ(ReportError("reading", 0, true), "There was a problem reading");
}

TEST_F(DebugLog, ErrorsAreStillShownWhenLoggingIsOff) {
    IGeneralUtility::SetDebugLevel(0);
    // The box is shown at level 0, but no line is written.
    ShowErrorMessage("x", "", false);
    EXPECT_EQ(TestEnvironment::shownMessages().size(), 1);
    EXPECT_TRUE(lines().isEmpty());
}

// The engine's thread reports through the platform's sink: nothing is written from that thread;
// the line and the box arrive on the main thread once its event loop runs.
TEST_F(DebugLog, ReportsFromAnotherThreadReachTheLogAndTheBoxOnTheMainThread) {
    QThread* const mainThread = QThread::currentThread();
    // The writer thread only posts its reports; the 30-second deadline keeps a stuck thread from
    // hanging the test.
    QThread* writerThread = QThread::create([] {
        LogSink::Write("from the engine");
        LogSink::ReportError("playing audio", "unreadable");
    });
    writerThread->start();
    ASSERT_TRUE(writerThread->wait(QDeadlineTimer(30000)));
    delete writerThread;
    EXPECT_TRUE(lines().isEmpty());
    EXPECT_TRUE(TestEnvironment::shownMessages().isEmpty());

    // Processing events on the main thread delivers the posted line and error, in the order they
    // were sent.
    QCoreApplication::processEvents();
    const QString error = "There was a problem playing audio and the error's description was "
                          "reported as : \n\n\"unreadable\"";
    EXPECT_EQ(lines(), (QStringList{"09:05:07 from the engine", "09:05:07 " + error}));
    ASSERT_EQ(TestEnvironment::shownMessages().size(), 1);
    EXPECT_EQ(TestEnvironment::shownMessages()[0].text, error);
    EXPECT_EQ(QThread::currentThread(), mainThread);
}

TEST_F(DebugLog, ReportsOnTheMainThreadAreWrittenAtOnce) {
    // On the main thread the line is written at once, with no event loop needed.
    LogSink::Write("at once");
    EXPECT_EQ(lines(), QStringList{"09:05:07 at once"});
}

} // namespace
