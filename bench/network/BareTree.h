#pragma once

#include "LogGoLegs.h"
#include "LogGoTree.h"
#include "MachineSoundServers.h"

#include <QProcess>
#include <QTcpSocket>

#include <memory>
#include <vector>

// The bare reference of the LOG GO bench: a bare master (bare_loggo_master) that passes each
// line on at once, and bare slaves (bare_loggo_slave) that hold the bench's tone decoded in a
// stream opened corked with the engine's latency and request size, each on the sound server
// and sink of the program slave it stands beside, and start it as "LOG GO" arrives. Each notes the
// steps of its starts into legs, as the programs do.
class BareTree : public LogGoTree {
public:
    // sound: the tone as a stereo file at 48 kHz; address: where the bare master listens.
    BareTree(QString sound, QString address, LogGoLegs& legs, const MachineSoundServers& servers);
    ~BareTree() override;

    const char* Name() const override { return "bare"; }
    bool Start() override;
    bool Ready() const override;
    void BeforeGo() override;
    void Go() override;
    void Dump() override;

private:
    struct Slave {
        QProcess Process;
        bool Ready = false;
    };

    bool startMaster();
    bool startSlave(Slave& slave, int n);
    void send(const QByteArray& line);

    LogGoLegs& m_legs;
    const MachineSoundServers& m_servers;
    QString m_sound;
    QString m_address;
    QProcess m_master;
    quint16 m_port = 0;
    std::vector<std::unique_ptr<Slave>> m_slaves;
    QTcpSocket m_link; // the play-out system's
};
