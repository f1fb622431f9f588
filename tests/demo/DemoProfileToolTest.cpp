/*
 * Tests the demo profile maker. Argument parsing is checked in-process, then the built tool is run
 * as a child on the test's data root, checking its exit status, messages and the profile files it
 * leaves. The runs seen give status 0 on success, 1 when an existing profile is refused without
 * --force, and 2 for bad arguments. Each TEST_F runs the tool several times on one data root, so
 * every step depends on the profile the one before left.
 */
#include "AccountsDataRoot.h"
#include "DemoProfile.h"
#include "IniFile.h"
#include "ProfileIni.h"
#include "TestEnvironment.h"
#include "TestFiles.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <ostream>

namespace {

// One parse case: the words given, the split count expected (none when absent or refused), and
// whether an error text is expected.
struct ArgumentsCase {
    QStringList arguments;
    std::optional<int> splits;
    bool error;
};

// Lets gtest print a failing case as its argument words.
std::ostream& operator<<(std::ostream& out, const ArgumentsCase& c) {
    return out << c.arguments.join(' ').toStdString();
}

class DemoToolArguments : public testing::TestWithParam<ArgumentsCase> {};

TEST_P(DemoToolArguments, TakeOneToFourSplitsAndSayWhatTheyCannotTake) {
    const DemoProfile::ToolRequest request = DemoProfile::ParseToolArguments(GetParam().arguments);
    EXPECT_EQ(request.Splits, GetParam().splits);
    EXPECT_EQ(!request.Error.isEmpty(), GetParam().error) << request.Error.toStdString();
}

// No arguments gives no count and no error. A count outside 1 to 4, a non-number, an empty value
// and a misspelt option each give an error and no count.
INSTANTIATE_TEST_SUITE_P(Words, DemoToolArguments,
                         testing::Values(ArgumentsCase{{}, std::nullopt, false},
                                         ArgumentsCase{{"--splits=1"}, 1, false},
                                         ArgumentsCase{{"--force", "--splits=4"}, 4, false},
                                         ArgumentsCase{{"--splits=0"}, std::nullopt, true},
                                         ArgumentsCase{{"--splits=5"}, std::nullopt, true},
                                         ArgumentsCase{{"--splits=three"}, std::nullopt, true},
                                         ArgumentsCase{{"--splits="}, std::nullopt, true},
                                         ArgumentsCase{{"--split=3"}, std::nullopt, true}));

// The built tool on a data root of the test's own, as a newcomer runs it.
class DemoTool : public testing::Test {
protected:
    struct Run {
        int status = -1;
        QString out;
        QString errors;
    };
    // Runs the tool to the end with the test's data root in its environment. A crash reports
    // status -1 so it never matches an expected code. Output is read after the process finished.
    Run run(const QStringList& arguments) {
        QProcess tool;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TAVRIN_DATA_ROOT"), TestEnvironment::dataRoot());
        tool.setProcessEnvironment(environment);
        tool.start(QStringLiteral(DEMO_PROFILE_TOOL), arguments);
        // EXPECT rather than ASSERT, so a timed-out run still returns and the status checks that
        // follow report it.
        EXPECT_TRUE(tool.waitForFinished(60000)) << arguments.join(' ').toStdString();
        return {tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1,
                QString::fromUtf8(tool.readAllStandardOutput()),
                QString::fromUtf8(tool.readAllStandardError())};
    }
    // Reads a key of the General section in the demo profile's settings file, as the tool left it.
    static QString settings(const QString& key) {
        IniFile ini(ProfileIni::SettingsFile(DemoProfile::kProfileName));
        ini.load();
        return ini.readString(QStringLiteral("General"), key);
    }
    static QString splitName(int n) {
        IniFile ini(ProfileIni::ProfileFolder(DemoProfile::kProfileName) +
                    QStringLiteral("/Split%1.ini").arg(n));
        ini.load();
        return ini.readString(QStringLiteral("General"), QStringLiteral("SplitName"));
    }
};

TEST_F(DemoTool, MakesOneToFourSplitsAndItsHelpSaysHow) {
    const Run help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.contains("--splits=<n>  1 to 4 splits")) << help.out.toStdString();

    const Run four = run({"--splits=4"});
    ASSERT_EQ(four.status, 0) << four.errors.toStdString();
    EXPECT_EQ(settings("NumberSplits"), "4");
    EXPECT_EQ(splitName(3), "North Coast");
    EXPECT_EQ(splitName(4), "South Valley");

