// Lines logged by a thread that never returns to its event loop, as a user-interface thread that
// hangs does: each line goes to the debug log and to the communication log, and a watcher thread
// notes when it stands in each file.
// paced  10,000 lines a second for two seconds, after which the logging thread blocks for half a
//        second: whether both files had grown when each call returned (a kill then loses
//        nothing), and how long after being logged each line stands in each file.
// burst  200,000 lines as fast as they come: lines per second until the last one of each file
//        stands in it.
// Five runs of each; exits 1 when a paced line was not in its files when its call returned or took
// longer than the goal in any run, when a line never reached its files, or when the median burst
// is slower than its goal; 2 when it cannot measure.
#include "BenchDataRoot.h"
#include "BenchSupport.h"
#include "CommunicationLog_FN.h"
#include "IGeneralUtility.h"
#include "bwGeneral.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

using BenchSupport::steadyNs;

namespace {

constexpr int kRuns = 5;
constexpr int kPacedLines = 20000;
constexpr qint64 kPacedIntervalNs = 100000; // 10,000 lines a second
constexpr int kBlockedMs = 500;
constexpr int kBurstLines = 200000;
constexpr double kLatencyGoalMs = 100.0;
constexpr double kLinesPerSecondGoal = 100000.0;
constexpr int kWatchTimeoutMs = 10000;

// Follows a file as it grows and notes when each line "L<n>" first stands in it.
class FileWatch {
public:
    FileWatch(QString path, int lines) : m_path(std::move(path)), m_seenNs(size_t(lines), -1) {}

