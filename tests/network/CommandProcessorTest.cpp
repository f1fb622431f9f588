/*
 * Tests the macro command processor through `MacroFixture`. Single lines go through `run()`,
 * stored commands through `PerformCommand`, waits are driven by a fake `Clock`, and remote lines
 * are checked against their narrower word set. Results are -1 for success, 0 for failure, 255
 * (`kExit`) after an EXIT, and `kWaiting` when a run pauses on a wait. Outcomes are read from log
 * lines, recorded hardware outputs, shown message boxes, shown web pages and the done callbacks
 * that `Ending` counts.
 */
#include "MacroFixture.h"

#include "IGeneralUtility.h"
#include "MessageBox.h"
#include "cNetworkControl.h"
#include "cSettings.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>
#include <QWidget>

#include <optional>

namespace {

// Holds one table row: the line to run, its expected result, and the log lines that must follow
// one another.
struct WordCase {
    const char* line;
    std::int32_t result;
    QStringList logged; // in this order, among the lines written
};

// Runs the same test body once for each `WordCase` row.
class WordTable : public MacroFixture, public testing::WithParamInterface<WordCase> {};

// Every line of expected must appear in lines, in order.
bool inOrder(const QStringList& lines, const QStringList& expected) {
    // Each search starts just past the previous match, so repeated expected lines need separate
    // occurrences. For example, lines {a,b,a} match {a,a} (found at 0, then at 2) but not {b,b}.
    qsizetype at = 0;
    for (const QString& text : expected) {
        at = lines.indexOf(text, at);
        if (at < 0)
            return false;
        ++at;
    }
    return true;
}

} // namespace

// On failure, the whole log is printed, so the missing or out-of-order line can be seen.
TEST_P(WordTable, ResultAndLogLines) {
    const WordCase& c = GetParam();
    EXPECT_EQ(run(QString::fromUtf8(c.line)), c.result);
    EXPECT_TRUE(inOrder(logLines(), c.logged)) << logLines().join("\n").toStdString();
}

// Words disabled in this product log their word and return 0. A bare REM fails for lack of an
// action. WAIT succeeds even with "x". HARDWARE PULSE with 999 still returns -1 after logging that
// 999 is invalid. DEBUGMODE MAX succeeds but DEBUGMODE 7 fails.
INSTANTIATE_TEST_SUITE_P(
    Words, WordTable,
    testing::Values(
        WordCase{"REM a remark",
                 -1,
                 {"Start ProcessMacroInternal REM a remark", "Command: Remark - REM a remark",
                  "Finish ProcessMacroInternal - Result:'Success'"}},
        WordCase{"rem  two blanks", -1, {"Command: Remark - rem  two blanks"}},
        WordCase{"REMARK x", -1, {"Command: Remark - REMARK x"}},
        WordCase{"REM",
                 0,
                 {"Failed - no Action command (i.e. Play/Cue/Set/Flash etc.)",
                  "Finish ProcessMacroInternal - Result:'Fail'"}},
        WordCase{"FROB it", 0, {"Command Unknown", "Finish ProcessMacroInternal - Result:'Fail'"}},
        WordCase{"SPLIT GO",
                 0,
                 {"Command: Split - GO", "Failed - On-Air Commands disabled in this product"}},
        WordCase{"IC 1",
                 0,
                 {"Command: Instant Cart - 1", "Failed - Live Commands disabled in this product"}},
        WordCase{"LOG PLAY",
                 0,
                 {"Command: Log - PLAY", "Failed - On-Air Commands disabled in this product"}},
        WordCase{"DASHBOARD x",
                 0,
                 {"Command: Dashboard - x", "Failed - On-Air Commands disabled in this product"}},
        WordCase{"SEGEDIT x",
                 0,
                 {"Command: SegEdit - x", "Failed - SegEdit Commands disabled in this product"}},
        WordCase{
            "DATABASE OPEN", 0, {"Command: Database - OPEN", "Failed - no open Station Database"}},
        WordCase{"ONAIR ON",
                 0,
                 {"Command: OnAir - ON", "Failed - Live Commands disabled in this product"}},
        WordCase{"WAIT 0", -1, {"Command: Wait - 0"}},
        WordCase{"WAIT x", -1, {"Command: Wait - x"}},
        WordCase{"HARDWARE SET",
                 0,
                 {"Command: Hardware - SET", "Failed - No Hardware Line numbers specified"}},
        WordCase{"HARDWARE PULSE 1,205,999",
                 -1,
                 {"Command: Hardware - PULSE", "Failed - invalid Hardware Line number: 999"}},
        WordCase{"HARDWARE TOGGLE 4", 0, {"Command: Hardware - TOGGLE"}},
        WordCase{"COMMAND RENAME Old",
                 0,
                 {"Command: Command - COMMAND RENAME Old",
                  "Failed - missing params: 'OldName,NewName'"}},
        WordCase{
            "WEB http://example.invalid/",
            0,
            {"Command: Web View - http://example.invalid/", "Failed - missing: 'URL,Caption'"}},
        WordCase{"DEBUGMODE MAX", -1, {"Command: DebugMode - MAX"}},
        WordCase{"DEBUGMODE 7", 0, {"Command: DebugMode - 7"}}));

