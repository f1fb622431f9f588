#pragma once

#include "LogGoLegs.h"
#include "LogGoTree.h"
#include "PrivateSoundServer.h"

#include <QByteArray>
#include <QProcessEnvironment>

#include <algorithm>
#include <map>
#include <memory>

// A sound server for each machine of the LOG GO bench, as a station has one on each: the
// master's and every slave's, each with one pipe sink named after its machine (LogGoSinks), so
// that no slave's start waits behind another's at a server they share. None is this process's
// own: each of its clients is given its address. Each notes its steps into legs.
class MachineSoundServers {
public:
    explicit MachineSoundServers(LogGoLegs& legs) {
        for (const QString& name : LogGoSinks::All()) {
            const QByteArray sink = name.toLatin1();
            auto server = std::make_unique<PrivateSoundServer>(
                QStringList{name}, PrivateSoundServer::Sinks::Pipe,
                legs.Environment(LogGoLegs::ServerOf(sink)), PrivateSoundServer::Use::Apart);
            legs.SetProcess(LogGoLegs::ServerOf(sink), server->ProcessId());
            m_servers.emplace(sink, std::move(server));
        }
    }

    bool Running() const {
        return std::all_of(m_servers.begin(), m_servers.end(), [](const auto& entry) {
            return entry.second->IsRunning() && !entry.second->Address().isEmpty();
        });
    }

    // The address of the server of the machine whose sink that is.
    QByteArray Of(const QByteArray& sink) const {
        const auto found = m_servers.find(sink);
        return found == m_servers.end() ? QByteArray() : found->second->Address();
    }

    // What a process of that machine is started with to play to its server, on that sink.
    QProcessEnvironment PlayingOn(const QByteArray& sink) const {
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("PULSE_SERVER"), QString::fromLatin1(Of(sink)));
        environment.insert(QStringLiteral("PULSE_SINK"), QString::fromLatin1(sink));
        return environment;
    }

private:
    std::map<QByteArray, std::unique_ptr<PrivateSoundServer>> m_servers;
};
