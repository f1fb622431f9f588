/*
 * Table-driven tests send command lines from one of the fixture's peers, named by a letter,
 * through the network master under test. Each line is checked for three things: the exact answers
 * that come back to the sender, which other peers it is passed on to, and what it did to the log
 * players and the current break. The three command tables also run again while the cart store's
 * first read is held. This shows that answers, passing on and effects wait correctly, and that the
 * main thread keeps answering other peers meanwhile. Separate tests cover ping replies, the order
 * of LOG GO relative to local playback, command gates, cart groups, behaviour while a break plays,
 * and cart group range display.
 */
#include "CommandFixture.h"

#include "DebugLogCapture.h"
#include "HeldCartStore.h"

#include <optional>

namespace {

using namespace PlayerCodes;

// Break times that the fixture's log holds on its day; both are used to build lines and to spell
// the expected answers.
const QString k0930 = QStringLiteral("2010-11-15T09:30:00");
const QString k1000 = QStringLiteral("2010-11-15T10:00:00");

// What a line changed on this computer, beyond its answers.
enum class Effect {
    // Neither started nor cued: checkEffect expects the log stopped and 09:30 still the current
    // break.
    None,
    Plays0930,        // the 09:30 break plays
    Plays1000,        // the 10:00 break was cued and plays
    Cued1000Loaded,   // 10:00 is current and in the log players
    Cued1000NotLoaded // 10:00 is current, the log players left empty
};

// One table row: the line, the peer it comes from, and everything that must follow from it.
struct CommandCase {
    // Used as the test's name suffix by caseName, so it must be unique within a table and contain
    // only letters, digits and underscores.
    const char* name;
    QString line;
    // Letter of the sending peer, passed to send(); the tables use 'A', 'B' and 'M'.
    char source;
    // Exact lines sent back to the sender, in order; empty means the line is not answered.
    QStringList answers;
    // Letters of the peers that received the line, as send() reports them, e.g. "AB" when a line
    // from 'M' goes on to both others; empty means nobody.
    QString receivers;
    Effect effect = Effect::None;
};

// gtest calls this when printing a failing parameter, so a failure shows the case name instead of
// the struct's raw bytes.
void PrintTo(const CommandCase& c, std::ostream* out) {
    *out << c.name;
}

// Gives each instantiated test its row's name, e.g.
// Queries/CommandTable.AnswersPassesOnAndActs/Time.
std::string caseName(const testing::TestParamInfo<CommandCase>& info) {
    return info.param.name;
}

class CommandTable : public CommandFixture, public testing::WithParamInterface<CommandCase> {
protected:
    // Checks the state the line left behind: whether the log runs, which break is current
    // (compared through SDEqual), and the status of log players 1 and 2.
    void checkEffect(Effect effect) {
        switch (effect) {
        case Effect::None:
            // Also catches a line that should have been refused but started the log.
            EXPECT_FALSE(splits.LogRunning());
            EXPECT_TRUE(IDateTimeUtility::SDEqual(currentBreak(), at("09:30:00")));
            break;
        case Effect::Plays0930:
        case Effect::Plays1000:
            EXPECT_TRUE(splits.LogRunning());
            // Both log players must report playing, not just the log's running flag.
            EXPECT_EQ(logStatusOf(1), kStatusPlaying);
            EXPECT_EQ(logStatusOf(2), kStatusPlaying);
            EXPECT_TRUE(IDateTimeUtility::SDEqual(
                currentBreak(), at(effect == Effect::Plays0930 ? "09:30:00" : "10:00:00")));
            break;
        case Effect::Cued1000Loaded:
        case Effect::Cued1000NotLoaded:
            EXPECT_FALSE(splits.LogRunning());
            EXPECT_TRUE(IDateTimeUtility::SDEqual(currentBreak(), at("10:00:00")));
            // With Cued1000Loaded, each of players 1 and 2 must be cued; with Cued1000NotLoaded,
            // neither may be. The streamed n names the player that differs.
            for (int n = 1; n <= 2; ++n)
                EXPECT_EQ(logStatusOf(n) == kStatusCued, effect == Effect::Cued1000Loaded) << n;
            break;
        }
    }
};

// The same body serves every table, including the held-store run below, so rows differ only in
// their data.
TEST_P(CommandTable, AnswersPassesOnAndActs) {
    const CommandCase& c = GetParam();
    const Outcome outcome = send(c.line, c.source);
    EXPECT_EQ(outcome.answers, c.answers);
    EXPECT_EQ(outcome.receivers, c.receivers);
    checkEffect(c.effect);
}

// The refusal answer echoes the line as sent: fail("GET LOG") gives "+FAIL GET LOG", and fail("")
// gives "+FAIL ".
QString fail(const QString& line) {
    return QStringLiteral("+FAIL ") + line;
}

// Every range in order, named or not.
QString allRanges(const QString& keyword) {
    // Builds the expected list of all 20 ranges as ",n|name". Only ranges 1 and 3 carry names, and
    // range 3's comma is written %2C so it cannot split a field. Range 2, for example, adds ",2|".
    QString line = QStringLiteral("SET ") + keyword;
    // Every range appears, so the answer's length does not depend on which ranges are named.
    for (int range = 1; range <= 20; ++range)
        line += QStringLiteral(",%1|%2").arg(range).arg(range == 1   ? "Breakfast"
                                                        : range == 3 ? "Drive%2C time"
                                                                     : "");
    return line;
}

// Day number of the log, for the older commands that address a break by day and seconds of the
// day.
const QString kDay = QString::number(SplitsFixture::logDay());

// Queries are answered to the asker and never passed on, so every receivers field is empty. The
// single BL answer rewrites the time in full form (9:30:0 becomes 09:30:00), while BLS echoes each
// time as written and gives unreadable ones 0|0. Range asks fail when backwards, unreadable, or
// longer than a year.
const CommandCase kQueryCases[] = {
    CommandCase{"Time", "GET TIME", 'A', {"SET TIME 2010-11-15T09:00:00"}, ""},
    CommandCase{
        "TimeAnyCaseMoreWords", "get time of day", 'M', {"SET TIME 2010-11-15T09:00:00"}, ""},
    CommandCase{"RequestTime", "REQUEST TIME", 'A', {"SET TIME 2010-11-15T09:00:00"}, ""},
    CommandCase{"LogAlone", "GET LOG", 'A', {fail("GET LOG")}, ""},
    CommandCase{"UnknownFamily", "GET WEATHER NOW", 'A', {fail("GET WEATHER NOW")}, ""},
    CommandCase{"SplitCount", "GET SPLITS COUNT", 'A', {"SET SPLITS COUNT,2"}, ""},
    CommandCase{"CountAllLongForm", "GET SERVICES COUNTALL", 'A', {"SET SPLITS COUNTALL,2,2"}, ""},
    CommandCase{"SplitNames", "GET SPLITS NAMES", 'B', {"SET SPLITS NAMES,North,South"}, ""},
    CommandCase{"LogTime", "GET LOG TIME", 'A', {"SET LOG TIME " + k0930}, ""},
    CommandCase{"LogStatus", "GET LOG STATUS", 'A', {"SET LOG STATUS,18," + k0930 + ",0,0,0"}, ""},
    CommandCase{"BreakLength", "GET LOG BL," + k0930, 'A', {"SET LOG BL," + k0930 + ",1,2"}, ""},
    CommandCase{"BreakLengthWrittenAnew",
                "GET LOG BREAKLENGTH,2010-11-15T9:30:0",
                'A',
                {"SET LOG BREAKLENGTH," + k0930 + ",1,2"},
                ""},
    CommandCase{"BreakLengthUnreadable", "GET LOG BL,soon", 'A', {fail("GET LOG BL,soon")}, ""},
    CommandCase{"BreakLengthsEchoed",
                "GET LOG BLS,2010-11-15T9:30:0," + k1000 + ",soon",
                'A',
                {"SET LOG BLS,2010-11-15T9:30:0|1|2," + k1000 + "|1|1,soon|0|0"},
                ""},
    CommandCase{"BreakLengthsRange",
                "GET LOG BLSR,2010-11-15T09:00:00,2010-11-15T10:15:00",
                'A',
                {"SET LOG BLS," + k0930 + "|1|2," + k1000 + "|1|1"},
                ""},
    CommandCase{"BreakLengthsRangeLongForm",
                "GET LOG BREAKLENGTHSRANGE,2010-11-15T10:15:00,2010-11-15T11:00:00",
                'A',
                {"SET LOG BREAKLENGTHS,2010-11-15T10:30:00|1|1"},
                ""},
    CommandCase{"BreakLengthsRangeEmpty",
                "GET LOG BLSR,2010-11-15T11:00:00,2010-11-15T12:00:00",
                'A',
                {"SET LOG BLS"},
                ""},
    CommandCase{"BreakLengthsRangeBackwards",
                "GET LOG BLSR," + k1000 + ",2010-11-14T10:00:00",
                'A',
                {fail("GET LOG BLSR," + k1000 + ",2010-11-14T10:00:00")},
                ""},
    // At most a year of days: no peer holds the program for long.
    CommandCase{"BreakLengthsRangeOfAYear",
                "GET LOG BLSR,2010-11-15T09:00:00,2011-11-15T23:59:59",
                'A',
                {"SET LOG BLS," + k0930 + "|1|2," + k1000 + "|1|1,2010-11-15T10:30:00|1|1"},
                ""},
    CommandCase{"BreakLengthsRangeOfCenturies",
                "GET LOG BLSR,1899-12-31T00:00:00,9999-12-31T23:59:59",
                'A',
                {fail("GET LOG BLSR,1899-12-31T00:00:00,9999-12-31T23:59:59")},
                ""},
    CommandCase{"BreakLengthsRangeOfAYearAndADay",
                "GET LOG BLSR,2010-11-15T09:00:00,2011-11-16T00:00:00",
                'A',
                {fail("GET LOG BLSR,2010-11-15T09:00:00,2011-11-16T00:00:00")},
                ""},
    CommandCase{"BreakLengthsRangeUnreadable",
                "GET LOG BLSR,soon,later",
                'A',
                {fail("GET LOG BLSR,soon,later")},
                ""},
    CommandCase{"CurrentItems", "GET LOG CURRENTITEMS", 'A', {"SET LOG CURRENTITEMS,"}, ""},
    CommandCase{"LogModeNotAnswered", "GET LOG MODE,1", 'A', {fail("GET LOG MODE,1")}, ""},
    CommandCase{"Ranges", "GET CGR INS", 'A', {allRanges("CGR INS")}, ""},
    CommandCase{
        "RangesInUse", "GET CGR INS,INUSE", 'A', {"SET CGR INS,1|Breakfast,3|Drive%2C time"}, ""},
    CommandCase{
        "RangesLongForm", "GET CARTGROUPRANGE INFOS", 'A', {allRanges("CARTGROUPRANGE INFOS")}, ""},
    CommandCase{"CartGroupStatus",
                "GET CG STATUS",
                'A',
                {"SET CG STATUS,1,18,0,0,0,0", "SET CG STATUS,2,18,0,0,0,0"},
                ""},
    CommandCase{
        "GroupLengthsSkipOutside", "GET CG GLS,5,0,401,7", 'A', {"SET CG GLS,5|0|0,7|1|2"}, ""},
    CommandCase{"GroupInfosInUse",
                "GET CG INS,INUSE",
                'A',
                {"SET CG INS,7|1|2|,12|30|30|Morning%2C ads%7C1"},
                ""},
    CommandCase{"GroupInfosLongForm",
                "GET CARTGROUP INFOS,12",
                'A',
                {"SET CARTGROUP INFOS,12|30|30|Morning%2C ads%7C1"},
                ""},
    CommandCase{"GroupLengthsLongForm",
                "GET CARTGROUP LENGTHS,INUSE",
                'A',
                {"SET CARTGROUP LENGTHS,7|1|2,12|30|30"},
                ""},
    CommandCase{"GroupLengthStretched", "GET CG GL,12", 'A', {"SET CG GL,12,30,30"}, ""},
    CommandCase{"GroupLengthLongForm",
                "GET CARTGROUP LENGTH,12",
                'A',
                {"SET CARTGROUP LENGTH,12,30,30"},
                ""},
    CommandCase{"GroupInfoEachInUse",
                "GET CG IN,INUSE",
                'A',
                {"SET CG IN,7,1,2,", "SET CG IN,12,30,30,Morning%2C ads%7C1"},
                ""},
    CommandCase{"GroupInfoLongForm",
                "GET CARTGROUP INFO,12",
                'A',
                {"SET CARTGROUP INFO,12,30,30,Morning%2C ads%7C1"},
                ""},
    CommandCase{"GroupInfoOutside", "GET CG IN,401", 'A', {fail("GET CG IN,401")}, ""},
    CommandCase{"GroupWithoutNumber", "GET CG GL", 'A', {fail("GET CG GL")}, ""}};

// Test names take the form Queries/CommandTable.AnswersPassesOnAndActs/<row name>.
INSTANTIATE_TEST_SUITE_P(Queries, CommandTable, testing::ValuesIn(kQueryCases), caseName);

// Lines from 'M' go on to A and B, and lines from 'A' go on to M and B, even when refused here.
// Notices such as PLAYED, PLAYENDING, EDITED from the master and CG DUMPED ALL stop here, while
// LOG EDITED from a slave goes up to M only.
const CommandCase kLogAndCartGroupCases[] = {
    CommandCase{"Go", "LOG GO", 'M', {}, "AB", Effect::Plays0930},
    CommandCase{"PlayAnyCase", "log play", 'A', {}, "MB", Effect::Plays0930},
    CommandCase{"GoCurrentBreak", "LOG GO " + k0930, 'M', {}, "AB", Effect::Plays0930},
    CommandCase{"GoOtherBreak", "LOG GO " + k1000, 'M', {}, "AB", Effect::Plays1000},
    CommandCase{"GoBreakThatIsNot",
                "LOG GO 2010-11-15T11:11:11",
                'M',
                {fail("LOG GO 2010-11-15T11:11:11")},
                "AB"},
    CommandCase{"GoUnreadable", "LOG GO soon", 'M', {fail("LOG GO soon")}, "AB"},
    CommandCase{"CueLoadsPlayers", "LOG CUE " + k1000, 'M', {}, "AB", Effect::Cued1000Loaded},
    CommandCase{"CueWithPlayers", "LOG CUE " + k1000 + ",1", 'M', {}, "AB", Effect::Cued1000Loaded},
    CommandCase{
        "CueWithoutPlayers", "LOG CUE " + k1000 + ",0", 'M', {}, "AB", Effect::Cued1000NotLoaded},
    CommandCase{"CueBreakThatIsNot",
                "LOG CUE 2010-11-15T11:11:11",
                'M',
                {fail("LOG CUE 2010-11-15T11:11:11")},
                "AB"},
    CommandCase{"CueWithoutTime", "LOG CUE", 'M', {fail("LOG CUE")}, "AB"},
    CommandCase{"DumpOtherBreak", "LOG DUMP " + k1000, 'M', {fail("LOG DUMP " + k1000)}, "AB"},
    CommandCase{"Recue", "LOG RECUE", 'M', {}, "AB"},
    CommandCase{"UnknownLogWord", "LOG SPIN", 'M', {fail("LOG SPIN")}, "AB"},
    CommandCase{"PlayedFromSlave", "LOG PLAYED " + k0930, 'A', {}, ""},
    CommandCase{"PlayEnding", "LOG PLAYENDING " + k0930, 'A', {}, ""},
    CommandCase{"EditedFromMaster", "LOG EDITED", 'M', {}, ""},
    CommandCase{"EditedFromSlaveGoesUp", "LOG EDITED", 'B', {}, "M"},
    CommandCase{"GroupDumpedAll", "CG DUMPED ALL", 'A', {}, ""},
    CommandCase{"GroupEdited", "CARTGROUP EDITED", 'A', {}, ""},
    CommandCase{"GroupWithoutCartsNotPlayed", "CG PLAY 12", 'A', {fail("CG PLAY 12")}, "MB"},
    CommandCase{"GroupNumberTooLarge", "CG PLAY 99999", 'M', {fail("CG PLAY 99999")}, "AB"},
    CommandCase{"GroupUnknownWord", "CG SPIN 3", 'M', {fail("CG SPIN 3")}, "AB"},
    CommandCase{"RangeEdited", "CGR EDITED", 'A', {}, "MB"},
    CommandCase{"RangeOther", "CARTGROUPRANGE X", 'A', {fail("CARTGROUPRANGE X")}, "MB"},
    CommandCase{"CartNotPlayed", "CART PLAY 5", 'M', {fail("CART PLAY 5")}, "AB"}};

// Uses the same fixture and test body as the queries; only the instance prefix differs.
INSTANTIATE_TEST_SUITE_P(LogAndCartGroups, CommandTable, testing::ValuesIn(kLogAndCartGroupCases),
                         caseName);

// Older space-separated forms give times as seconds of the day: 36000 is 10 × 3600, i.e. 10:00,
// and 34200 is 09:30. Day 0 stands for the log's own day, and the answer reports kDay. These
// queries are passed on to M and B, unlike the comma-form GETs.
const CommandCase kOlderCases[] = {
    CommandCase{"AdPlay", "AD_PLAY", 'M', {}, "AB", Effect::Plays0930},
    CommandCase{"AdPlaySecondsOfCurrentDay", "AD_PLAY 36000", 'M', {}, "AB", Effect::Plays1000},
    CommandCase{
        "AdPlayDayAndSeconds", "AD_PLAY " + kDay + " 36000", 'M', {}, "AB", Effect::Plays1000},
    CommandCase{"AdPlayBreakThatIsNot", "AD_PLAY 40000", 'M', {fail("AD_PLAY 40000")}, "AB"},
    CommandCase{"AdPlayNotANumber", "AD_PLAY soon", 'M', {fail("AD_PLAY soon")}, "AB"},
    CommandCase{"AdCue", "AD_CUE 36000", 'M', {}, "AB", Effect::Cued1000NotLoaded},
    CommandCase{"AdCueWithoutTime", "AD_CUE", 'M', {fail("AD_CUE")}, "AB"},
    CommandCase{"AdRecue", "AD_RECUE", 'M', {}, "AB"},
    // A kill also stops every cart group, which the master hears of.
    CommandCase{"Kill", "KILL", 'M', {"CG DUMPED ALL"}, "AB"},
    CommandCase{"ServiceName", "SERVICE_NAME?", 'A', {"SERVICE_NAME North"}, "MB"},
    CommandCase{"BreakLengthLongestFirst",
                "GET_BREAK_LENGTH " + kDay + " 34200",
                'A',
                {"BREAK_LENGTH " + kDay + " 34200 2 1"},
                "MB"},
    CommandCase{"BreakLengthOfCurrentDay",
                "GET_BREAK_LENGTH 0 36000",
                'A',
                {"BREAK_LENGTH " + kDay + " 36000 1 1"},
                "MB"},
    CommandCase{"GroupLength", "GET_CARTGROUP_LENGTH 12", 'A', {"CARTGROUP_LENGTH 12 30 30"}, "MB"},
    CommandCase{
        "GroupLengthOutside", "GET_CARTGROUP_LENGTH 500", 'A', {"CARTGROUP_LENGTH 500 0 0"}, "MB"},
    CommandCase{"GroupInfo",
                "GET_CARTGROUP_INFO Group=12",
                'A',
                {"CARTGROUP_INFO Group=12 Length=30 Description=\"Morning, ads|1\" "
                 "ShortestLength=30 LongestLength=30"},
                "MB"},
    CommandCase{"GroupInfoOutside",
                "GET_CARTGROUP_INFO Group=500",
                'A',
                {fail("GET_CARTGROUP_INFO Group=500")},
                "MB"},
    CommandCase{
        "GroupInfoWithoutGroup", "GET_CARTGROUP_INFO", 'A', {fail("GET_CARTGROUP_INFO")}, "MB"},
    CommandCase{"CartLength", "GET_CART_LENGTH 1001", 'A', {fail("GET_CART_LENGTH 1001")}, "MB"}};

// Third instance over the shared test body, named OlderSet.
INSTANTIATE_TEST_SUITE_P(OlderSet, CommandTable, testing::ValuesIn(kOlderCases), caseName);

// The same lines while the item store's first read is held before it has the catalogue's text,
// as at a large catalogue: the other peers are answered meanwhile, the main thread never waits
// for the read, and each line is answered, passed on and carried out as it is once the store
// answers.
template <class Fixture> class WhileTheStoreReads : public Fixture {
protected:
    // Runs the base setup first, then points the splits' engine at a store whose first read is
    // held until Go().
    void SetUp() override {
        Fixture::SetUp();
        // Base setup failed fatally, so the fixture's stores may be unusable; skip the swap and
        // let the test stop.
        if (this->HasFatalFailure())
            return;
        // The held store works on the same audio folder as the fixture's own store, so it should
        // yield the same items once released.
        held.emplace(this->carts.Store().AudioFolder());
        // From here on, every store access by the splits goes through the held store.
        this->splits.SetEngine({this->engine.get(), &this->audioSettings, &held->Store()});
    }
    // Releases any read still held before pointing the engine back at the fixture's own store and
    // tearing down the base.
    void TearDown() override {
        if (held)
            held->Go();
        this->splits.SetEngine({this->engine.get(), &this->audioSettings, &this->carts.Store()});
        Fixture::TearDown();
    }

    // Optional because it is built only after a successful base setup; TearDown releases it only
    // when present.
    std::optional<HeldCartStore> held;
};

class CommandTableWhileTheStoreReads : public WhileTheStoreReads<CommandTable> {
protected:
    // Clears all three peers, then waits until the master's comm log gains a PrcMsg entry, meaning
    // the line was taken in. Another peer's GET TIME must be answered while the store still holds.
    // Only then is the store released and the outcome gathered.
    Outcome sendWhileTheStoreReads(const QString& line, char source) {
        for (RawPeer* p : {&up, &a, &b})
            p->lines().clear();
        const qsizetype handled = master->CommLogText().count(QStringLiteral("PrcMsg:"));
        peer(source).send(line);
        EXPECT_TRUE(waitFor(
            [&] { return master->CommLogText().count(QStringLiteral("PrcMsg:")) > handled; }));
        // The bystander is B when A sent the line and A otherwise, so it is never the sender
        // unless the source is B.
        RawPeer& other = source == 'A' ? b : a;
        other.send(QStringLiteral("GET TIME"));
        EXPECT_TRUE(other.waitForLine(QStringLiteral("SET TIME 2010-11-15T09:00:00")));
        // Still holding after the bystander was answered shows the main thread did not block on
        // the store.
        EXPECT_TRUE(held->Holding()) << "the main thread waited for the store's first read";
        held->Go();
        // Collected only after Go(), so it reflects what the master did once the store answered.
        return outcomeOf(line, source);
    }
};

// Expects the identical answers, receivers and effects as the unheld run.
TEST_P(CommandTableWhileTheStoreReads, AnswersPassesOnAndActsAsOnceTheStoreAnswers) {
    const CommandCase& c = GetParam();
    const Outcome outcome = sendWhileTheStoreReads(c.line, c.source);
    EXPECT_EQ(outcome.answers, c.answers);
    EXPECT_EQ(outcome.receivers, c.receivers);
    checkEffect(c.effect);
}

// When a peer that asked for break lengths while the store reads resets: before its question was
// handled, or while its answer waits for the store.
struct ResetOfAnAsker {
    const char* name;
    // True resets A straight after sending; false first waits until the master has logged handling
    // a line from it.
    bool beforeTheQuestionIsHandled;
};

// Uses the bare CommandFixture with the held store; there is no command table here.
class HeldAnswerOfAPeerThatResets : public WhileTheStoreReads<CommandFixture>,
                                    public testing::WithParamInterface<ResetOfAnAsker> {};

// The answers it waited for go to nobody: not to a peer that has taken its slot meanwhile, and
// not to the others; its slot is free again once the store has answered, and the new peer hears
// the answers to its own questions only.
TEST_P(HeldAnswerOfAPeerThatResets, GoesToNobody) {
    // Baseline count of handled messages, so the wait below sees only A's lines.
    const qsizetype handled = master->CommLogText().count(QStringLiteral("PrcMsg:"));
    // Both break-length questions need the held store, so their answers cannot be sent before
    // Go().
    a.send("GET LOG BL," + k0930);
    a.send("GET LOG BLS," + k1000);
    if (!GetParam().beforeTheQuestionIsHandled) {
        ASSERT_TRUE(waitFor(
            [&] { return master->CommLogText().count(QStringLiteral("PrcMsg:")) > handled; }));
    }
    // Drops A's connection while its answers may still be pending.
    a.reset();
    RawPeer c;
    // Two connections left means A's slot has been released.
    const auto slotFree = [&] { return master->RemoteLink().ConnectionCount() == 2; };
    // A peer that connects as soon as the slot is free takes its number.
    if (waitFor(slotFree, 2000)) {
        ASSERT_TRUE(c.connectTo(port()));
        c.greet("TavrinNet3", "{C}");
        ASSERT_TRUE(settle(c));
    }
    // Releases the store; any answers still owed to A become due now.
    held->Go();
    // The slot did not free early, so it must free after the store answered.
    if (!c.isConnected()) {
        ASSERT_TRUE(waitFor(slotFree)) << "the slot of the peer that reset stays taken";
        ASSERT_TRUE(c.connectTo(port()));
        c.greet("TavrinNet3", "{C}");
        ASSERT_TRUE(settle(c));
    }

    // c's own question must get its own answer, with 10:00 lengths of 1 and 1.
    c.send("GET LOG BL," + k1000);
    ASSERT_TRUE(c.waitForLine("SET LOG BL," + k1000 + ",1,1"))
        << c.lines().join('\n').toStdString();
    // An unknown word is passed on, so once B receives it, the master has handled everything c
    // sent before it, and the counts below are final.
    c.send("ZZMARK");
    ASSERT_TRUE(b.waitForLine("ZZMARK"));
    // Exactly one break-length answer, c's own; none of A's 09:30 or BLS answers.
    EXPECT_EQ(c.linesStartingWith("SET LOG BL"), QStringList{"SET LOG BL," + k1000 + ",1,1"});
    // Neither bystander may have received A's answers either.
    for (RawPeer* other : {&b, &up})
        EXPECT_TRUE(other->linesStartingWith("SET LOG BL").isEmpty())
            << other->lines().join('\n').toStdString();
    // B, up and c; A's old connection is not counted.
    EXPECT_EQ(master->RemoteLink().ConnectionCount(), 3);
}

// The two reset timings become the test name suffixes.
INSTANTIATE_TEST_SUITE_P(Resets, HeldAnswerOfAPeerThatResets,
                         testing::Values(ResetOfAnAsker{"BeforeItsQuestionIsHandled", true},
                                         ResetOfAnAsker{"WhileItsAnswerWaits", false}),
                         [](const testing::TestParamInfo<ResetOfAnAsker>& info) {
                             return info.param.name;
                         });

// Reruns every table row through sendWhileTheStoreReads with the store held.
INSTANTIATE_TEST_SUITE_P(Queries, CommandTableWhileTheStoreReads, testing::ValuesIn(kQueryCases),
                         caseName);
INSTANTIATE_TEST_SUITE_P(LogAndCartGroups, CommandTableWhileTheStoreReads,
                         testing::ValuesIn(kLogAndCartGroupCases), caseName);
INSTANTIATE_TEST_SUITE_P(OlderSet, CommandTableWhileTheStoreReads, testing::ValuesIn(kOlderCases),
                         caseName);

// A ping answer, replies beginning with "+" and SET reports are taken in silently and go nowhere.
// An empty line fails with "+FAIL ". An unknown word from the master is passed on to A and B,
// while SYS stays here.
INSTANTIATE_TEST_SUITE_P(
    Interpreter, CommandTable,
    testing::Values(CommandCase{"PingAnswer", "*", 'A', {}, ""},
                    CommandCase{"EmptyLine", "", 'A', {"+FAIL "}, ""},
                    CommandCase{"Reply", "+OK", 'M', {}, ""},
                    CommandCase{"PlusAlone", "+", 'M', {}, ""},
                    CommandCase{"FailNoticeOnlyLogged", "+FAIL LOG GO", 'M', {}, ""},
                    CommandCase{"FailedNoticeOnlyLogged", "+FAILED AD_PLAY", 'M', {}, ""},
                    CommandCase{"UnknownWordGoesOn", "XYZ 1,2", 'M', {}, "AB"},
                    CommandCase{"SystemWordToQVTOnly", "SYS X", 'M', {}, ""},
                    CommandCase{"ReportAcknowledged", "SET TIME " + k0930, 'A', {}, ""},
                    CommandCase{"ReportAlone", "SET", 'A', {}, ""}),
    [](const testing::TestParamInfo<CommandCase>& info) { return std::string(info.param.name); });

// The ping answer is "*" and nothing else; the fixture's own ping hides it, so it is looked
// for on its own.
TEST_F(CommandFixture, APingIsAnsweredWithAStarOnly) {
    // "?" is the ping; the answer is the bare star.
    a.send("?");
    ASSERT_TRUE(a.waitForLine("*"));
    EXPECT_TRUE(settle(a));
    // Two stars and nothing else: one answers this ping and one the fixture's own exchange, so any
    // extra text in the reply would show here.
    EXPECT_EQ(a.lines(), (QStringList{"*", "*"}));
    // The ping is logged as received, while the star is never logged as a message from A.
    EXPECT_TRUE(master->CommLogText().contains("PrcMsg:[F:127.0.0.1]:?"));
    EXPECT_FALSE(master->CommLogText().contains("PrcMsg:[F:127.0.0.1]:*"));
}

// The computers below start with this one: a LOG GO from the master has left for the slaves
// before this computer's players start.
TEST_F(CommandFixture, ALogGoLeavesForTheSlavesBeforeThisComputerPlays) {
    // Flags are set inside the player callback and read after the event loop waits below.
    bool slavesHadIt = false;
    bool checked = false;
    // Only the first playing event counts; later events return early once checked is set.
    QObject::connect(engine.get(), &IPlayers::PlayerEvent, [&](int, int event, auto&&...) {
        if (event != PlayerCodes::kEventPlaying || checked)
            return;
        checked = true;
        // Reads without running the event loop, so only lines that had already reached the slaves'
        // sockets when playing began are counted.
        slavesHadIt = a.readLineWithoutEventLoop("LOG GO") && b.readLineWithoutEventLoop("LOG GO");
    });
    // The master side sends the command, so it is passed on to both slaves as well as played here.
    up.send("LOG GO");
    ASSERT_TRUE(waitFor([&] { return checked; }));
    EXPECT_TRUE(slavesHadIt);
    EXPECT_TRUE(splits.LogRunning());
}

TEST_F(CommandFixture, AFailNoticeIsLoggedAndNothingElse) {
    // A "+FAIL" notice is logged with a FAIL tag carrying the failed command's text, and is not
    // run as LOG GO.
    send("+FAIL LOG GO", 'M');
    EXPECT_TRUE(master->CommLogText().contains("PrcMsg:[F:002](FAIL):LOG GO"));
    // Proves the embedded LOG GO was not carried out.
    EXPECT_FALSE(splits.LogRunning());
}

struct GateCase {
    const char* name;
    // Value for SetRespondLogPlayCommands; false turns off the play gate.
    bool play;  // RespondLogPlayCommands
    // Value for SetRespondLogOtherCommands; false turns off the gate on cue, dump and previous.
    bool other; // RespondLogOtherCommands
    QString line;
};

void PrintTo(const GateCase& c, std::ostream* out) {
    *out << c.name;
}

class CommandGates : public CommandFixture, public testing::WithParamInterface<GateCase> {};

// A command whose gate is off is passed on but not carried out here.
TEST_P(CommandGates, PassOnButRefuse) {
    // Each row turns off exactly the one gate that covers its command and leaves the other on.
    settings().SetRespondLogPlayCommands(GetParam().play);
    settings().SetRespondLogOtherCommands(GetParam().other);
    const Outcome outcome = send(GetParam().line, 'M');
    EXPECT_EQ(outcome.answers, QStringList{fail(GetParam().line)});
    EXPECT_EQ(outcome.receivers, "AB");
    EXPECT_FALSE(splits.LogRunning());
    // 09:30 is still current, so a refused cue or previous moved nothing either.
    EXPECT_TRUE(IDateTimeUtility::SDEqual(currentBreak(), at("09:30:00")));
}

// Play gate: LOG GO, LOG PLAY and AD_PLAY. Other gate: LOG CUE, LOG DUMP, LOG PREVIOUS, AD_RECUE
// and AD_DUMP.
INSTANTIATE_TEST_SUITE_P(Table, CommandGates,
                         testing::Values(GateCase{"LogGo", false, true, "LOG GO"},
                                         GateCase{"LogPlayAt", false, true, "LOG PLAY " + k1000},
                                         GateCase{"AdPlay", false, true, "AD_PLAY"},
                                         GateCase{"LogCue", true, false, "LOG CUE " + k1000},
                                         GateCase{"LogDump", true, false, "LOG DUMP"},
                                         GateCase{"LogPrevious", true, false, "LOG PREVIOUS"},
                                         GateCase{"AdRecue", true, false, "AD_RECUE"},
                                         GateCase{"AdDump", true, false, "AD_DUMP"}),
                         [](const testing::TestParamInfo<GateCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(CommandFixture, AdCueIsNotGated) {
    // Both gates are off, yet AD_CUE still cues 10:00.
    settings().SetRespondLogPlayCommands(false);
    settings().SetRespondLogOtherCommands(false);
    EXPECT_TRUE(send("AD_CUE 36000", 'M').answers.isEmpty());
    EXPECT_TRUE(IDateTimeUtility::SDEqual(currentBreak(), at("10:00:00")));
}

// Cart groups play on every split on command from any side, and stop again.
TEST_F(CommandFixture, CartGroupCommandsPlayAndStopTheGroup) {
    // A cart group command from A plays here and is passed on to M and B.
    Outcome outcome = send("CG PLAY 7", 'A');
    EXPECT_TRUE(outcome.answers.isEmpty());
    EXPECT_EQ(outcome.receivers, "MB");
    // Only the first status line, for split 1, is checked: playing group 7 shows as ",5,7,", and
    // idle as ",18,0,0,0,0".
    EXPECT_TRUE(send("GET CG STATUS", 'A').answers.value(0).startsWith("SET CG STATUS,1,5,7,"));
    outcome = send("CARTGROUP DUMP 7", 'A');
    EXPECT_TRUE(outcome.answers.isEmpty());
    EXPECT_EQ(send("GET CG STATUS", 'A').answers.value(0), "SET CG STATUS,1,18,0,0,0,0");
    // The older CART_GROUP form plays the same group.
    EXPECT_TRUE(send("CART_GROUP 7", 'A').answers.isEmpty());
    EXPECT_TRUE(send("GET CG STATUS", 'A').answers.value(0).startsWith("SET CG STATUS,1,5,7,"));
    EXPECT_TRUE(send("CG DUMPALL", 'A').answers.isEmpty());
    EXPECT_EQ(send("GET CG STATUS", 'A').answers.value(0), "SET CG STATUS,1,18,0,0,0,0");
    // 401 lies outside the groups, just as GET CG IN,401 fails in the query table.
    EXPECT_EQ(send("CG PLAY 401", 'A').answers, QStringList{fail("CG PLAY 401")});
}

TEST_F(CommandFixture, WithNoGroupInUseTheListIsEmptyAndTheSingleFormFails) {
    // Leaves no group in use for the three queries below.
    forgetCartGroups();
    // The list form still answers, with no items after the keyword.
    EXPECT_EQ(send("GET CG INS,INUSE", 'A').answers, QStringList{"SET CG INS"});
    EXPECT_EQ(send("GET CG IN,INUSE", 'A').answers, QStringList{fail("GET CG IN,INUSE")});
    // Ranges are not affected: one answer line still comes back.
    EXPECT_EQ(send("GET CGR INS,INUSE", 'A').answers.size(), 1);
}

// A break that plays: cues wait for its end, dumps need the break's own time, and the older
// cue is refused.
class WhileABreakPlays : public CommandFixture {
protected:
    // Each test starts with the 09:30 break started by the master; the ASSERTs stop the test if
    // that failed.
    void SetUp() override {
        CommandFixture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(send("LOG GO", 'M').answers.isEmpty());
        ASSERT_TRUE(splits.LogRunning());
    }
};

TEST_F(WhileABreakPlays, ACueIsQueuedAndAnsweredThenMadeWhenTheBreakEnds) {
    // Answered with nothing, yet 09:30 stays current until it has played to its end.
    EXPECT_TRUE(send("LOG CUE " + k1000, 'M').answers.isEmpty());
    EXPECT_TRUE(splits.LogRunning());
    EXPECT_TRUE(IDateTimeUtility::SDEqual(currentBreak(), at("09:30:00")));
    ASSERT_TRUE(playToTheEnd());
    EXPECT_TRUE(IDateTimeUtility::SDEqual(currentBreak(), at("10:00:00")));
}

TEST_F(WhileABreakPlays, TheOlderCueIsIgnoredAndSaysWhy) {
    // Collects debug output so the reason for the refusal can be checked.
    DebugLogCapture log;
    EXPECT_EQ(send("AD_CUE 36000", 'M').answers, QStringList{fail("AD_CUE 36000")});
    EXPECT_TRUE(log.text().contains("AD_CUE:Ignored(Break running)"));
    EXPECT_TRUE(splits.LogRunning());
}

TEST_F(WhileABreakPlays, ADumpOfAnotherBreakIsRefusedAndOfThisOneStopsIt) {
    // A dump naming another break fails and leaves 09:30 playing.
    EXPECT_EQ(send("LOG DUMP " + k1000, 'M').answers, QStringList{fail("LOG DUMP " + k1000)});
    EXPECT_TRUE(splits.LogRunning());
    // From A, the dump with the playing break's time stops it and is passed on to M and B.
    const Outcome outcome = send("LOG DUMP " + k0930, 'A');
    EXPECT_TRUE(outcome.answers.isEmpty());
    EXPECT_EQ(outcome.receivers, "MB");
    EXPECT_FALSE(splits.LogRunning());
    // The dumped break is reported up and the next one is current.
    EXPECT_TRUE(up.lines().contains("LOG DUMPED " + k0930));
    EXPECT_TRUE(IDateTimeUtility::SDEqual(currentBreak(), at("10:00:00")));
}

TEST_F(WhileABreakPlays, KillStopsItAndTheOlderDumpToo) {
    // The master hears of each dumped break.
    EXPECT_EQ(send("KILL", 'M').answers, (QStringList{"LOG DUMPED " + k0930, "CG DUMPED ALL"}));
    EXPECT_FALSE(splits.LogRunning());
    // After the kill, 10:00 is the current break, so AD_PLAY starts it, and AD_DUMP then reports
    // 10:00 as dumped.
    ASSERT_TRUE(send("AD_PLAY", 'M').answers.isEmpty());
    EXPECT_TRUE(splits.LogRunning());
    EXPECT_EQ(send("AD_DUMP", 'M').answers, QStringList{"LOG DUMPED " + k1000});
    EXPECT_FALSE(splits.LogRunning());
}

TEST_F(CommandFixture, PreviousStepsBack) {
    // Cue 10:00 first so that PREVIOUS has a break to step back from.
    ASSERT_TRUE(send("LOG CUE " + k1000, 'M').answers.isEmpty());
    EXPECT_TRUE(send("LOG PREVIOUS", 'M').answers.isEmpty());
    EXPECT_TRUE(IDateTimeUtility::SDEqual(currentBreak(), at("09:30:00")));
    // The older AD_ pair must behave the same way.
    ASSERT_TRUE(send("AD_CUE 36000", 'M').answers.isEmpty());
    EXPECT_TRUE(send("AD_PREVIOUS", 'M').answers.isEmpty());
    EXPECT_TRUE(IDateTimeUtility::SDEqual(currentBreak(), at("09:30:00")));
}

struct RangeCase {
    const char* name;
    QString line;
    // First argument of each CartGroupRangeDisplayRequested emission, in order.
    QList<int> shown; // the bases asked of the main window
    // True when the line's only answer is fail(line); false when it gets no answer at all.
    bool answered;    // "+FAIL" comes back
};

void PrintTo(const RangeCase& c, std::ostream* out) {
    *out << c.name;
}

class RangeDisplay : public CommandFixture, public testing::WithParamInterface<RangeCase> {};

TEST_P(RangeDisplay, AsksTheMainWindowForWholeRangesOnly) {
    // Records every display request the line causes.
    QSignalSpy shown(master.get(), &frmNetworkMaster::CartGroupRangeDisplayRequested);
    const Outcome outcome = send(GetParam().line, 'A');
    QList<int> bases;
    for (const QList<QVariant>& call : shown)
        bases.append(call[0].toInt());
    EXPECT_EQ(bases, GetParam().shown);
    EXPECT_EQ(outcome.answers,
              GetParam().answered ? QStringList{fail(GetParam().line)} : QStringList{});
    // Every row, even a refused one, is passed on to M and B.
    EXPECT_EQ(outcome.receivers, "MB");
}

// New forms take a group number: 45 asks for the base 40 of the range holding it. The older form
// counts ranges from 1, so range 3 maps to (3-1)*20 = 40 and range 20 to 380. Out-of-table numbers
// ask nothing without failing, while a too-large number, a missing base or another keyword fails.
INSTANTIATE_TEST_SUITE_P(
    Table, RangeDisplay,
    testing::Values(RangeCase{"Base", "DIS CG RG,40", {40}, false},
                    RangeCase{"InsideARange", "DISPLAY CARTGROUP RANGE,45", {40}, false},
                    RangeCase{"First", "dis cg rg,0", {0}, false},
                    RangeCase{"Last", "DIS CG RG,380", {380}, false},
                    RangeCase{"InsideTheLast", "DIS CG RG,399", {}, false},
                    RangeCase{"PastTheEnd", "DIS CG RG,999", {}, false},
                    RangeCase{"Negative", "DIS CG RG,-20", {}, false},
                    RangeCase{"TooLarge", "DIS CG RG,99999", {}, true},
                    RangeCase{"WithoutBase", "DIS CG RG", {}, true},
                    RangeCase{"OtherKeyword", "DIS CG X,40", {}, true},
                    RangeCase{"OlderThirdRange", "DISPLAY_GROUP_RANGE 3", {40}, false},
                    RangeCase{"OlderLastRange", "DISPLAY_GROUP_RANGE 20", {380}, false},
                    RangeCase{"OlderOutside", "DISPLAY_GROUP_RANGE 21", {}, false}),
    [](const testing::TestParamInfo<RangeCase>& info) { return std::string(info.param.name); });

} // namespace