TEST_F(MacroFixture, ALineHoldingALineEndIsOneLine) {
    // The CR LF inside one `run()` line does not split it: the whole text is one remark, so FROB
    // is never read as a command.
    EXPECT_EQ(run("REM a\r\nFROB b"), -1);
    EXPECT_FALSE(logged("Command Unknown"));
}

TEST_F(MacroFixture, HardwarePulsesEachValidLineAndTheLastDecides) {
    EXPECT_EQ(run("HARDWARE PULSE 1,205,999"), -1);
    EXPECT_EQ(outputs.calls, (QStringList{"1=3", "205=3"}));
    outputs.calls.clear();
    // "2, 3" with a blank after the comma still sets both lines. CLEAR 0 returns 0 and records
    // nothing.
    EXPECT_EQ(run("HARDWARE SET 2, 3"), -1);
    EXPECT_EQ(run("HARDWARE CLEAR 0"), 0);
    EXPECT_EQ(run("HARDWARE FLASH 300"), -1);
    EXPECT_EQ(outputs.calls, (QStringList{"2=1", "3=1", "300=2"}));
}

// DEBUG NORMAL sets level 5 in three places: the utility, the playout and the audio settings.
// DEBUG 7 fails and leaves 5 in place, and MAX gives 10.
TEST_F(MacroFixture, DebugModeSetsTheLevelAndHandsItOn) {
    EXPECT_EQ(run("DEBUG NORMAL"), -1);
    EXPECT_EQ(IGeneralUtility::DebugLevel(), 5);
    EXPECT_EQ(playout.debugLevel, 5);
    EXPECT_EQ(audioSettings.DebugLevel(), 5);
    EXPECT_EQ(run("DEBUG 7"), 0);
    EXPECT_EQ(IGeneralUtility::DebugLevel(), 5);
    EXPECT_EQ(run("DEBUG MAX"), -1);
    EXPECT_EQ(IGeneralUtility::DebugLevel(), 10);
}

TEST_F(MacroFixture, StoredMacroSkipsEmptyLinesAndIgnoresFailures) {
    // CRLF, an empty line and a lone CR all separate lines here. Three starts show that the empty
    // line is skipped, and the result stays -1 despite FROB failing.
    playout.addMacro("M1", "REM a\r\n\r\nFROB x\rWAIT 0");
    markLog();
    EXPECT_EQ(processor.PerformCommand("M1", "test", true), -1);
    const QStringList lines = logLines();
    EXPECT_EQ(lines.count("Command Unknown"), 1);
    EXPECT_TRUE(
        inOrder(lines, {"Command: Remark - REM a", "Command Unknown", "Command: Wait - 0"}));
    EXPECT_EQ(lines.filter("Start ProcessMacroInternal").size(), 3);
}

TEST_F(MacroFixture, ExitFromAnIfStopsTheStoredMacro) {
    // HOUR>=0 always holds, so EXIT runs on the second line and 255 comes back.
    playout.addMacro("M2", "REM one\nIF (HOUR>=0) EXIT\nREM three");
    EXPECT_EQ(processor.PerformCommand("M2", "test", true), 255);
    EXPECT_TRUE(logged("Command: Remark - REM one"));
    EXPECT_FALSE(logged("Command: Remark - REM three"));
}

TEST_F(MacroFixture, UnknownCommandFailsQuietly) {
    markLog();
    // Even when not silent, an unknown reference logs no Failed line and shows no box.
    EXPECT_EQ(processor.PerformCommand("NOPE", "test", false), 0);
    EXPECT_TRUE(logLines().filter("Failed").isEmpty());
    EXPECT_TRUE(TestEnvironment::shownMessages().isEmpty());
}

