/*
 * Runs WebEngineSandbox::ReasonToRunWithout over combinations of running as root and the kernel's
 * user-namespace setting. A non-empty reason means the sandbox is turned off. Each case states
 * whether it should be. A second test checks the wording of two reasons.
 */
#include "WebEngineSandbox.h"

#include <gtest/gtest.h>

namespace {

struct SandboxCase {
    const char* name;
    bool root;
    // Read as text, so a trailing line end can come with it; "0\n" must count the same as "0".
    const char* userNamespaces; // the kernel's setting as read, empty when absent
    bool runsWithout;
};

class WebEngineSandboxCases : public testing::TestWithParam<SandboxCase> {};

TEST_P(WebEngineSandboxCases, IsLeftOnWhereverItCanRun) {
    const SandboxCase& c = GetParam();
    const QString reason =
        WebEngineSandbox::ReasonToRunWithout(c.root, QString::fromLatin1(c.userNamespaces));
    // Only whether a reason is given is compared. Its text is printed when the check fails.
    EXPECT_EQ(!reason.isEmpty(), c.runsWithout) << reason.toStdString();
}

// Root always runs without the sandbox. A user does so only when the setting is 0. Empty, "1" and
// large counts keep it on.
INSTANTIATE_TEST_SUITE_P(
    Cases, WebEngineSandboxCases,
    testing::Values(SandboxCase{"UserWithNamespaces", false, "", false},
                    SandboxCase{"UserWithNamespacesAllowed", false, "1", false},
                    SandboxCase{"UserWithManyNamespaces", false, "15000", false},
                    SandboxCase{"UserWithoutNamespaces", false, "0", true},
                    SandboxCase{"UserWithoutNamespacesReadWithLineEnd", false, "0\n", true},
                    SandboxCase{"Root", true, "", true},
                    SandboxCase{"RootWithoutNamespaces", true, "0", true}),
    [](const testing::TestParamInfo<SandboxCase>& info) { return info.param.name; });

TEST(WebEngineSandbox, SaysWhyItRunsWithout) {
    EXPECT_EQ(WebEngineSandbox::ReasonToRunWithout(true, QString()),
              QStringLiteral("the program runs as root"));
    EXPECT_TRUE(WebEngineSandbox::ReasonToRunWithout(false, QStringLiteral("0"))
                    .contains(QLatin1String("namespaces")));
}

} // namespace