    // A profile there already is not made over without --force, and the tool says so.
    const Run refused = run({"--splits=1"});
    // Status 1, and the count stays 4, so the refused run changed nothing.
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(refused.errors.contains("add --force")) << refused.errors.toStdString();
    EXPECT_EQ(settings("NumberSplits"), "4");
    // Running without arguments on an existing profile succeeds and keeps it.
    EXPECT_EQ(run({}).status, 0) << "as ./run.sh calls it: the profile as it is";
    EXPECT_EQ(settings("NumberSplits"), "4");

    const Run one = run({"--force", "--splits=1"});
    ASSERT_EQ(one.status, 0) << one.errors.toStdString();
    EXPECT_EQ(settings("NumberSplits"), "1");
    EXPECT_EQ(splitName(1), "North");

    const Run wrong = run({"--splits=5"});
    // Bad arguments give status 2 and leave the profile from the last good run.
    EXPECT_EQ(wrong.status, 2);
    EXPECT_TRUE(wrong.errors.contains("1 to 4 splits")) << wrong.errors.toStdString();
    EXPECT_EQ(settings("NumberSplits"), "1");
}

// The administrator makes the demo profile on an account's data root: it is made as the account,
// so that the account's own programs go on using it, and nothing of the administrator's file that
// the account's registry file leads to comes into it.
TEST_F(DemoTool, AnAdministratorsRunOnAnAccountsDataRootMakesTheAccountsFiles) {
    // Skipped with the reason given when this data root cannot stand in for another account's.
    if (const QString why = AccountsDataRoot::reason(TestEnvironment::dataRoot()); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    AccountsDataRoot account(TestEnvironment::dataRoot());
    ASSERT_TRUE(account.handOver());

    // --force is needed because the root may already hold a profile.
    const Run made = run({"--force", "--splits=2"});
    ASSERT_EQ(made.status, 0) << made.errors.toStdString();
    EXPECT_EQ(settings("NumberSplits"), "2");
    account.expectNothingOfTheAdministrators();
}

// Fewer splits made again take away the files of the splits past them that the maker made,
// and only those: a split's file changed since (as the program's settings dialog writes it) is
// left and said.
TEST_F(DemoTool, FewerSplitsMadeAgainTakeAwayOnlyTheSplitFilesTheMakerMade) {
    const QString folder = ProfileIni::ProfileFolder(DemoProfile::kProfileName);
    const auto splitFile = [&](int n) { return folder + QStringLiteral("/Split%1.ini").arg(n); };
    // Four splits first, so the later runs have split files past the new count to take away.
    ASSERT_EQ(run({"--splits=4"}).status, 0);
    ASSERT_TRUE(QFile::exists(splitFile(4)));

    const Run two = run({"--splits=2", "--force"});
    ASSERT_EQ(two.status, 0) << two.errors.toStdString();
    // Removing files the maker made itself leaves nothing on stderr.
    EXPECT_TRUE(two.errors.isEmpty()) << two.errors.toStdString();
    EXPECT_EQ(settings("NumberSplits"), "2");
    EXPECT_TRUE(QFile::exists(splitFile(2)));
    EXPECT_FALSE(QFile::exists(splitFile(3)));
    EXPECT_FALSE(QFile::exists(splitFile(4)));

    // Made again with four so Split3 to Split4 exist, then Split3 is changed to a value the maker
    // did not write.
    ASSERT_EQ(run({"--splits=4", "--force"}).status, 0);
    {
        IniFile changed(splitFile(3));
        ASSERT_TRUE(changed.load());
        changed.writeString(QStringLiteral("Audio"), QStringLiteral("HDOffset"),
                            QStringLiteral("100"));
        ASSERT_TRUE(changed.save());
    }
    // Down to one split: Split2 and Split4 go, while the changed Split3 stays and is named on
    // stderr.
    const Run one = run({"--splits=1", "--force"});
    ASSERT_EQ(one.status, 0) << one.errors.toStdString();
    EXPECT_FALSE(QFile::exists(splitFile(2)));
    EXPECT_TRUE(QFile::exists(splitFile(3))) << "changed since the maker made it";
    EXPECT_FALSE(QFile::exists(splitFile(4)));
    EXPECT_TRUE(one.errors.contains(splitFile(3) + " was left as it is: it was changed after the "
                                                   "demo maker made it."))
        << one.errors.toStdString();

    // A file the maker never made is not its to take away.
    TestFiles::write(splitFile(4), "[General]\r\nSplitName=Mine\r\n");
    // Split4 is now the test's own file, so the maker keeps it and says why.
    const Run again = run({"--splits=1", "--force"});
    ASSERT_EQ(again.status, 0);
    EXPECT_TRUE(QFile::exists(splitFile(4)));
    EXPECT_TRUE(again.errors.contains("the demo maker did not make it"))
        << again.errors.toStdString();
}

} // namespace