TEST_F(MacroFixture, UnknownCommandTypeShowsItsBoxOnlyWhenNotSilent) {
    PlayoutCommand command;
    // Type 7 is not one the processor handles, so it returns 0, showing its box only when the
    // silent flag is false.
    command.CommandType = 7;
    playout.commands["T7"] = command;
    EXPECT_EQ(processor.PerformCommand("T7", "test", true), 0);
    EXPECT_TRUE(TestEnvironment::shownMessages().isEmpty());
    EXPECT_EQ(processor.PerformCommand("T7", "test", false), 0);
    ASSERT_EQ(TestEnvironment::shownMessages().size(), 1);
    EXPECT_EQ(TestEnvironment::shownMessages()[0].text,
              "The Command T7 contained Command Type 7 which is not recognised. Please contact "
              "Brackwell Ltd.");
}

TEST_F(MacroFixture, CurrentCommandStaysTheOuterLineDuringCommandRun) {
    QString seen;
    bool busy = false;
    playout.addMacro("INNER", "REM inner");
    // `CommandStarting` fires for INNER while the outer line is still running. Both values are
    // read at that moment and checked after `run()` returns.
    QObject::connect(&processor, &cCommandProcessor::CommandStarting, &processor,
                     [&](const QString& reference) {
                         if (reference == "INNER") {
                             seen = processor.CurrentCommand();
                             busy = processor.Busy();
                         }
                     });
    EXPECT_EQ(run("COMMAND RUN INNER"), -1);
    // While INNER starts, `CurrentCommand` is the outer line, prefixed by its source in brackets
    // and a colon.
    EXPECT_EQ(seen, "[Test]:COMMAND RUN INNER");
    EXPECT_TRUE(busy);
    EXPECT_FALSE(processor.Busy());
    EXPECT_EQ(processor.CurrentCommand(), "");
}

TEST_F(MacroFixture, ACommandThatRunsItselfIsRefusedAndTheMacroGoesOn) {
    // "x" refers to X, its own command, so the self-call is refused even though the case differs.
    // The macro still goes on and returns -1.
    playout.addMacro("X", "COMMAND RUN x\nREM after");
    EXPECT_EQ(processor.PerformCommand("X", "test", true), -1);
    EXPECT_TRUE(logged("Command Cannot call self recursively"));
    EXPECT_TRUE(logged("Command: Remark - REM after"));
}

TEST_F(MacroFixture, CommandsRunningEachOtherStopAtTheNestingBound) {
    playout.addMacro("A", "COMMAND RUN B");
    playout.addMacro("B", "COMMAND RUN A");
    int starts = 0;
    QObject::connect(&processor, &cCommandProcessor::CommandStarting, &processor,
                     [&] { ++starts; });
    EXPECT_EQ(processor.PerformCommand("A", "test", true), -1);
    // A and B call each other until the nesting bound stops them. `CommandStarting` fires exactly
    // `kMaxNesting` times, and only one Failed line is logged.
    EXPECT_EQ(starts, cCommandProcessor::kMaxNesting);
    EXPECT_EQ(logLines().filter("Failed - stored commands nested deeper than 16").size(), 1);
}

TEST_F(MacroFixture, CommandDeleteAndRenameWorkOnTheStoredFile) {
    // Makes an empty Old.cmd under the data root's Commands folder and registers it as OLD, so
    // that the reference "Old" finds it.
    const QString folder = TestEnvironment::dataRoot() + "/Commands";
    QDir().mkpath(folder);
    const QString file = folder + "/Old.cmd";
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    PlayoutCommand old;
    old.CommandType = 1;
    old.CommandFile = file;
    playout.commands["OLD"] = old;

    // A new name leading out of the folder is refused with 0, and the file stays where it was.
    EXPECT_EQ(run("COMMAND RENAME Old,../Escape"), 0);
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_EQ(run("COMMAND RENAME Old,New"), -1);
    EXPECT_TRUE(QFile::exists(folder + "/New.cmd"));
    EXPECT_FALSE(QFile::exists(file));

    // Registers NEW pointing at the renamed file. A second DELETE returns 0 because the file is
    // gone.
    old.CommandFile = folder + "/New.cmd";
    playout.commands["NEW"] = old;
    EXPECT_EQ(run("COMMAND DELETE New"), -1);
    EXPECT_FALSE(QFile::exists(folder + "/New.cmd"));
    EXPECT_EQ(run("COMMAND DELETE New"), 0);
}

