// The built network program on a temporary data root with the demo profile: it starts, plays a
// break by itself and shuts down in order on SIGTERM.
#include "Clock.h"
#include "NetworkProgramUnderTest.h"

#include <QTest>

#include <gtest/gtest.h>

#include <csignal>

namespace {

QStringList linesWith(const QString& text, const QString& part) {
    QStringList found;
    for (const QString& line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        if (line.contains(part))
            found.append(line);
    }
    return found;
}

TEST(ProgramEndToEnd, TheDemoBreakPlaysByItselfOnBothSplitsAndSigtermShutsDownInOrder) {
    const QDateTime now = Clock::now();
    if (now.time() > QTime(23, 50))
        GTEST_SKIP() << "too close to midnight for a break of today";
    DemoProfile::Options options;
    options.ShortCarts = true;
    options.AutoPlay = true;
    options.BreakCount = 2;
    options.BreakSpacingSeconds = 300;
    // To the second, so the demo writes every break in the layout that keeps seconds.
    options.FirstBreak = now.addSecs(15);
    if (options.FirstBreak.time().second() == 0)
        options.FirstBreak = options.FirstBreak.addSecs(1);
    NetworkProgramUnderTest program;
    ASSERT_TRUE(program.makeProfile(options));
    program.start();
    ASSERT_TRUE(program.running());
    const auto debugLog = [&] { return program.debugLog(); };
    const auto reconcile = [&] { return program.files("*.rec"); };
    constexpr int kStartMs = NetworkProgramUnderTest::kStartMs;

    EXPECT_TRUE(QTest::qWaitFor([&] { return debugLog().contains("Main window shown"); }, kStartMs))
        << debugLog().right(2000).toStdString();
    // The first break holds two carts on North and three on South; each is recorded once it
    // has played, under its split's chain code.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return linesWith(reconcile(), "NRTH").size() >= 2 &&
                   linesWith(reconcile(), "STH").size() >= 3;
        },
        kStartMs))
        << reconcile().toStdString();
    ASSERT_TRUE(program.running());

    QProcess& process = program.process();
    ::kill(pid_t(process.processId()), SIGTERM);
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
    const QString log = debugLog();
    EXPECT_TRUE(log.contains("Signal received: closing"));
    EXPECT_TRUE(log.contains("Finish frmMain.Unload"));
    EXPECT_TRUE(log.contains("Finish TavrinNet3"));
    EXPECT_LT(log.indexOf("Finish frmMain.Unload"), log.lastIndexOf("Finish TavrinNet3"));
    // Nothing of the break is lost by the shut-down.
    EXPECT_EQ(linesWith(reconcile(), "NRTH").size(), 2) << reconcile().toStdString();
    EXPECT_EQ(linesWith(reconcile(), "STH").size(), 3) << reconcile().toStdString();
}

} // namespace
