// A program that logs and then hangs or ends: every line it logged is in its debug log and its
// communication log, in order and whole, before it is killed or once it has ended.
#include "TestEnvironment.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

#include <gtest/gtest.h>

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

class ProgramLogs : public ::testing::Test {
protected:
    // Starts the program, which logs kLines lines to each log and then does as `then` says.
    void start(const QString& then) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TAVRIN_DATA_ROOT"), TestEnvironment::dataRoot());
        m_program.setProcessEnvironment(environment);
        m_program.start(
            QStringLiteral(LOGGING_PROGRAM),
            {TestEnvironment::dataRoot() + QStringLiteral("/Data"), QString::number(kLines), then});
        ASSERT_TRUE(m_program.waitForStarted(10000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_program.peek(4096).count('\n') >= 2; }, 10000));
        m_debugLog = QString::fromUtf8(m_program.readLine()).trimmed();
        m_communicationLog = QString::fromUtf8(m_program.readLine()).trimmed();
    }

    bool allLinesWritten() const {
        return linesOf(m_debugLog).size() >= kLines && linesOf(m_communicationLog).size() >= kLines;
    }

    void expectEveryLineInOrder() const {
        const QStringList debug = linesOf(m_debugLog);
        const QStringList traffic = linesOf(m_communicationLog);
        ASSERT_EQ(debug.size(), kLines);
        ASSERT_EQ(traffic.size(), kLines);
        for (int i = 1; i <= kLines; ++i) {
            EXPECT_TRUE(debug[i - 1].endsWith(QStringLiteral(" debug line %1").arg(i)))
                << debug[i - 1].toStdString();
            EXPECT_EQ(traffic[i - 1], QStringLiteral("traffic line %1").arg(i));
        }
    }

    QProcess m_program;
    QString m_debugLog;
    QString m_communicationLog;
};

TEST_F(ProgramLogs, EveryLineLoggedIsInTheFilesBeforeAHungProgramIsKilled) {
    ASSERT_NO_FATAL_FAILURE(start(QStringLiteral("hang")));
    // The program no longer runs an event loop; the lines must reach the files all the same.
    const bool written = QTest::qWaitFor([&] { return allLinesWritten(); }, 5000);
    m_program.kill();
    ASSERT_TRUE(m_program.waitForFinished(10000));
    EXPECT_TRUE(written);
    expectEveryLineInOrder();
}

// The log writer is stopped and waited for as the process ends, after the last log file: the
// program ends cleanly (under a sanitizer build, with nothing leaked or raced) and nothing that
// still waited is lost.
TEST_F(ProgramLogs, EveryLineLoggedIsInTheFilesOnceTheProgramHasEnded) {
    ASSERT_NO_FATAL_FAILURE(start(QStringLiteral("end")));
    // A short program may have ended while it was being started.
    ASSERT_TRUE(m_program.state() == QProcess::NotRunning || m_program.waitForFinished(10000));
    EXPECT_EQ(m_program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(m_program.exitCode(), 0) << m_program.readAllStandardError().toStdString();
    expectEveryLineInOrder();
}

} // namespace