TEST_F(MacroFixture, ProgramsStartWithoutAShellAndBothPathsAgreeOnSuccess) {
    const QString touch = QStandardPaths::findExecutable("touch");
    ASSERT_FALSE(touch.isEmpty());
    const QString made = TestEnvironment::dataRoot() + "/made by execute";
    // The quoted path holding a blank reaches touch as one argument, so the file with that exact
    // name is made.
    EXPECT_EQ(runToEnd("EXECUTE WAIT " + touch + " \"" + made + "\""), -1);
    EXPECT_TRUE(QFile::exists(made)) << "the quoted argument is one argument";
    // Shell syntax is not interpreted.
    const QString marker = TestEnvironment::dataRoot() + "/injected";
    // The semicolon and ${IFS} reach touch as literal characters, so no second command runs and
    // the marker never appears.
    EXPECT_EQ(runToEnd("EXECUTE WAIT " + touch + " " + TestEnvironment::dataRoot() +
                       "/a;touch${IFS}" + marker),
              -1);
    EXPECT_FALSE(QFile::exists(marker));
    // EXECUTE without WAIT takes the program as the sub-action word and starts nothing.
    EXPECT_EQ(run("EXECUTE " + touch), 0);
    // A program that does not exist returns 0.
    EXPECT_EQ(runToEnd("EXECUTE WAIT /no/such/program"), 0);

    PlayoutCommand program;
    // Type 4 runs CommandText as a program. WaitToEnd=1 in CommandParameters makes `performToEnd`
    // report the program's outcome.
    program.CommandType = 4;
    program.CommandText = touch + " \"" + TestEnvironment::dataRoot() + "/type four\"";
    program.CommandParameters = "WindowStyle=1 Priority=0 WaitToEnd=1";
    playout.commands["P"] = program;
    EXPECT_EQ(performToEnd("P"), -1);
    EXPECT_TRUE(QFile::exists(TestEnvironment::dataRoot() + "/type four"));
    program.CommandText = "/no/such/program";
    playout.commands["P"] = program;
    // Not silent, a failure to start shows exactly one box naming the command.
    EXPECT_EQ(performToEnd("P", false), 0);
    ASSERT_EQ(TestEnvironment::shownMessages().size(), 1);
    EXPECT_EQ(TestEnvironment::shownMessages()[0].text,
              "The file specified in Command: P could not be executed.");
}

// A wait holds its run, not the event loop: the line gives way at once and its result follows
// once the time has passed.
TEST_F(MacroFixture, AWaitGivesWayAtOnceAndItsResultFollowsWhenTheTimeHasPassed) {
    Ending ending;
    // The call returns `kWaiting` at once. The done callback fires only after 2500 ms in total:
    // nothing at 2000, then one call with -1 at 2500.
    EXPECT_EQ(processor.ProcessMacro("[Test]", "WAIT 2.5", true, nullptr, ending.done()),
              cCommandProcessor::kWaiting);
    EXPECT_EQ(processor.WaitingRuns(), 1);
    EXPECT_FALSE(processor.Busy()) << "a waiting run is not at work";
    Clock::advance(2000);
    EXPECT_EQ(ending.calls, 0);
    Clock::advance(500);
    EXPECT_EQ(ending.calls, 1);
    EXPECT_EQ(ending.result, -1);
    EXPECT_EQ(processor.WaitingRuns(), 0);
    EXPECT_TRUE(inOrder(logLines(),
                        {"Command: Wait - 2.5", "Finish ProcessMacroInternal - Result:'Success'"}));
}

