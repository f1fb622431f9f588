// A program that logs and then is killed, crashes or ends: every line it logged is in its debug
// log and its communication log, in order and whole.
#include "ProcessSignal.h"
#include "TestEnvironment.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/resource.h>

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

class ProgramLogs : public ::testing::Test {
protected:
    // Starts the program, which logs kLines lines to each log, says where they went and then does
    // as `then` says.
    void start(const QString& then) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TAVRIN_DATA_ROOT"), TestEnvironment::dataRoot());
        // A sanitizer's handler of a crash stands aside: the program dies of the signal, as in a
        // plain build.
        for (const QString& options :
             {QStringLiteral("ASAN_OPTIONS"), QStringLiteral("TSAN_OPTIONS")})
            environment.insert(options,
                               environment.value(options) + QStringLiteral(":handle_segv=0"));
        m_program.setProcessEnvironment(environment);
        // A crash leaves no core file behind.
        m_program.setChildProcessModifier([] {
            const rlimit none{0, 0};
            ::setrlimit(RLIMIT_CORE, &none);
        });
        m_program.start(
            QStringLiteral(LOGGING_PROGRAM),
            {TestEnvironment::dataRoot() + QStringLiteral("/Data"), QString::number(kLines), then});
        ASSERT_TRUE(m_program.waitForStarted(10000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_program.peek(4096).count('\n') >= 2; }, 10000));
        m_debugLog = QString::fromUtf8(m_program.readLine()).trimmed();
        m_communicationLog = QString::fromUtf8(m_program.readLine()).trimmed();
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

struct SuddenEnd {
    const char* name;
    const char* then;
    int signal;
    bool killedByTheTest;
};

class ProgramLogsOnASuddenEnd : public ProgramLogs,
                                public testing::WithParamInterface<SuddenEnd> {};

// The program says where its lines went right after its last call returned; from then on
// nothing of the process runs on their behalf, so every line must already be the kernel's.
TEST_P(ProgramLogsOnASuddenEnd, EveryLineLoggedIsInTheFiles) {
    ASSERT_NO_FATAL_FAILURE(start(QString::fromLatin1(GetParam().then)));
    if (GetParam().killedByTheTest) {
        ASSERT_TRUE(ProcessSignal::Send(m_program, GetParam().signal))
            << ProcessSignal::EndedEarly(m_program).toStdString();
    }
    ASSERT_TRUE(m_program.state() == QProcess::NotRunning || m_program.waitForFinished(10000));
    EXPECT_EQ(m_program.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(m_program.exitCode(), GetParam().signal) << "the signal it died of";
    expectEveryLineInOrder();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProgramLogsOnASuddenEnd,
    testing::Values(SuddenEnd{"KilledRightAfterItsLastCall", "hang", SIGKILL, true},
                    SuddenEnd{"Aborted", "abort", SIGABRT, false},
                    SuddenEnd{"Segfaulted", "segfault", SIGSEGV, false}),
    [](const testing::TestParamInfo<SuddenEnd>& info) { return info.param.name; });

// The retry thread is stopped and waited for as the process ends, after the last log file: the
// program ends cleanly (under a sanitizer build, with nothing leaked or raced).
TEST_F(ProgramLogs, EveryLineLoggedIsInTheFilesOnceTheProgramHasEnded) {
    ASSERT_NO_FATAL_FAILURE(start(QStringLiteral("end")));
    // A short program may have ended while it was being started.
    ASSERT_TRUE(m_program.state() == QProcess::NotRunning || m_program.waitForFinished(10000));
    EXPECT_EQ(m_program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(m_program.exitCode(), 0) << m_program.readAllStandardError().toStdString();
    expectEveryLineInOrder();
}

} // namespace
