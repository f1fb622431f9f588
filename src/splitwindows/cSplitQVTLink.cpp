/*
 * Keeps one split connected as a client to its QVT server, on kBasePort plus the split's QVT
 * control port, and retries through m_reconnect when the link is lost. Each incoming line is
 * written to the log file. GET_INFORMATION is answered with the split's current QVT items, SYSTEM
 * or SYS lines go up to the network master, and all other lines are dropped. When the link's
 * settings ask for it, being granted or losing control turns log-file generation on or off. The "
 * QVT: " caption and its colour are recomputed on each state change, and StatusChanged is emitted
 * only when either differs.
 */
#include "cSplitQVTLink.h"

#include "ClientLinkCaption.h"
#include "ColourValue.h"
#include "INetworkMaster.h"
#include "ISplitWindowHost.h"
#include "ISystemInfo.h"
#include "LineFramer.h"
#include "LinkChannel.h"
#include "bwGeneral.h"
#include "cSettings.h"
#include "cSplit.h"
#include "cSplits.h"
#include "uNetControlClient.h"

namespace {

const QString kGetInformation = QStringLiteral("GET_INFORMATION");

// A QVT server only informs: of its lines, only those the protocol addresses to the QVT
// servers of the tree (SYSTEM, SYS) go up. Anything else might make a computer act.
bool isPassedUp(const QString& firstWord) {
    return firstWord == QLatin1String("SYSTEM") || firstWord == QLatin1String("SYS");
}

} // namespace

cSplitQVTLink::cSplitQVTLink(cSplits& splits, ISplitWindowHost& host, QObject* parent)
    : QObject(parent), m_splits(splits), m_host(host),
      m_client(std::make_unique<uNetControlClient>()) {
    // A due retry calls open() rather than ConnectToQVT(), so the retry state that ConnectToQVT
    // resets carries over between attempts.
    connect(&m_reconnect, &LinkReconnect::Due, this, &cSplitQVTLink::open);
    connect(m_client.get(), &uNetControlClient::StateChanged, this, [this] {
        // Only the connected state is reported to m_reconnect; every state change refreshes the
        // caption.
        if (m_client->State() == uNetControlClient::stConnected)
            m_reconnect.Up();
        UpdateQVTStatus();
    });
    connect(m_client.get(), &uNetControlClient::Disconnected, this, &cSplitQVTLink::lost);
    // The log entry names the server and the unsent count that the client reports with the drop.
    connect(m_client.get(), &uNetControlClient::Dropped, this,
            [this](const QString& server, qint64 unsent) {
                m_reconnect.Dropped();
                m_splits.WriteToLogFile(LinkChannel::DroppedEntry(linkName(), server, unsent));
            });
    connect(m_client.get(), &uNetControlClient::LineDiscarded, this,
            [this](const QString& server, const QString& head, qsizetype length) {
                m_splits.WriteToLogFile(LineFramer::DiscardEntry(
                    linkName(), server, LineFramer::Piece{head, true, length}));
            });
    connect(m_client.get(), &uNetControlClient::MessageReceived, this,
            &cSplitQVTLink::messageReceived);
    connect(m_client.get(), &uNetControlClient::ControlLost, this, [this] {
        // Control changes touch log generation only when LogWhenController is set; the caption is
        // refreshed either way.
        if (m_splits.Settings().LogWhenController()) {
            m_splits.Settings().SetGenerateLogFiles(false);
            m_host.UpdateLoggingCaption();
        }
        UpdateQVTStatus();
    });
    // On a grant the caption is refreshed before logging is switched on, the reverse of the order
    // used on a loss.
    connect(m_client.get(), &uNetControlClient::ControlGranted, this, [this] {
        UpdateQVTStatus();
        if (m_splits.Settings().LogWhenController()) {
            m_splits.Settings().SetGenerateLogFiles(true);
            m_host.UpdateLoggingCaption();
        }
    });
}

cSplitQVTLink::~cSplitQVTLink() {
    m_reconnect.Stop();
    // The client's signals are cut before it disconnects, so the Disconnected handler cannot call
    // lost() and schedule a retry while this object is being destroyed.
    m_client->disconnect(this);
    m_client->Disconnect();
}

