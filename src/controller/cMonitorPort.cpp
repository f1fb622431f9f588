/*
 * Serves the monitor port. A uComm3 listener accepts RCS connections, and each one gets a Record
 * (an element reader and the peer address) keyed by its reference. Data flows from DataArrival
 * through the reader, which splits it into elements, noise and over-long pieces, then to
 * handleElement, which answers STATUS? through SendSlaveStatusToRCS and passes CONNECT to the
 * cNetworkControl preset choice. Little works until SetNetworkControl has supplied a
 * cNetworkControl: Open reads the port and the allowed peers from it, and incoming data is ignored
 * without it. Each status reply goes to all connections.
 */
#include "cMonitorPort.h"

#include "IGeneralUtility.h"
#include "LineFramer.h"
#include "LinkChannel.h"
#include "PeerAllowList.h"
#include "bwGeneral.h"
#include "cNetworkControl.h"
#include "cQVTFileSource.h"
#include "uComm3.h"

namespace controller {

cMonitorPort::cMonitorPort(QObject* parent) : QObject(parent), m_comm(new uComm3(this)) {
    connect(m_comm, &uComm3::DataArrival, this, &cMonitorPort::DataArrival);
    // The Connected signal sends the status under reference 1, which passes the non-negative
    // check.
    connect(m_comm, &uComm3::Connected, this, [this] { SendSlaveStatusToRCS(1); });
    connect(m_comm, &uComm3::ConnectionAccepted, this,
            [this](std::int16_t n, const QString& remoteAddress) {
                // The uComm3 connection number is offset by 2 to make the reference used as the
                // m_records key; for example, n = 0 gives reference 2. A fresh Record, with a new
                // reader, replaces any earlier one under that key.
                const std::int32_t reference = n + 2;
                m_records[reference] = Record{.peer = remoteAddress};
                bwGeneral::WriteDebugLog(QStringLiteral("Monitor connection ") +
                                         QString::number(reference) + QStringLiteral(" from ") +
                                         remoteAddress);
                SendSlaveStatusToRCS(reference);
            });
    connect(m_comm, &uComm3::ConnectionClosed, this,
            [this](std::int16_t n) { m_records.remove(n + 2); });
    connect(m_comm, &uComm3::QueueFull, this,
            [this](std::int32_t, const QString& peer, qint64 unsent) {
                emit Dropped(LinkChannel::DroppedEntry(QStringLiteral("Monitor"), peer, unsent));
            });
    connect(m_comm, &uComm3::ConnectionRefused, this, [](const QString& remoteAddress) {
        bwGeneral::WriteDebugLog(QStringLiteral("Monitor connection refused from ") +
                                 remoteAddress);
    });
    connect(m_comm, &uComm3::ConnectionGone, this, [] {
        bwGeneral::WriteDebugLog(
            QStringLiteral("A monitor peer was gone before its connection was taken"));
    });
}

cMonitorPort::~cMonitorPort() {
    // Signals are blocked before Shutdown, so connections closing during it cannot run the lambdas
    // that capture this.
    m_comm->blockSignals(true);
    m_comm->Shutdown();
}

void cMonitorPort::SetDebugLevel(std::int32_t level) {
    m_comm->SetDebugLevel(level);
}

bool cMonitorPort::Listening() const {
    return m_comm->Listening();
}

std::int32_t cMonitorPort::ListeningPort() const {
    return m_comm->ListeningPort();
}

// Both the listener and any open link are closed, each only if it is active.
void cMonitorPort::Close() {
    if (m_comm->Listening())
        m_comm->StopListening();
    if (m_comm->IsOpen())
        m_comm->CloseLink();
}

bool cMonitorPort::Open(bool silent) {
    Close();
    // No network control, or a monitor port of 0, means no monitor port at all, and this counts as
    // success.
    if (!m_control || m_control->SerialMonitorPort() == 0)
        return true;
    // The allowed peers and the port are set before Listen, so they apply from the first
    // connection.
    m_comm->SetAllowedPeers(m_control->AllowedPeerList());
    m_comm->SetLocalPort(m_control->SerialMonitorPort());
    if (!m_comm->Listen()) {
        bwGeneral::ShowErrorMessage(QStringLiteral("opening the Monitor control port"),
                                    m_comm->LastError(), silent);
        return false;
    }
    SendSlaveStatusToRCS(0);
    return true;
}

bool cMonitorPort::rcsMode() const {
    return m_control && m_control->SerialProfileMode() == spmRCS;
}

QString cMonitorPort::SlaveStatusElement(const QString& remoteAddress) {
    const qsizetype colon = remoteAddress.indexOf(QLatin1Char(':'));
    const QString host = colon < 0 ? remoteAddress : remoteAddress.left(colon);
    const QString port = colon < 0 ? QString() : remoteAddress.mid(colon + 1);
    QString element = QStringLiteral("<Slave");
    element =
        IGeneralUtility::AddAttribute(element, QStringLiteral("status"), QStringLiteral("OK"));
    element = IGeneralUtility::AddAttribute(element, QStringLiteral("host"), host);
    element = IGeneralUtility::AddAttribute(element, QStringLiteral("port"), port);
    element = IGeneralUtility::AddAttribute(element, QStringLiteral("uid"), QString());
    return element + QStringLiteral(" />");
}

bool cMonitorPort::SendSlaveStatusToRCS(std::int32_t destReference) {
    // The reference is checked only for its sign; the element is sent to all connections,
    // whichever reference asked.
    if (destReference < 0 || !m_control || m_control->SerialMonitorPort() == 0 || !rcsMode())
        return false;
    const QString element = SlaveStatusElement(m_control->SerialRemoteAddress());
    m_comm->SendData(element, uComm3::kAll);
    emit StatusSent(element);
    return true;
}

void cMonitorPort::DataArrival(const QString& data, std::int32_t reference) {
    if (!m_control)
        return;
    // operator[] creates a record for an unknown reference, so data on such a reference gets a new
    // reader with an empty peer.
    Record& record = m_records[reference];
    const MonitorElementReader::Taken taken = record.reader.Take(data);
    if (!taken.noise.isEmpty())
        bwGeneral::WriteDebugLog(QStringLiteral("Monitor data dropped from ") + record.peer +
                                 QStringLiteral(": ") + taken.noise);
    // Named as every link names a line it drops: the link and the peer with its port.
    const LinkChannel* channel = m_comm->Channel(reference);
    for (const LineFramer::Piece& element : taken.overLong)
        bwGeneral::WriteDebugLog(LineFramer::DiscardEntry(
            QStringLiteral("Monitor"), channel ? channel->Peer() : record.peer, element));
    // Outside the RCS dialect nothing is answered.
    if (!rcsMode())
        return;
    for (const QString& element : taken.elements) {
        handleElement(element, reference);
        // If handling an element removed this reference's record, the remaining elements are not
        // handled.
        if (!m_records.contains(reference))
            return;
    }
}

void cMonitorPort::handleElement(const QString& element, std::int32_t reference) {
    const auto attribute = [&element](const char* name) {
        return bwGeneral::GetParameterValueEx(element, QLatin1String(name), QStringLiteral("="),
                                              false, QStringLiteral(" "), true);
    };
    const QString command = attribute("cmd");
    // Commands are compared case-sensitively; any other command is ignored without a log entry.
    if (command == QLatin1String("STATUS?"))
        SendSlaveStatusToRCS(reference);
    else if (command == QLatin1String("CONNECT"))
        connectRequested(attribute("host"), attribute("port"), reference);
}

void cMonitorPort::connectRequested(const QString& host, const QString& port,
                                    std::int32_t reference) {
    // A CONNECT without a host or a port is ignored without a log entry.
    if (host.isEmpty() || port.isEmpty())
        return;
    const QString name = host + QLatin1Char(':') + port;
    const QString sender = m_records.value(reference).peer;
    const QString heard =
        QStringLiteral("Monitor CONNECT ") + name + QStringLiteral(" from ") + sender;
    // Only a preset may be selected: a name from the wire never becomes a master by itself.
    switch (m_control->ChooseMasterByName(name)) {
    case cNetworkControl::PresetChoice::InEffect:
        // A peer repeating the selection in effect is answered, but nothing changes.
        bwGeneral::WriteDebugLog(heard + QStringLiteral(" is the master already"));
        SendSlaveStatusToRCS(reference);
        return;
    case cNetworkControl::PresetChoice::Applied:
    case cNetworkControl::PresetChoice::AppliedNotSaved:
        bwGeneral::WriteDebugLog(heard + QStringLiteral(" selected"));
        emit MasterChanged();
        return;
    case cNetworkControl::PresetChoice::NoPreset:
        break;
    }
    // When no preset matches, the request is only logged: it is "the master already" when the mode
    // is serial and the remote address equals host:port, ignoring case. Nothing changes and no
    // reply is sent.
    const bool current = m_control->MasterMode() == nmSerial &&
                         m_control->SerialRemoteAddress().compare(name, Qt::CaseInsensitive) == 0;
    bwGeneral::WriteDebugLog(heard + (current ? QStringLiteral(" is the master already")
                                              : QStringLiteral(" refused: no preset has that "
                                                               "address")));
}

} // namespace controller
