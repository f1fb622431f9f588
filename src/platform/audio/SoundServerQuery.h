#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

struct pa_context;
struct pa_operation;

// Questions to the sound server on a connection of their own that they wait on and close again.
// Nothing of it stays behind: a client that keeps watching the server is told of every sink that
// suspends or resumes and reads it again, and every start of any program on the server then
// waits behind those readings.
namespace SoundServerQuery {

inline constexpr int kTimeoutMs = 5000;

// The server as a client connects to it: the one at that address, or (null) the one the
// environment names.
inline const char* ServerOrDefault(const QByteArray& address) {
    return address.isEmpty() ? nullptr : address.constData();
}

// Connects, to the server at that address or else the one the environment names, runs the
// operation that ask starts (and whatever it started before on the same connection, answered
// first) and waits until it is done; false when the server cannot be reached in time or the
// operation failed.
bool Ask(const std::function<pa_operation*(pa_context*)>& ask, int timeoutMs = kTimeoutMs,
         const QByteArray& server = {});

struct Sink {
    quint32 Index = 0;
    QByteArray Name; // the server's own name of the sink
    QString Description;
};

struct Sinks {
    QList<Sink> All; // by the server's index, as the audio settings number them from 1
    QByteArray DefaultName;

    QString DefaultDescription() const;
};

// The server's sinks; none when no server answers.
Sinks List(int timeoutMs = kTimeoutMs);

} // namespace SoundServerQuery
