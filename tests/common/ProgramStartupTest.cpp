#include "ProgramStartup.h"

#include <gtest/gtest.h>

namespace {

// A profile name becomes a folder under the profiles folder: nothing that leads elsewhere.
TEST(ProgramStartupProfileName, OnlyPlainNamesPass) {
    struct Case {
        const char* name;
        bool plain;
    };
    for (const Case& c :
         {Case{"Profile1", true}, Case{"Late Show", true}, Case{"a.b", true}, Case{"", false},
          Case{"   ", false}, Case{"a/b", false}, Case{"a\\b", false}, Case{"..", false},
          Case{"x..y", false}, Case{"/etc", false}})
        EXPECT_EQ(ProgramStartup::IsPlainProfileName(QString::fromUtf8(c.name)), c.plain) << c.name;
}

TEST(ProgramStartupProfileName, TheRefusalNamesTheProfileAndTheProgram) {
    EXPECT_EQ(ProgramStartup::RefusedProfileMessage("../x", "Some Program"),
              "The profile name '../x' is not a plain name: a profile name may not hold \"/\", "
              "\"\\\" or \"..\".\n\nSome Program will not start on it.");
}

} // namespace

// On X the window's pictures go without shared memory unless the user said otherwise.
TEST(ProgramStartupDisplay, SharedMemoryIsOffUnlessTheUserChose) {
    const QByteArray before = qgetenv("QT_XCB_NO_MITSHM");
    const bool wasSet = qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM");
    qunsetenv("QT_XCB_NO_MITSHM");
    ProgramStartup::PrepareDisplay();
    EXPECT_EQ(qgetenv("QT_XCB_NO_MITSHM"), "1");

    qputenv("QT_XCB_NO_MITSHM", "0");
    ProgramStartup::PrepareDisplay();
    EXPECT_EQ(qgetenv("QT_XCB_NO_MITSHM"), "0");

    if (wasSet)
        qputenv("QT_XCB_NO_MITSHM", before);
    else
        qunsetenv("QT_XCB_NO_MITSHM");
}