// The lines after a wait run once it is over, in a stored command and in one that it runs; the
// command is announced as finished only then, and an EXIT after a wait still stops it.
TEST_F(MacroFixture, AStoredCommandGoesOnAfterItsWaitsAndFinishesThen) {
    // At t=0 OUTER logs REM before and waits. At 1000 INNER starts and waits. At 2000 INNER
    // finishes with -1 and OUTER logs REM after and waits. At 3000 EXIT ends OUTER with 255.
    playout.addMacro("INNER", "REM inner before\nWAIT 1\nREM inner after");
    playout.addMacro("OUTER", "REM before\nWAIT 1\nCOMMAND RUN INNER\nREM after\n"
                              "WAIT 1\nIF (HOUR>=0) EXIT\nREM never");
    QStringList finished;
    QObject::connect(&processor, &cCommandProcessor::CommandFinished, &processor,
                     [&](const QString& reference, const QString&, std::int32_t result) {
                         finished.append(reference + "=" + QString::number(result));
                     });
    Ending ending;
    EXPECT_EQ(processor.PerformCommand("OUTER", "test", true, nullptr, ending.done()),
              cCommandProcessor::kWaiting);
    EXPECT_TRUE(logged("Command: Remark - REM before"));
    EXPECT_FALSE(logged("Command: Remark - REM inner before"));
    Clock::advance(1000);
    EXPECT_TRUE(logged("Command: Remark - REM inner before"));
    EXPECT_FALSE(logged("Command: Remark - REM inner after"));
    EXPECT_TRUE(finished.isEmpty());
    Clock::advance(1000);
    EXPECT_EQ(finished, QStringList{"INNER=-1"});
    EXPECT_TRUE(logged("Command: Remark - REM after"));
    // The outer callback is held until OUTER itself ends, not when INNER finishes.
    EXPECT_EQ(ending.calls, 0);
    Clock::advance(1000);
    EXPECT_EQ(finished, (QStringList{"INNER=-1", "OUTER=255"}));
    EXPECT_EQ(ending.result, cCommandProcessor::kExit);
    EXPECT_FALSE(logged("Command: Remark - REM never"));
    EXPECT_TRUE(
        inOrder(logLines(), {"Command: Remark - REM before", "Command: Wait - 1",
                             "Command: Remark - REM inner before",
                             "Command: Remark - REM inner after", "Command: Remark - REM after"}));
}

// Closing the processor (the program closes) or the owner of a run going ends the runs where
// they stand: the lines after their waits never run and nobody hears of them; a closed processor
// starts nothing more.
TEST_F(MacroFixture, AnEndedRunDoesNothingMoreAfterItsWait) {
    playout.addMacro("LIGHTS", "WAIT 5\nHARDWARE SET 12");
    Ending stored;
    Ending line;
    Ending owned;
    auto owner = std::make_unique<QObject>();
    processor.PerformCommand("LIGHTS", "test", true, nullptr, stored.done());
    // This line's wait sits behind an IF, and it too is counted among the waiting runs.
    processor.ProcessMacro("[Test]", "IF (HOUR>=0) WAIT 5", true, nullptr, line.done());
    processor.PerformCommand("LIGHTS", "test", true, owner.get(), owned.done());
    ASSERT_EQ(processor.WaitingRuns(), 3);

    // Destroying the owner ends only its own run, so three waiting runs become two.
    owner.reset();
    EXPECT_EQ(processor.WaitingRuns(), 2);
    EXPECT_TRUE(logged("Macro ended where it stood (its owner has gone): LIGHTS"));
    // `Close` ends the remaining two runs and logs Result 'Ended'.
    processor.Close();
    EXPECT_EQ(processor.WaitingRuns(), 0);
    EXPECT_TRUE(logged("Macro ended where it stood (the program closes): LIGHTS"));
    EXPECT_TRUE(logged("Finish ProcessMacroInternal - Result:'Ended'"));
    Ending late;
    // After `Close`, a new line returns 0, logs the refusal and calls its done callback once with
    // 0.
    EXPECT_EQ(processor.ProcessMacro("[Test]", "HARDWARE SET 13", true, nullptr, late.done()), 0);
    EXPECT_EQ(late.result, 0);
    EXPECT_TRUE(logged("Failed - the program closes: [Test]:HARDWARE SET 13"));
    // Moving 10 s past every wait and letting events run shows that no HARDWARE SET ran and no
    // ended run's callback fired.
    Clock::advance(10000);
    QTest::qWait(20);
    EXPECT_TRUE(outputs.calls.isEmpty());
    EXPECT_EQ(stored.calls + line.calls + owned.calls, 0);
    EXPECT_EQ(late.calls, 1);
}

// How a run whose line has a box open is ended meanwhile: the program begins to close (no one is
// there to answer any more, and the box is closed), or the run's owner goes.
struct EndUnderABox {
    const char* name;
    bool programCloses;
    const char* logged;
};

class RunUnderABox : public MacroFixture, public testing::WithParamInterface<EndUnderABox> {};

