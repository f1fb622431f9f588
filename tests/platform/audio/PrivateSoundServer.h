#pragma once

#include "AudioTestHelpers.h"
#include "SinkControl.h"

#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

// A sound server of the test's own: PulseAudio with a null sink in a private runtime folder,
// where PulseAudio is installed. Without it the test uses whatever server the system has.
// The sink suspends as soon as no stream plays, as a station's device does after a short
// silence, so that every start after a pause starts it from suspended; or, as a desktop's
// sound server does, once it has been idle for a given time, which a stream that opens (even
// corked) begins anew, so that a program's first play after its start finds it awake. A bench whose
// programs each play to a device of their own names a sink for each (the first is the default); a
// program picks its sink by PULSE_SINK in its environment. A bench that watches the server at
// work gives it what to add to its environment. The server becomes this process's own (and its
// children's) unless asked to stand apart, as a server of another machine of a bench does:
// then its clients are given its Address().
//
// A bench asks for pipe sinks: clocked as null sinks are and suspending alike, but writing all
// they render to a pipe in the server's folder, where a recorder reads it (PipeSinkRecorder). A
// pipe sink renders no rewinds, and renders in blocks: it holds up to 4 ms ahead of what plays
// with the monitor's recorder there. The engine writes a start mixed into a running stream past
// what such a sink may hold; what the sink had rendered before a change got there is lost.
class PrivateSoundServer {
public:
    enum class Sinks { Null, Pipe };
    enum class Use { ThisProcess, Apart };

    explicit PrivateSoundServer(const QStringList& sinkNames = {}, Sinks sinks = Sinks::Null,
                                const QProcessEnvironment& added = {}, Use use = Use::ThisProcess,
                                int suspendAfterSeconds = 0) {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
        if (program.isEmpty() || !m_folder.isValid())
            return;
        const QString socket = m_folder.path() + QStringLiteral("/native");
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_folder.path());
        environment.insert(QStringLiteral("HOME"), m_folder.path());
        environment.insert(added);
        m_server.setProcessEnvironment(environment);
        m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_server.setStandardOutputFile(QProcess::nullDevice());
        QStringList arguments{QStringLiteral("--daemonize=no"),
                              QStringLiteral("--exit-idle-time=-1"), QStringLiteral("-n"),
                              QStringLiteral("--disable-shm=yes"), QStringLiteral("--log-level=0")};
        for (const QString& name : sinkNames.isEmpty() ? QStringList{QString()} : sinkNames) {
            const QString named = name.isEmpty() ? QString() : QStringLiteral(" sink_name=") + name;
            arguments << QStringLiteral("-L")
                      << (sinks == Sinks::Null
                              ? QStringLiteral("module-null-sink") + named
                              : QStringLiteral("module-pipe-sink use_system_clock_for_timing=yes "
                                               "file=%1/%2.pipe")
                                        .arg(m_folder.path(),
                                             name.isEmpty() ? QStringLiteral("sink") : name) +
                                    named);
        }
        arguments << QStringLiteral("-L")
                  << QStringLiteral("module-suspend-on-idle timeout=%1").arg(suspendAfterSeconds)
                  << QStringLiteral("-L")
                  << QStringLiteral("module-native-protocol-unix auth-anonymous=1 socket=") +
                         socket;
        m_server.start(program, arguments);
        if (!m_server.waitForStarted(3000))
            return;
        if (!WaitUntil([&] { return QFileInfo::exists(socket); }, 5000))
            return;
        m_address = ("unix:" + socket).toUtf8();
        if (use == Use::ThisProcess)
            qputenv("PULSE_SERVER", m_address);
    }
    bool IsRunning() const { return m_server.state() == QProcess::Running; }
    // Where its clients reach it, as PULSE_SERVER names it; empty until it listens.
    QByteArray Address() const { return m_address; }
    qint64 ProcessId() const { return m_server.processId(); }

    // Waits until the sink (the first unless named) has suspended: nothing plays on it any more.
    static bool WaitUntilSuspended(int timeoutMs = 10000, const QByteArray& sinkName = {}) {
        return WaitUntil([&] { return SinkControl::State(sinkName) == QLatin1String("SUSPENDED"); },
                         timeoutMs);
    }

    // Ends the server at once, as when the sound system goes away under the program.
    void Kill() {
        m_server.kill();
        m_server.waitForFinished(3000);
    }

    ~PrivateSoundServer() {
        if (m_server.state() == QProcess::NotRunning)
            return;
        m_server.terminate();
        if (!m_server.waitForFinished(3000))
            m_server.kill();
        m_server.waitForFinished(1000);
    }

private:
    QTemporaryDir m_folder;
    QProcess m_server;
    QByteArray m_address;
};