    // Reads what was added since the last look; true once every line was seen.
    bool look() {
        if (!m_file.isOpen()) {
            m_file.setFileName(m_path);
            if (!m_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
                return false;
        }
        const QByteArray added = m_file.readAll();
        if (added.isEmpty())
            return m_seen == m_seenNs.size();
        const qint64 now = steadyNs();
        m_partial += added;
        qsizetype start = 0;
        for (qsizetype end = m_partial.indexOf('\n'); end >= 0;
             end = m_partial.indexOf('\n', start)) {
            note(QByteArrayView(m_partial).sliced(start, end - start), now);
            start = end + 1;
        }
        m_partial.remove(0, start);
        return m_seen == m_seenNs.size();
    }
    const std::vector<qint64>& seenNs() const { return m_seenNs; }

private:
    void note(QByteArrayView line, qint64 now) {
        const qsizetype marker = line.lastIndexOf('L');
        if (marker < 0)
            return;
        bool ok = false;
        const qlonglong index = line.sliced(marker + 1).trimmed().toLongLong(&ok);
        if (!ok || index < 0 || index >= qlonglong(m_seenNs.size()) || m_seenNs[size_t(index)] >= 0)
            return;
        m_seenNs[size_t(index)] = now;
        ++m_seen;
    }

    QString m_path;
    QFile m_file;
    QByteArray m_partial;
    std::vector<qint64> m_seenNs;
    size_t m_seen = 0;
};

struct Files {
    QString debugLog;
    QString communicationLog;
};

// The two logs of a run, fresh: the debug log of the day is closed and removed, the
// communication log is in a data folder of the run's own.
Files freshFiles(const QString& root) {
    static int runs = 0;
    bwGeneral::ResetDebugLogState();
    const QString dataFolder = root + QStringLiteral("/Data%1").arg(++runs);
    Files files{bwGeneral::CurrentDebugLogFile(), CommunicationLog_FN::TodaysFileName(dataFolder)};
    QFile::remove(files.debugLog);
    QDir().mkpath(QFileInfo(files.communicationLog).absolutePath());
    return files;
}

qint64 sizeOf(const QByteArray& localPath) {
    struct stat status {};
    return ::stat(localPath.constData(), &status) == 0 ? qint64(status.st_size) : -1;
}

void logLine(const Files& files, int index) {
    const QString text = QStringLiteral("L%1").arg(index);
    bwGeneral::WriteDebugLog(text);
    CommunicationLog_FN::AppendLine(files.communicationLog, text);
}

// The watcher's view of both files while log() runs on this thread; false when a line never
// came.
bool watchWhile(const Files& files, int lines, const std::function<void()>& log,
                std::vector<qint64>& debugSeen, std::vector<qint64>& communicationSeen) {
    FileWatch debug(files.debugLog, lines);
    FileWatch communication(files.communicationLog, lines);
    std::atomic<bool> allSeen{false};
    std::thread watcher([&] {
        const qint64 deadline = steadyNs() + qint64(kWatchTimeoutMs) * 1000000;
        while (steadyNs() < deadline) {
            const bool debugDone = debug.look();
            if (communication.look() && debugDone) {
                allSeen = true;
                return;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    log();
    watcher.join();
    debugSeen = debug.seenNs();
    communicationSeen = communication.seenNs();
    return allSeen;
}

// The longest time from logging to the file over the lines, in milliseconds.
double longestMs(const std::vector<qint64>& loggedNs, const std::vector<qint64>& seenNs,
                 std::vector<double>& all) {
    double longest = 0.0;
    for (size_t i = 0; i < loggedNs.size(); ++i) {
        const double ms = double(seenNs[i] - loggedNs[i]) / 1e6;
        all.push_back(ms);
        longest = std::max(longest, ms);
    }
    return longest;
}

bool paced(const QString& root, std::vector<double>& longestPerRun, std::vector<double>& allLines,
           int& notInFileOnReturn) {
    const Files files = freshFiles(root);
    const QByteArray debugPath = QFile::encodeName(files.debugLog);
    const QByteArray communicationPath = QFile::encodeName(files.communicationLog);
    qint64 debugSize = 0;
    qint64 communicationSize = 0;
    std::vector<qint64> loggedNs(kPacedLines);
    std::vector<qint64> debugSeen;
    std::vector<qint64> communicationSeen;
    const bool seen = watchWhile(
        files, kPacedLines,
        [&] {
            const qint64 start = steadyNs();
            for (int i = 0; i < kPacedLines; ++i) {
                const qint64 due = start + i * kPacedIntervalNs;
                while (steadyNs() < due)
                    std::this_thread::sleep_for(std::chrono::microseconds(20));
                loggedNs[size_t(i)] = steadyNs();
                logLine(files, i);
                const qint64 debugNow = sizeOf(debugPath);
                const qint64 communicationNow = sizeOf(communicationPath);
                if (debugNow <= debugSize || communicationNow <= communicationSize)
                    ++notInFileOnReturn;
                debugSize = debugNow;
                communicationSize = communicationNow;
            }
            // The thread hangs: no event loop, no further line.
            std::this_thread::sleep_for(std::chrono::milliseconds(kBlockedMs));
        },
        debugSeen, communicationSeen);
    if (!seen)
        return false;
    longestPerRun.push_back(std::max(longestMs(loggedNs, debugSeen, allLines),
                                     longestMs(loggedNs, communicationSeen, allLines)));
    return true;
}

bool burst(const QString& root, std::vector<double>& linesPerSecond) {
    const Files files = freshFiles(root);
    qint64 start = 0;
    std::vector<qint64> debugSeen;
    std::vector<qint64> communicationSeen;
    const bool seen = watchWhile(
        files, kBurstLines,
        [&] {
            start = steadyNs();
            for (int i = 0; i < kBurstLines; ++i)
                logLine(files, i);
        },
        debugSeen, communicationSeen);
    if (!seen)
        return false;
    const qint64 last =
        std::max(*std::max_element(debugSeen.begin(), debugSeen.end()),
                 *std::max_element(communicationSeen.begin(), communicationSeen.end()));
    linesPerSecond.push_back(double(kBurstLines) / (double(last - start) / 1e9));
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const BenchDataRoot root;
    if (!root.IsMade())
        return BenchSupport::cannotMeasure("no temporary folder");
    IGeneralUtility::SetDebugLevel(5);

    std::vector<double> longestPerRun;
    std::vector<double> allLines;
    std::vector<double> linesPerSecond;
    int notInFileOnReturn = 0;
    for (int run = 0; run < kRuns; ++run) {
        if (!paced(root.Path(), longestPerRun, allLines, notInFileOnReturn))
            return BenchSupport::failed("a paced line never reached its file");
        if (!burst(root.Path(), linesPerSecond))
            return BenchSupport::failed("a burst line never reached its file");
    }
    std::printf("paced: %d lines a run at 10,000 a second to each of two logs, then blocked\n",
                kPacedLines);
    std::printf("paced lines not in both files when their call returned: %d of %d\n",
                notInFileOnReturn, kRuns * kPacedLines);
    BenchSupport::printSpread("logged to in the file, every line", allLines, "ms");
    const BenchSupport::Spread longest =
        BenchSupport::printSpread("longest of a run", longestPerRun, "ms");
    std::printf("burst: %d lines to each of two logs as fast as they come\n", kBurstLines);
    const BenchSupport::Spread rate =
        BenchSupport::printSpread("lines in both files per second", linesPerSecond, "lines/s");
    bool met = BenchSupport::goal(notInFileOnReturn == 0,
                                  "every paced line in both files when its call returned");
    met = BenchSupport::goal(longest.Max <= kLatencyGoalMs,
                             "every line in its file within 100 ms, in every run") &&
          met;
    met =
        BenchSupport::goal(rate.Median >= kLinesPerSecondGoal, "burst median >= 100,000 lines/s") &&
        met;
    return met ? 0 : 1;
}
