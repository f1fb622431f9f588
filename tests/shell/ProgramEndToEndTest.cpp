// The built network program on a temporary data root with the demo profile: it starts, plays a
// break by itself and shuts down in order on SIGTERM.
#include "Clock.h"
#include "DataRoot.h"
#include "DemoProfile.h"

#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>

namespace {

constexpr int kStartMs = 60000;

// Every file under the root whose name matches, read and joined.
QString filesMatching(const QString& root, const QString& pattern) {
    QString text;
    QDirIterator files(root, {pattern}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (file.open(QIODevice::ReadOnly))
            text += QString::fromLatin1(file.readAll());
    }
    return text;
}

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
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString previousRoot = DataRoot::root();
    DataRoot::setRoot(root.path());
    DemoProfile::Options options;
    options.ShortCarts = true;
    options.AutoPlay = true;
    options.BreakCount = 2;
    options.BreakSpacingSeconds = 300;
    // To the second, so the demo writes every break in the layout that keeps seconds.
    options.FirstBreak = now.addSecs(15);
    if (options.FirstBreak.time().second() == 0)
        options.FirstBreak = options.FirstBreak.addSecs(1);
    QString error;
    const bool made = DemoProfile::Create(options, &error);
    DataRoot::setRoot(previousRoot);
    ASSERT_TRUE(made) << error.toStdString();

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("TAVRIN_DATA_ROOT", root.path());
    environment.insert("TAVRIN_LISTEN_ADDRESS", "127.0.0.1");
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.setStandardOutputFile(QProcess::nullDevice());
    program.start(
        QStringLiteral(TAVRINNET3_PROGRAM),
        {QStringLiteral("/Profile=") + DemoProfile::kProfileName, QStringLiteral("/DEBUG=MAX")});
    ASSERT_TRUE(program.waitForStarted(kStartMs));
    const auto debugLog = [&] { return filesMatching(root.path(), "TavrinNet3.*.log"); };
    const auto reconcile = [&] { return filesMatching(root.path(), "*.rec"); };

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
    ASSERT_EQ(program.state(), QProcess::Running);

    ::kill(pid_t(program.processId()), SIGTERM);
    ASSERT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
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
