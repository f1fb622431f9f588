#pragma once

#include "BenchSupport.h"
#include "Clock.h"
#include "DataRoot.h"
#include "DemoProfile.h"
#include "RegistryStore.h"
#include "TavrinNet3_FN.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QTemporaryDir>

// The network program on the demo profile, in a data root of its own with the first break an
// hour away, listening on the address the caller gives and shown on the display it gives (off
// screen without one); started as often as a bench likes, each time with its main window at
// the same place.
class DemoProgram {
public:
    static constexpr const char* kShownLine = "Main window shown";

    DemoProgram(const QString& programFile, const QString& address, const QString& display,
                const QRect& placement)
        : m_programFile(programFile), m_address(address), m_display(display),
          m_placement(placement) {
        DataRoot::setRoot(m_root.path());
        DemoProfile::Options options;
        options.FirstBreak = Clock::now().addSecs(3600);
        if (!DemoProfile::Create(options, &m_error))
            m_error = QStringLiteral("demo profile: ") + m_error;
    }
    ~DemoProgram() { Stop(); }

    // Empty when the profile was made.
    const QString& Error() const { return m_error; }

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
        return m_process.waitForStarted(30000);
    }

    // Whether this start has ended with the main window shown, as its debug log says.
    bool Shown() const {
        const qint64 bytes = logBytes();
        if (!m_shown && bytes != m_shownCheckedAt) {
            m_shownCheckedAt = bytes;
            m_shown = LogSinceStart().contains(QLatin1String(kShownLine));
        }
        return m_shown;
    }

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
    qint64 m_logBytesBefore = 0;
    mutable qint64 m_shownCheckedAt = -1;
    mutable bool m_shown = false;
};