// Any current link is dropped first. Without a split nothing else happens, and without a server
// name only the caption changes, to "Not configured".
void cSplitQVTLink::ConnectToQVT() {
    m_reconnect.Reset();
    m_client->Disconnect();
    if (!m_split)
        return;
    if (m_split->QVTServerName().isEmpty()) {
        UpdateQVTStatus();
        return;
    }
    open();
}

void cSplitQVTLink::open() {
    // The check is repeated here because open() is also reached from the reconnect timer, when the
    // split or its server name may have changed.
    if (!m_split || m_split->QVTServerName().isEmpty())
        return;
    // m_connects counts every attempt, including each retry.
    ++m_connects;
    m_client->Connect(m_split->QVTServerName(), kBasePort + m_split->QVTControlPort(), 1, 1,
                      QStringLiteral("TavNet.") + ISystemInfo::ComputerName());
}

void cSplitQVTLink::lost() {
    // The caption is updated before m_reconnect is told of the loss.
    UpdateQVTStatus();
    m_reconnect.Lost();
}

QString cSplitQVTLink::linkName() const {
    return QStringLiteral("Split %1 QVT").arg(splitNumber());
}

QString cSplitQVTLink::logTag() const {
    // The split number is padded to three digits, so split 7 gives "[QVT007]".
    return QStringLiteral("[QVT%1]").arg(splitNumber(), 3, 10, QLatin1Char('0'));
}

int cSplitQVTLink::splitNumber() const {
    // Without a split, 0 is used in the link name and the log tag.
    return m_split ? m_split->SplitNumber() : 0;
}

// Unlike ConnectToQVT, this also stops further retries.
void cSplitQVTLink::Disconnect() {
    m_reconnect.Stop();
    m_client->Disconnect();
}

int cSplitQVTLink::State() const {
    return m_client->State();
}

bool cSplitQVTLink::SendMessage(const QString& message) {
    return m_client->SendMessage(message);
}

// Items are numbered from 1. A missing item still gets its comma, so the positions of later items
// are kept. True means the line was built, even if SendMessage fails.
bool cSplitQVTLink::SendCurrentInfoToQVT() {
    if (!m_split)
        return false;
    const LogItemsPtr items = m_split->GetCurrentQVTItems();
    if (!items)
        return false;
    QString text;
    for (int i = 1; i <= items->Count(); ++i) {
        if (i > 1)
            text += QLatin1Char(',');
        if (const LogItemPtr item = items->Item(i))
            text += cSplits::QVTItemText(*item);
    }
    m_client->SendMessage(QStringLiteral("SET LOG CURRENTITEMS,") + text);
    return true;
}

void cSplitQVTLink::messageReceived(const QString& text) {
    m_splits.WriteToLogFile(QStringLiteral("MsgIN:") + logTag() + QLatin1Char(':') + text);
    bwGeneral::WriteDebugLog(QStringLiteral("QVTMSG:") + text);
    if (text.isEmpty())
        return;
    // The first word is upper-cased, so the comparisons below ignore case.
    const QString first = text.section(QLatin1Char(' '), 0, 0).toUpper();
    if (first == kGetInformation) {
        SendCurrentInfoToQVT();
        return;
    }
    if (!isPassedUp(first)) {
        bwGeneral::WriteDebugLog(QStringLiteral("QVTMSG not passed on: ") + text);
        return;
    }
    // With no network master, a SYSTEM or SYS line is dropped without any log entry.
    if (INetworkMaster* master = m_splits.GetLinks().NetworkMaster)
        master->SendMessageToMaster(text);
}

void cSplitQVTLink::UpdateQVTStatus() {
    if (!m_split)
        return;
    const QString server = m_split->QVTServerName();
    QString text;
    quint32 colour = 0;
    if (server.isEmpty()) {
        text = QStringLiteral("Not configured");
        colour = ColourValue::kButtonFace;
    } else {
        const ClientLinkCaption::Caption link = ClientLinkCaption::Of(m_client->State(), server);
        text = link.text;
        colour = link.colour;
    }
    const QString caption = QStringLiteral(" QVT: ") + text;
    // Equal text and colour emit nothing, so listeners see only real changes.
    if (caption == m_statusText && colour == m_statusColour)
        return;
    m_statusText = caption;
    m_statusColour = colour;
    emit StatusChanged();
}
