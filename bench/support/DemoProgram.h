#pragma once

#include "BenchSupport.h"
#include "Clock.h"
#include "DataRoot.h"
#include "DemoProfile.h"
#include "ProgramStartup.h"
#include "RegistryStore.h"
#include "TavrinNet3_FN.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QTemporaryDir>

#include <optional>

#include <unistd.h>

// The network program on the demo profile, in a data root of its own with the first break an
// hour away, listening on the address the caller gives and shown on the display it gives (off
// screen without one); started as often as a bench likes, each time with its main window at
// the same place. Several programs may share one profile's carts (see the constructor).
class DemoProgram {
public:
    static constexpr const char* kShownLine = "Main window shown";
    // The debug log's end of a cue of the whole network (each split's cue ends "(n) Finish
    // BreakCueSD").
    static constexpr const char* kBreakCuedLine = "     Finish BreakCueSD\r\n";

    // With sameProfileAs, a copy of that program's profile, not yet started, whose audio files
    // are hard links to its own: a bench running several programs side by side needs the
    // carts' room on the disk once. The programs only read them while nothing plays.
    DemoProgram(const QString& programFile, const QString& address, const QString& display,
                const QRect& placement, const DemoProgram* sameProfileAs = nullptr)
        : m_programFile(programFile), m_address(address), m_display(display),
          m_placement(placement) {
        if (!m_root.isValid()) {
            m_error = QStringLiteral("no temporary folder: ") + m_root.errorString();
            return;
        }
        if (sameProfileAs) {
            if (!copyRoot(sameProfileAs->m_root.path(), m_root.path()))
                m_error = QStringLiteral("the demo profile could not be copied");
            return;
        }
        DataRoot::setRoot(m_root.path());
        DemoProfile::Options options;
        options.FirstBreak = Clock::now().addSecs(3600);
        if (!DemoProfile::Create(options, &m_error))
            m_error = QStringLiteral("demo profile: ") + m_error;
    }
    ~DemoProgram() { Stop(); }

    // Empty when the profile was made.
    const QString& Error() const { return m_error; }
    // The program's data root.
    QString Root() const { return m_root.path(); }

    bool Start() {
        Stop();
        writePlacement();
        m_logBytesBefore = logBytes();
        m_shownCheckedAt = -1;
        m_shown = false;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TAVRIN_DATA_ROOT"), m_root.path());
        environment.insert(QStringLiteral("TAVRIN_LISTEN_ADDRESS"), m_address);
        SetDisplay(environment, m_display);
        m_process.setProcessEnvironment(environment);
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.setStandardErrorFile(QProcess::nullDevice());
        m_process.start(m_programFile, {QStringLiteral("/Profile=") + DemoProfile::kProfileName});
        m_ran = m_process.waitForStarted(30000);
        return m_ran;
    }

    // A bench's status for a start that did not show its window: a program that could not be
    // run at all leaves nothing to measure, one that ran and did not show is a miss.
    int NotShown(const char* miss) const {
        return m_ran ? BenchSupport::failed(miss)
                     : BenchSupport::cannotMeasure("the program could not be run");
    }

    // Starts the program and gives the milliseconds until its main window shows, then ends it;
    // nothing when it did not show within the time given.
    std::optional<double> MsToShown(int timeoutMs) {
        const std::optional<StartMs> start = msToShown(timeoutMs, false);
        if (start)
            return start->Shown;
        return std::nullopt;
    }

    struct StartMs {
        double Shown = 0.0;
        double BreakCued = 0.0;
    };
    // The same, and the milliseconds until the break due at the start is cued, which may come
    // after the window; nothing when either did not come within the time given.
    std::optional<StartMs> MsToShownAndCued(int timeoutMs) { return msToShown(timeoutMs, true); }

    // Whether this start has ended with the main window shown, as its debug log says.
    bool Shown() const {
        const qint64 bytes = logBytes();
        if (!m_shown && bytes != m_shownCheckedAt) {
            m_shownCheckedAt = bytes;
            m_shown = LogSinceStart().contains(QLatin1String(kShownLine));
        }
        return m_shown;
    }

    // Whether this start's start-up work is over (its warm heap touched and the memory it used
    // marked unused), as its debug log says.
    bool Settled() const { return LogSinceStart().contains(ProgramStartup::kMemorySettledLine); }

    // The debug log this start wrote so far.
    QString LogSinceStart() const { return QString::fromLatin1(logBytesFrom(m_logBytesBefore)); }

    qint64 Pid() const { return m_process.processId(); }
    bool Running() const { return m_process.state() == QProcess::Running; }

