#include "DetachedProgram.h"
#include "HeldProgram.h"
#include "TestEnvironment.h"

#include <QTest>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// While the object lives it tells whether its program has ended; it is never that program's
// parent, so letting it go, as the program does when it closes, leaves the program running.
TEST(DetachedProgram, TellsWhenItsProgramEndsAndLeavesItRunningWhenLetGo) {
    HeldProgram held(TestEnvironment::dataRoot(), "held");
    ASSERT_TRUE(held.Made());
    std::unique_ptr<DetachedProgram> program =
        DetachedProgram::Start(held.Program(), held.Arguments());
    ASSERT_TRUE(program);
    ASSERT_TRUE(held.Started());
    EXPECT_FALSE(program->Ended());
    ASSERT_TRUE(held.Release("first"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return program->Ended(); }, 20000));
    EXPECT_EQ(held.Done(), "first");

    HeldProgram second(TestEnvironment::dataRoot(), "second");
    program = DetachedProgram::Start(second.Program(), second.Arguments());
    ASSERT_TRUE(program);
    ASSERT_TRUE(second.Started());
    const qint64 processId = program->ProcessId();
    program.reset();
    EXPECT_EQ(::kill(pid_t(processId), 0), 0) << "the program went with the object";
    ASSERT_TRUE(second.Release("still running"));
    EXPECT_EQ(second.Done(), "still running");
}

TEST(DetachedProgram, AProgramThatCannotStartGivesNothing) {
    EXPECT_FALSE(DetachedProgram::Start("/no/such/program", {}));
    EXPECT_FALSE(DetachedProgram::Start(TestEnvironment::dataRoot(), {})) << "a folder";
}

} // namespace
