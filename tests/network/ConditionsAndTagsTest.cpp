/*
 * Tests two features with the clock held fixed. The first is macro IF conditions, run through the
 * fixture's run(). Each case checks the returned code and, where one is given, a line in the log.
 * The second is QEV tag expansion through ProcessQEVTags. A final test checks that tags are
 * expanded both in a line that runs directly and in a stored macro run with PerformCommand. In the
 * condition table, -1 follows a passed test that runs REM, 0 a failed or unreadable test, and 255
 * an EXIT.
 */
#include "MacroFixture.h"

#include "ISystemInfo.h"

namespace {

struct ConditionCase {
    const char* line;
    std::int32_t result;
    // Only the first character is tested, so an empty literal skips the log check for that row.
    const char* logged; // a line the run writes; empty for none checked
};

// The clock stands at 09:00:00 on Monday 15 November 2010; hardware line 100 is on.
class Conditions : public MacroFixture, public testing::WithParamInterface<ConditionCase> {
protected:
    void SetUp() override {
        MacroFixture::SetUp();
        lines.on.insert(100);
    }
};

} // namespace

TEST_P(Conditions, Table) {
    const ConditionCase& c = GetParam();
    // The macro line is streamed into the failure message so a failing row names itself.
    EXPECT_EQ(run(QString::fromUtf8(c.line)), c.result) << c.line;
    if (*c.logged) {
        // On a miss, the whole log is printed so the actual exit text can be compared with the
        // expected one.
        EXPECT_TRUE(logged(QString::fromUtf8(c.logged))) << logLines().join("\n").toStdString();
    }
}

// With the clock at 09:00, HOUR>=24 fails and logs TestVal=9. In the chained rows, EXIT returns
// 255 only when both tests pass; MINUTE>=1 fails at minute 0, giving 0. A condition without
// parentheses logs "no Condition", and one with only a closing parenthesis logs "invalid
// Condition".
INSTANTIATE_TEST_SUITE_P(
    Operators, Conditions,
    testing::Values(
        ConditionCase{"IF (HOUR>=0) REM x", -1, "Command: Remark - REM x"},
        ConditionCase{"IF (HOUR>=24) REM x", 0,
                      "Exit ProcessConditionalMacroCommand - Failed Test (TestVal=9 - "
                      "RequiredResult=24"},
        ConditionCase{"IF (HOUR<=23) REM x", -1, "Command: Remark - REM x"},
        ConditionCase{"IF (HOUR<>9) REM x", 0, ""}, ConditionCase{"IF (HOUR!=8) REM x", -1, ""},
        ConditionCase{"IF (HOUR=9) REM x", -1, ""}, ConditionCase{"IF (HOUR<9) REM x", 0, ""},
        ConditionCase{"IF (HOUR>8) REM x", -1, ""}, ConditionCase{"IF (MINUTE=0) REM x", -1, ""},
        ConditionCase{"IF (SECONDS<1) REM x", -1, ""},
        ConditionCase{"IF (YEAR=2010) REM x", -1, ""}, ConditionCase{"IF (MONTH=11) REM x", -1, ""},
        ConditionCase{"IF (DAY=15) REM x", -1, ""}, ConditionCase{"IF (WEEKDAY=1) REM x", -1, ""},
        // A test name with a blank before the operator is no test: it gives no value.
        ConditionCase{"IF (HOUR = 12) REM x", 0,
                      "Exit ProcessConditionalMacroCommand - Failed Test (no value for 'HOUR ')"},
        ConditionCase{"IF (NOSUCHTEST=1) REM x", 0, ""}, ConditionCase{"IF (HOUR) REM x", 0, ""},
        ConditionCase{"IF (LOGMODE=standby) EXIT", 255, ""},
        ConditionCase{"IF (LOGMODE = STAND BY) EXIT", 255, ""},
        ConditionCase{"IF (LOGMODE=AUTO) EXIT", 0,
                      "Exit ProcessConditionalMacroCommand - Failed Test (TestVal=STANDBY - "
                      "RequiredResult=AUTO"},
        ConditionCase{"IF (LOGGEDIN=NO) REM x", -1, ""},
        ConditionCase{"IF (LOGGEDIN= 1) REM x", -1, ""},
        ConditionCase{"IF (ONAIR=YES) REM x", 0, ""},
        ConditionCase{"IF (CURRENTUSER=####################) REM x", -1, ""},
        ConditionCase{"IF (HARDWARE100=ON) REM x", -1, ""},
        ConditionCase{"IF (HARDWARE101=ON) REM x", 0, ""},
        ConditionCase{"IF (HARDWARE 100=TRUE) REM x", -1, ""},
        ConditionCase{"IF (HARDWARE301=ON) REM x", 0, ""},
        ConditionCase{"IF (TAVRINCOMPUTERID=7) REM x", -1, ""},
        ConditionCase{"IF (TAVRINCOMPUTERNAME=studioa) REM x", -1, ""},
        ConditionCase{"IF (HOUR>=0) IF (MINUTE>=0) EXIT", 255, ""},
        ConditionCase{"IF (HOUR>=0) IF (MINUTE>=1) EXIT", 0, ""},
        ConditionCase{"IF HOUR=12 REM x", 0, "Exit ProcessConditionalMacroCommand - no Condition"},
        ConditionCase{"IF x) REM y", 0,
                      "Exit ProcessConditionalMacroCommand - invalid Condition"}));

