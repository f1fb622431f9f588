/*
 * Connects the controller to its QVT server through a uNetControlClient, sends the current log
 * items while it holds control, and notices information requests. The constructor relays the
 * client's signals: state changes and control grant or loss become StateChanged, a failed connect
 * is reported once as Unreachable, and a disconnect starts a LinkReconnect wait whose Due signal
 * tells the owner to call Connect again. Connect and Disconnect both stop any pending wait before
 * they touch the client. Items go out only through SendItems, which checks the controlling state
 * first.
 */
#include "cControllerQVTLink.h"

#include "ISystemInfo.h"
#include "LineFramer.h"
#include "LinkChannel.h"
#include "bwGeneral.h"
#include "cSplits.h"
#include "uNetControlClient.h"

namespace controller {

cControllerQVTLink::cControllerQVTLink(QObject* parent)
    : QObject(parent), m_client(std::make_unique<uNetControlClient>()) {
    connect(&m_reconnect, &LinkReconnect::Due, this, &cControllerQVTLink::ReconnectDue);
    connect(m_client.get(), &uNetControlClient::StateChanged, this, [this] {
        // Reaching the connected state re-arms the unreachable report and tells LinkReconnect the
        // link is up, so a later failure is reported again.
        if (m_client->State() == uNetControlClient::stConnected) {
            m_unreachableSaid = false;
            m_reconnect.Up();
        }
        emit StateChanged();
    });
    connect(m_client.get(), &uNetControlClient::ConnectFailed, this, [this](const QString& reason) {
        // Repeated failures during the reconnect attempts give only the first Unreachable, until a
        // connection succeeds or ResetBackoff runs.
        if (m_unreachableSaid)
            return;
        m_unreachableSaid = true;
        emit Unreachable(reason);
    });
    connect(m_client.get(), &uNetControlClient::ControlGranted, this,
            &cControllerQVTLink::StateChanged);
    connect(m_client.get(), &uNetControlClient::ControlLost, this,
            &cControllerQVTLink::StateChanged);
    connect(m_client.get(), &uNetControlClient::Disconnected, this, &cControllerQVTLink::lost);
    connect(m_client.get(), &uNetControlClient::Dropped, this,
            [this](const QString& server, qint64 unsent) {
                // A stalled drop is reported to the reconnect logic as well as to the owner, as an
                // entry tagged "QVT".
                m_reconnect.Dropped();
                emit Dropped(LinkChannel::DroppedEntry(QStringLiteral("QVT"), server, unsent));
            });
    connect(m_client.get(), &uNetControlClient::LineDiscarded, this,
            [this](const QString& server, const QString& head, qsizetype length) {
                emit Discarded(LineFramer::DiscardEntry(QStringLiteral("QVT"), server,
                                                        LineFramer::Piece{head, true, length}));
            });
    connect(m_client.get(), &uNetControlClient::MessageReceived, this,
            &cControllerQVTLink::messageReceived);
}

cControllerQVTLink::~cControllerQVTLink() {
    // The wait is stopped and every connection from the client to this object is cut first, so the
    // closing Disconnect cannot call back into an object being destroyed or start a new wait.
    m_reconnect.Stop();
    m_client->disconnect(this);
    m_client->Disconnect();
}

// For example, offset 3 gives port 6903; the offset is not range-checked here.
int cControllerQVTLink::Port(std::int16_t portOffset) {
    return kBasePort + portOffset;
}

void cControllerQVTLink::Connect(const QString& serverName, std::int16_t portOffset) {
    m_reconnect.Stop();
    m_client->Disconnect();
    // An empty server name leaves the link closed with no reconnect pending.
    if (serverName.isEmpty())
        return;
    m_client->Connect(serverName, Port(portOffset), 1, 1,
                      QStringLiteral("NetControl.") + ISystemInfo::ComputerName());
}

void cControllerQVTLink::Disconnect() {
    m_reconnect.Stop();
    m_client->Disconnect();
}

void cControllerQVTLink::ResetBackoff() {
    m_reconnect.Reset();
    m_unreachableSaid = false;
}

std::int32_t cControllerQVTLink::State() const {
    return m_client->State();
}

void cControllerQVTLink::lost() {
    // Listeners hear about the lost link before the reconnect wait is started.
    emit StateChanged();
    m_reconnect.Lost();
}

bool cControllerQVTLink::IsInformationRequest(const QString& message) {
    // The first word is the text before the first space: "get_information now" matches, while a
    // message that begins with a space has an empty first word and does not.
    return message.section(QLatin1Char(' '), 0, 0).toUpper() == QLatin1String("GET_INFORMATION");
}

void cControllerQVTLink::messageReceived(const QString& message) {
    bwGeneral::WriteDebugLog(QStringLiteral("QVTMSG:") + message);
    if (message.isEmpty())
        return;
    if (IsInformationRequest(message))
        emit InformationRequested();
}

QString cControllerQVTLink::ItemText(const ILogItem& item) {
    // The same text form as the split windows send to their QVT servers.
    return cSplits::QVTItemText(item);
}

// Items are numbered from 1. For example, three items with a null second one give "SET LOG
// CURRENTITEMS,a,,c".
QString cControllerQVTLink::ItemsMessage(const ILogItems& items) {
    QString text = QStringLiteral("SET LOG CURRENTITEMS,");
    for (int i = 1; i <= items.Count(); ++i) {
        // Every item after the first takes its comma, also behind one that is skipped.
        if (i > 1)
            text += QLatin1Char(',');
        if (const LogItemPtr item = items.Item(i))
            text += ItemText(*item);
    }
    return text;
}

bool cControllerQVTLink::SendItems(const LogItemsPtr& items) {
    // Null items, or any state other than 4, send nothing.
    if (State() != kStateControlling || !items)
        return false;
    return m_client->SendMessage(ItemsMessage(*items));
}

} // namespace controller