    // Ends the program as the system does, by SIGTERM.
    void Stop() {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(30000))
            m_process.kill();
        m_process.waitForFinished(5000);
    }

    // Where a program of a bench shows its windows: on the X display, or off screen.
    static void SetDisplay(QProcessEnvironment& environment, const QString& display) {
        if (display.isEmpty()) {
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            return;
        }
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("DISPLAY"), display);
    }

private:
    std::optional<StartMs> msToShown(int timeoutMs, bool andCued) {
        const qint64 start = BenchSupport::steadyNs();
        const auto msSinceStart = [start] {
            return double(BenchSupport::steadyNs() - start) / 1e6;
        };
        if (!Start() || !BenchSupport::waitFor([&] { return Shown() || !Running(); }, timeoutMs) ||
            !Shown())
            return std::nullopt;
        StartMs ms{msSinceStart(), 0.0};
        if (andCued) {
            const auto cued = [this] {
                return LogSinceStart().contains(QLatin1String(kBreakCuedLine));
            };
            if (!BenchSupport::waitFor([&] { return cued() || !Running(); }, timeoutMs) || !cued())
                return std::nullopt;
            ms.BreakCued = msSinceStart();
        }
        Stop();
        return ms;
    }

    // The files of one root in another, its audio files as hard links; the other files name
    // their new root where they named the old one.
    static bool copyRoot(const QString& from, const QString& to) {
        return copyTree(from, to, QFile::encodeName(from), QFile::encodeName(to));
    }

    static bool copyTree(const QString& from, const QString& to, const QByteArray& fromRoot,
                         const QByteArray& toRoot) {
        const QDir source(from);
        for (const QFileInfo& entry :
             source.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
            const QString target = to + QLatin1Char('/') + entry.fileName();
            bool copied = false;
            if (entry.isDir()) {
                copied =
                    QDir().mkpath(target) && copyTree(entry.filePath(), target, fromRoot, toRoot);
            } else if (entry.suffix().compare(QLatin1String("wav"), Qt::CaseInsensitive) == 0) {
                copied = ::link(QFile::encodeName(entry.filePath()).constData(),
                                QFile::encodeName(target).constData()) == 0;
            } else {
                QFile in(entry.filePath());
                QFile out(target);
                // Same times as well: a newer file would look changed since the profile was made
                // (a log newer than the split's copy is copied again). Written out first: a small
                // file waits in QFile's buffer, and its writing at close would date it now.
                copied = in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly) &&
                         out.write(in.readAll().replace(fromRoot, toRoot)) >= 0 && out.flush() &&
                         out.setFileTime(entry.lastModified(), QFileDevice::FileModificationTime);
            }
            if (!copied)
                return false;
        }
        return true;
    }

    QString debugFolder() const { return m_root.path() + QStringLiteral("/DebugFiles"); }

    QFileInfoList logFiles() const {
        return QDir(debugFolder())
            .entryInfoList({QStringLiteral("TavrinNet3.*.log")}, QDir::Files, QDir::Name);
    }

    qint64 logBytes() const {
        qint64 bytes = 0;
        for (const QFileInfo& file : logFiles())
            bytes += file.size();
        return bytes;
    }

    // The logs of every day end to end, from a count of bytes on.
    QByteArray logBytesFrom(qint64 offset) const {
        QByteArray text;
        for (const QFileInfo& info : logFiles()) {
            QFile file(info.filePath());
            if (file.open(QIODevice::ReadOnly))
                text += file.readAll();
        }
        return text.mid(offset);
    }

    void writePlacement() const {
        DataRoot::setRoot(m_root.path());
        RegistryStore& store = RegistryStore::user();
        const QString& key = TavrinNet3_FN::kApplicationKey;
        store.writeInt(key, QStringLiteral("WindowLeft"), m_placement.left());
        store.writeInt(key, QStringLiteral("WindowTop"), m_placement.top());
        store.writeInt(key, QStringLiteral("WindowWidth"), m_placement.width());
        store.writeInt(key, QStringLiteral("WindowHeight"), m_placement.height());
        store.writeInt(key, QStringLiteral("WindowState"), 0);
    }

    QTemporaryDir m_root;
    QString m_programFile;
    QString m_address;
    QString m_display;
    QRect m_placement;
    QString m_error;
    QProcess m_process;
    bool m_ran = false;
    qint64 m_logBytesBefore = 0;
    mutable qint64 m_shownCheckedAt = -1;
    mutable bool m_shown = false;
};