TEST_F(MacroFixture, ComputerNameTestIgnoresCaseAndBlanks) {
    const QString name = ISystemInfo::ComputerName();
    // The lower-cased name still passes, showing the comparison ignores case. Appending X makes
    // the test fail.
    EXPECT_EQ(run("IF (COMPUTERNAME=" + name.toLower() + ") REM x"), -1);
    EXPECT_EQ(run("IF (COMPUTERNAME=" + name + "X) REM x"), 0);
}

// Tags ------------------------------------------------------------------------------------

struct TagCase {
    const char* text;
    const char* expanded;
};

class Tags : public MacroFixture, public testing::WithParamInterface<TagCase> {
protected:
    void SetUp() override {
        MacroFixture::SetUp();
        // The clock is set after the base SetUp so this time, 14:07:09 on 5 March 2010, replaces
        // any clock the fixture set.
        Clock::setNow(QDateTime(QDate(2010, 3, 5), QTime(14, 7, 9)));
    }
};

TEST_P(Tags, Table) {
    QString expected = QString::fromUtf8(GetParam().expanded);
    // The real computer name replaces the {NAME} placeholder, so the expected text does not depend
    // on the machine running the test.
    expected.replace("{NAME}", ISystemInfo::ComputerName());
    EXPECT_EQ(processor.ProcessQEVTags(QString::fromUtf8(GetParam().text)), expected);
}

// Only the first of two identical tags is expanded in these rows, and the QEV prefix matches in
// any case. An empty format, an unclosed tag, a tag with an unknown suffix or a non-QEV tag is
// left as written. With the fixture's log state, LOGDATE gives 1899-12-30, LOGHOUR gives 00, and
// LOGMODE and CURRENTUSER give nothing.
INSTANTIATE_TEST_SUITE_P(
    Expansion, Tags,
    testing::Values(TagCase{"REM <qev_date_dd/mm/yyyy>", "REM 05/03/2010"},
                    TagCase{"REM <QEV_DATE_yyyy> <QEV_DATE_yyyy>", "REM 2010 <QEV_DATE_yyyy>"},
                    TagCase{"REM <QEV_DATE_ddd d mmm yy>", "REM Fri 5 Mar 10"},
                    TagCase{"REM <QEV_TIME_hh:nn>", "REM 14:07"},
                    TagCase{"REM <QEV_TIME_hh:nn:ss>", "REM 14:07:09"},
                    TagCase{"REM <QEV_TIME_h:nn AM/PM>", "REM 2:07 PM"},
                    TagCase{"REM <QEV_DATE_>", "REM <QEV_DATE_>"},
                    TagCase{"REM <QEV_DATE_dd", "REM <QEV_DATE_dd"},
                    TagCase{"REM <QEV_LOGDATE_yyyy-mm-dd>", "REM 1899-12-30"},
                    TagCase{"REM <QEV_LOGHOUR>h", "REM 00h"},
                    TagCase{"REM <QEV_LOGMODE>x<QEV_CURRENTUSER>", "REM x"},
                    TagCase{"REM <QEV_CURRENTUSER_Name>", "REM <QEV_CURRENTUSER_Name>"},
                    TagCase{"REM <QEV_COMPUTERNAME>-<qev_computername>", "REM {NAME}-{NAME}"},
                    TagCase{"REM <QEV_TAVRINCOMPUTERID>:<QEV_TAVRINCOMPUTERNAME>",
                            "REM 7:Studio A"},
                    TagCase{"REM <OTHER_TAG> <QEVX", "REM <OTHER_TAG> <QEVX"}));

TEST_F(MacroFixture, TagsAreExpandedBeforeALineRunsAndInStoredCommands) {
    Clock::setNow(QDateTime(QDate(2010, 3, 5), QTime(14, 7, 9)));
    EXPECT_EQ(run("REM <QEV_DATE_yyyymmdd>"), -1);
    EXPECT_TRUE(logged("Command: Remark - REM 20100305"));
    // Tags appear in both the condition and the command of the stored macro. Expanded at 14:07,
    // HOUR=14 passes and the REM logs hour 14.
    playout.addMacro("T", "IF (HOUR=<QEV_TIME_hh>) REM hour <QEV_TIME_hh>");
    EXPECT_EQ(processor.PerformCommand("T", "test", true), -1);
    EXPECT_TRUE(logged("Command: Remark - REM hour 14"));
}
