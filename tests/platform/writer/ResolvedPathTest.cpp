// One form of a path however it is reached: through links to folders and files, with "..", and
// for files and folders that are not made yet.
#include "ResolvedPath.h"

#include "TestEnvironment.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>

namespace {

// <root>/real/profile/Settings.ini, and beside real: a link to it, a link to the settings file,
// and a link to a file not made yet.
class ResolvedPathTest : public testing::Test {
protected:
    void SetUp() override {
        TestFiles::write(real + "/profile/Settings.ini", "settings");
        ASSERT_TRUE(QDir().mkpath(real + "/logs"));
        ASSERT_TRUE(QFile::link(real, root + "/linked"));
        ASSERT_TRUE(QFile::link(real + "/profile/Settings.ini", root + "/settings link"));
        ASSERT_TRUE(QFile::link(real + "/profile/Later.ini", root + "/later link"));
        // The real root itself may lie behind a link of the system's.
        real = QDir(real).canonicalPath();
    }
    const QString root = TestEnvironment::dataRoot();
    QString real = root + "/real";
};

struct Case {
    const char* name;
    const char* given;    // under the test's root
    const char* resolved; // under the real folder
};

class ResolvedPathCases : public ResolvedPathTest, public testing::WithParamInterface<Case> {};

TEST_P(ResolvedPathCases, NameTheFileAsItsRealFolderHoldsIt) {
    EXPECT_EQ(ResolvedPath::of(root + '/' + GetParam().given).toStdString(),
              (real + '/' + GetParam().resolved).toStdString());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ResolvedPathCases,
    testing::Values(
        Case{"ThroughALinkedFolder", "linked/profile/Settings.ini", "profile/Settings.ini"},
        Case{"ThroughTheRealFolder", "real/profile/Settings.ini", "profile/Settings.ini"},
        Case{"UpFromAFolderWithDots", "linked/logs/../profile/Settings.ini",
             "profile/Settings.ini"},
        Case{"NotMadeYetBehindALink", "linked/profile/Split 3 LogFiles/AD101115.log",
             "profile/Split 3 LogFiles/AD101115.log"},
        Case{"DotsInFoldersNotMadeYet", "linked/new/old/../Settings.ini", "new/Settings.ini"},
        Case{"ALinkToAFile", "settings link", "profile/Settings.ini"},
        Case{"ALinkToAFileNotMadeYet", "later link", "profile/Later.ini"},
        Case{"AFolderThroughALink", "linked/logs", "logs"}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// The name a save acts on: its folder resolved, a link at its end kept as the link it is.
TEST_F(ResolvedPathTest, ANameKeepsTheLinkAtItsEnd) {
    EXPECT_EQ(ResolvedPath::ofName(root + "/linked/profile/Settings.ini").toStdString(),
              (real + "/profile/Settings.ini").toStdString());
    EXPECT_EQ(ResolvedPath::ofName(root + "/linked/../settings link").toStdString(),
              (QDir(root).canonicalPath() + "/settings link").toStdString());
    EXPECT_EQ(ResolvedPath::ofName(root + "/linked/logs/..").toStdString(), real.toStdString());
}

// A name that another path's links pass on their way: removing it would leave that path leading
// nowhere. Two links to one file pass neither of each other.
TEST_F(ResolvedPathTest, APathLeadsThroughTheNamesItsLinksPass) {
    ASSERT_TRUE(QFile::link(root + "/settings link", root + "/second link"));
    ASSERT_TRUE(QFile::link(real + "/profile/Settings.ini", root + "/third link"));
    const QString settings = root + "/linked/profile/Settings.ini";
    EXPECT_TRUE(ResolvedPath::leadsThrough(settings, real + "/profile/Settings.ini"));
    EXPECT_TRUE(ResolvedPath::leadsThrough(root + "/second link", root + "/settings link"));
    EXPECT_TRUE(ResolvedPath::leadsThrough(root + "/second link", settings));
    EXPECT_FALSE(ResolvedPath::leadsThrough(root + "/settings link", root + "/second link"));
    EXPECT_FALSE(ResolvedPath::leadsThrough(root + "/third link", root + "/settings link"));
    EXPECT_FALSE(ResolvedPath::leadsThrough(settings, root + "/settings link"));
}

// ".." after a link goes up from where the link leads, as the system goes, not from the link.
TEST_F(ResolvedPathTest, DotsAfterALinkLeaveWhatItLeadsTo) {
    ASSERT_TRUE(QFile::link(real + "/profile", root + "/profile link"));
    EXPECT_EQ(ResolvedPath::of(root + "/profile link/../logs").toStdString(),
              (real + "/logs").toStdString());
}

TEST_F(ResolvedPathTest, ARelativePathIsTakenFromTheCurrentFolder) {
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(root + "/linked/profile"));
    const QString resolved = ResolvedPath::of("../logs/AD101115.log");
    QDir::setCurrent(before);
    EXPECT_EQ(resolved.toStdString(), (real + "/logs/AD101115.log").toStdString());
}

} // namespace
