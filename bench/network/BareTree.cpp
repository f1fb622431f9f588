/*
 * Runs the bare reference tree as child processes and drives it over one TCP control link. Start
 * needs a fixed order: the master first, because its first output line gives the port that every
 * slave is started with; then each slave; then the control link to that port. Ready is true only
 * once every slave has printed "ready", and Go clears it again. The destructor aborts the link,
 * then kills the slaves and the master.
 */
#include "BareTree.h"

#include "BenchSupport.h"
#include "TreeMembers.h"
#include "cSinkOutput.h"

#include <QProcessEnvironment>

#include <algorithm>
#include <cstdio>

using BenchSupport::waitFor;
using TreeMembers::kStartMs;

BareTree::BareTree(QString sound, QString address, LogGoLegs& legs,
                   const MachineSoundServers& servers)
    : m_legs(legs), m_servers(servers), m_sound(std::move(sound)), m_address(std::move(address)) {}

// Each kill waits up to 5 s for the process to end.
BareTree::~BareTree() {
    m_link.abort();
    for (auto& slave : m_slaves) {
        slave->Process.kill();
        slave->Process.waitForFinished(5000);
    }
    m_master.kill();
    m_master.waitForFinished(5000);
}

bool BareTree::startMaster() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(m_legs.Environment(QStringLiteral("baremaster")));
    m_master.setProcessEnvironment(environment);
    m_master.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_master.start(QStringLiteral(BARE_LOGGO_MASTER), {m_address});
    m_legs.SetProcess(QStringLiteral("baremaster"), m_master.processId());
    // The first line must be "port <n>"; for example "port 40123" gives port 40123. Any other
    // line, or none within kStartMs, leaves the port at 0, so this returns false.
    if (!waitFor([&] { return m_master.canReadLine(); }, kStartMs))
        return false;
    const QList<QByteArray> words = m_master.readLine().trimmed().split(' ');
    m_port = words.value(0) == "port" ? quint16(words.value(1).toUInt()) : 0;
    return m_port != 0;
}

bool BareTree::startSlave(Slave& slave, int n) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(m_servers.PlayingOn(LogGoSinks::Slave(n)));
    const QString name = QStringLiteral("bare") + QString::fromLatin1(LogGoSinks::Slave(n));
    environment.insert(m_legs.Environment(name));
    slave.Process.setProcessEnvironment(environment);
    slave.Process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The lambda keeps a reference to slave; this is sound because each Slave lives behind a
    // unique_ptr, so growing m_slaves does not move it. Once any line reads "ready", Ready stays
    // true.
    QObject::connect(&slave.Process, &QProcess::readyReadStandardOutput, [&slave] {
        while (slave.Process.canReadLine())
            slave.Ready = slave.Process.readLine().trimmed() == "ready" || slave.Ready;
    });
    slave.Process.start(QStringLiteral(BARE_LOGGO_SLAVE),
                        {m_address, QString::number(m_port), m_sound,
                         QString::number(cSinkOutput::kTargetLatencyUs),
                         QString::number(cSinkOutput::kRequestUs)});
    // This waits only for the launch; readiness comes later, through Ready().
    if (!slave.Process.waitForStarted(kStartMs))
        return false;
    m_legs.SetProcess(name, slave.Process.processId());
    return true;
}

bool BareTree::Start() {
    if (!startMaster()) {
        std::fprintf(stderr, "loggo: the bare master does not listen\n");
        return false;
    }
    for (int n = 0; n < LogGoSinks::kSlaves; ++n) {
        m_slaves.push_back(std::make_unique<Slave>());
        if (!startSlave(*m_slaves.back(), n)) {
            // Slaves already started keep running until the destructor kills them.
            std::fprintf(stderr, "loggo: a bare slave did not start\n");
            return false;
        }
    }
    m_link.connectToHost(m_address, m_port);
    if (!m_link.waitForConnected(kStartMs)) {
        std::fprintf(stderr, "loggo: the bare master takes no play-out system\n");
        return false;
    }
    // As the control link's own client: each line leaves at once.
    m_link.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    return true;
}

bool BareTree::Ready() const {
    // With no slaves this is true.
    return std::all_of(m_slaves.begin(), m_slaves.end(),
                       [](const auto& slave) { return slave->Ready; });
}

// Out as the program side's lines go: on the event loop's next turn.
void BareTree::send(const QByteArray& line) {
    m_link.write(line + "\r\n");
}

void BareTree::BeforeGo() {
    m_legs.Before();
}

void BareTree::Go() {
    // Clearing the flags makes the next Ready() wait for fresh "ready" lines.
    for (auto& slave : m_slaves)
        slave->Ready = false;
    send("LOG GO");
}

void BareTree::Dump() {
    send("LOG DUMP");
}