// A stored command with the recorder's question on screen when it is ended: the line with the
// box returns, and not one line after it runs; nobody hears of the run.
TEST_P(RunUnderABox, EndsWhereItStandsOnceTheBoxIsClosed) {
    // The cart is missing, so RECORDER RECORD 0050 puts up a question box.
    ASSERT_TRUE(carts.AddMissingCart("0050", "Voice over"));
    engine->SetItemStore(&carts.Store());
    playout.addMacro("ASK", "HARDWARE SET 11\rRECORDER RECORD 0050\rRECORDER CLOSE\r"
                            "HARDWARE SET 12\rREM after the question");
    auto owner = std::make_unique<QObject>();
    std::optional<MessageBox::Unattended> ending;
    bool asked = false;
    // Polls every 10 ms for a modal box. `PerformCommand` blocks while the box runs its own event
    // loop, so this timer fires from inside that loop.
    QTimer watch;
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget* box = QApplication::activeModalWidget();
        if (!box)
            return;
        watch.stop();
        asked = true;
        // Ends the run either by closing the processor, with the `Unattended` object kept for the
        // rest of the test, or by destroying the owner; only then is the box closed.
        if (GetParam().programCloses) {
            ending.emplace();
            processor.Close();
        } else {
            owner.reset();
        }
        box->close();
    });
    watch.start();
    // `setPresenter` returns the previous presenter, which is restored right after the call so
    // later message checks use the fixture's presenter again.
    const MessageBox::Presenter test = MessageBox::setPresenter({}); // the real box
    Ending run;
    processor.PerformCommand("ASK", "test", true, owner.get(), run.done());
    MessageBox::setPresenter(test);

    EXPECT_TRUE(asked);
    EXPECT_EQ(outputs.calls, QStringList{"11=1"});
    EXPECT_FALSE(logged("Command: Remark - REM after the question"));
    EXPECT_TRUE(logged(GetParam().logged)) << logLines().join("\n").toStdString();
    EXPECT_EQ(run.calls, 0);
    // Time passing later resumes nothing.
    Clock::advance(1000);
    QTest::qWait(20);
    EXPECT_EQ(outputs.calls, QStringList{"11=1"});
}

INSTANTIATE_TEST_SUITE_P(
    Endings, RunUnderABox,
    testing::Values(EndUnderABox{"TheProgramBeginsToClose", true,
                                 "Macro ended where it stood (the program closes): ASK"},
                    EndUnderABox{"TheOwnerGoes", false,
                                 "Macro ended where it stood (its owner has gone): ASK"}),
    [](const testing::TestParamInfo<EndUnderABox>& info) { return info.param.name; });

// Pages are recorded as "caption|url". The blank in "My Page" is dropped, and a missing caption
// repeats the URL.
TEST_F(MacroFixture, WebShowsAPageOrTheFirstDocumentFound) {
    EXPECT_EQ(run("WEB SHOW http://example.invalid/page,My Page"), -1);
    EXPECT_EQ(run("WEBVIEW SHOW http://example.invalid/x"), -1);
    const QString docs = TestEnvironment::dataRoot() + "/Profile/HTMLDocs";
    QDir().mkpath(docs);
    QFile doc(docs + "/help.htm");
    ASSERT_TRUE(doc.open(QIODevice::WriteOnly));
    doc.close();
    // A bare name is looked up in Profile/HTMLDocs. A name not found there returns 0 and shows
    // nothing.
    EXPECT_EQ(run("WEB SHOW help.htm,Help"), -1);
    EXPECT_EQ(run("WEB SHOW missing.htm"), 0);
    EXPECT_EQ(shownPages, (QStringList{"MyPage|http://example.invalid/page",
                                       "http://example.invalid/x|http://example.invalid/x",
                                       "Help|" + docs + "/help.htm"}));
}

// Remote lines -----------------------------------------------------------------------------

class RemoteMacros : public MacroFixture {
protected:
    // Turns on the remote-macro switch in the network control settings that remote lines are
    // checked against.
    void allow() { splits.Settings().NetworkControl().SetAllowRemoteMacros(true); }
};

TEST_F(RemoteMacros, AreOffUntilTheSettingAllowsThem) {
    EXPECT_FALSE(remote("REM hello"));
    EXPECT_TRUE(logged("Failed - remote macros are switched off: REM hello"));
    EXPECT_FALSE(logged("Command: Remark - REM hello"));
    allow();
    EXPECT_TRUE(remote("REM hello"));
    // Once allowed, an unknown word returns false, and so does an EXIT, which is not a success.
    EXPECT_FALSE(remote("FROB"));
    EXPECT_FALSE(remote("IF (HOUR>=0) EXIT")) << "an exit is no success";
}

