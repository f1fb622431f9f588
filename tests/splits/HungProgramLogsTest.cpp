// A program whose user-interface thread hangs after logging: every line it logged is in its
// debug log and its communication log before it is killed, in order and whole.
#include "TestEnvironment.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>

namespace {

constexpr int kLines = 500;

QStringList linesOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

TEST(HungProgramLogs, EveryLineLoggedIsInTheFilesBeforeTheKill) {
    QProcess logger;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TAVRIN_DATA_ROOT"), TestEnvironment::dataRoot());
    logger.setProcessEnvironment(environment);
    logger.start(QStringLiteral(HUNG_LOGGER),
                 {TestEnvironment::dataRoot() + QStringLiteral("/Data"), QString::number(kLines)});
    ASSERT_TRUE(logger.waitForStarted(10000));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return logger.canReadLine() && logger.bytesAvailable() > 0 &&
                   logger.peek(4096).count('\n') >= 2;
        },
        10000));
    const QString debugLog = QString::fromUtf8(logger.readLine()).trimmed();
    const QString communicationLog = QString::fromUtf8(logger.readLine()).trimmed();

    // The logger no longer runs an event loop; the lines must reach the files all the same.
    const bool written = QTest::qWaitFor(
        [&] {
            return linesOf(debugLog).size() >= kLines && linesOf(communicationLog).size() >= kLines;
        },
        5000);
    if (logger.processId() > 0)
        ::kill(pid_t(logger.processId()), SIGKILL);
    ASSERT_TRUE(logger.waitForFinished(10000));
    EXPECT_TRUE(written);

    const QStringList debug = linesOf(debugLog);
    const QStringList traffic = linesOf(communicationLog);
    ASSERT_EQ(debug.size(), kLines);
    ASSERT_EQ(traffic.size(), kLines);
    for (int i = 1; i <= kLines; ++i) {
        EXPECT_TRUE(debug[i - 1].endsWith(QStringLiteral(" debug line %1").arg(i)))
            << debug[i - 1].toStdString();
        EXPECT_EQ(traffic[i - 1], QStringLiteral("traffic line %1").arg(i));
    }
}

} // namespace