TEST_F(RemoteMacros, RefuseWordsThatReachProgramsFilesAndHardware) {
    allow();
    const QString marker = TestEnvironment::dataRoot() + "/remote-made";
    // For the IF line, the refusal names the action after the condition, so words are checked
    // after the condition is stripped.
    const QStringList refused{
        "EXECUTE WAIT " + QStandardPaths::findExecutable("touch") + " " + marker,
        "EXTERNAL WAIT x",
        "COMMAND DELETE A",
        "COMMAND RENAME A,B",
        "CART COPY 100,200",
        "SOLVANE MOVE 100,200",
        "AUDIO DELETE 100",
        "CARTS IMPORTFILE a.wav,100",
        "SOLVANE EXPORT 100,b.wav",
        "SOLVANE EXPORTRANGE 100,199,out",
        "WEB SHOW http://example.invalid/,x",
        "DEBUG OFF",
        "HARDWARE SET 1",
        "IF (HOUR>=0) HARDWARE SET 1",
    };
    // Saved so that a refused DEBUG OFF can be shown to leave the level unchanged.
    const int level = IGeneralUtility::DebugLevel();
    for (const QString& line : refused) {
        EXPECT_FALSE(remote(line)) << line.toStdString();
        EXPECT_TRUE(logged("Failed - not allowed from a remote line: " +
                           (line.startsWith("IF") ? QString("HARDWARE SET 1") : line)))
            << line.toStdString();
    }
    EXPECT_FALSE(QFile::exists(marker));
    EXPECT_TRUE(outputs.calls.isEmpty());
    EXPECT_TRUE(shownPages.isEmpty());
    EXPECT_EQ(IGeneralUtility::DebugLevel(), level);
    // The same words run from a local line.
    EXPECT_EQ(run("HARDWARE SET 1"), -1);
}

TEST_F(RemoteMacros, AStoredCommandKeepsItsFullWordSet) {
    allow();
    playout.addMacro("LIGHTS", "WAIT 1\nHARDWARE SET 12");
    bool succeeded = false;
    // The remote line only runs the stored command, which keeps its full word set, so HARDWARE SET
    // 12 runs after the 1000 ms wait.
    processor.RunRemote("[Remote]", "COMMAND RUN LIGHTS", nullptr, 1,
                        [&](bool result) { succeeded = result; });
    Clock::advance(1000);
    EXPECT_TRUE(succeeded);
    EXPECT_EQ(outputs.calls, QStringList{"12=1"});
}

// The limits are the remote line's own: an operator's macro that runs while a remote line waits
// has its full word set, and a remote line that comes while an operator's macro waits is still
// limited.
TEST_F(RemoteMacros, TheLimitsStayWithTheRemoteLineWhateverElseWaits) {
    allow();
    playout.addMacro("LOCAL", "WAIT 2\nHARDWARE SET 14");
    bool remoteWaited = false;
    // The remote WAIT 2 stays pending while local lines run with their full word set.
    processor.RunRemote("[Remote]", "WAIT 2", nullptr, 1,
                        [&](bool result) { remoteWaited = result; });
    EXPECT_EQ(run("HARDWARE SET 12"), -1);
    EXPECT_EQ(processor.PerformCommand("LOCAL", "[Hardware]", true), cCommandProcessor::kWaiting);
    EXPECT_EQ(outputs.calls, QStringList{"12=1"});

    EXPECT_FALSE(remote("HARDWARE SET 13"));
    EXPECT_TRUE(logged("Failed - not allowed from a remote line: HARDWARE SET 13"));
    Clock::advance(2000);
    EXPECT_TRUE(remoteWaited);
    EXPECT_EQ(outputs.calls, (QStringList{"12=1", "14=1"}));
}

TEST_F(RemoteMacros, PadFilesFromRemoteLinesAreNamesNotPaths) {
    allow();
    for (const char* line :
         {"PAD LOAD ../x.pad", "PAD SAVE /tmp/x.pad", "PAD LOAD c:x.pad", "PAD SAVE a\\b.pad"})
        EXPECT_FALSE(remote(line)) << line;
    EXPECT_EQ(logLines().filter("Failed - not allowed from a remote line: ").size(), 4);
}
