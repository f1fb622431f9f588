/*
 * Serves the remote TCP clients of one split. Setup makes the owned link listen on kBasePort plus
 * the split number when a split is set and the settings allow TCP control. Link connection n has
 * record n + 2, holding its serial, line framer, held lines and subscriptions. Incoming text is
 * framed into lines, and each line goes either to ProcessRemoteMessage for the built-in commands
 * or to the remote macro runner. Each connection has one line under way at a time; later lines
 * wait in its record while its input is paused. Player events push status and position lines to
 * the connections that asked for them.
 */
#include "cSplitCommandServer.h"

#include "AdvertLog_FN.h"
#include "Clock.h"
#include "IDateTimeUtility.h"
#include "IGeneralUtility.h"
#include "IGraphicsRenderer.h"
#include "IPlayers.h"
#include "ISplitWindowHost.h"
#include "LineFramer.h"
#include "LinkChannel.h"
#include "PlayerCodes.h"
#include "ProgramVersion.h"
#include "bwGeneral.h"
#include "cNetworkControl.h"
#include "cSettings.h"
#include "cSplit.h"
#include "cSplits.h"
#include "uComm3.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace {

const QString kLineEnd = QStringLiteral("\r\n");
const QString kRemoteSource = QStringLiteral("[Remote]");
// Pushes to every connection visit only records from this one up.
constexpr int kFirstConnection = 3;

// The statuses for which a player's item is reported.
bool isStatusShown(int status) {
    return status == PlayerCodes::kStatusPlaying || status == PlayerCodes::kStatusPaused ||
           status == PlayerCodes::kStatusCued || status == PlayerCodes::kStatusLoaded;
}

QString greeting() {
    return QStringLiteral("+Connected AppName=\"%1\" Version=\"%2\"")
        .arg(ProgramVersion::PeerProgramName(), ProgramVersion::PeerVersionText());
}

} // namespace

cSplitCommandServer::cSplitCommandServer(cSplits& splits, ISplitWindowHost& host, QObject* parent)
    : QObject(parent), m_splits(splits), m_host(host), m_link(std::make_unique<uComm3>()) {
    // Record 0 is never a connection, so destination 0 can mean every connection.
    m_connections.append(RemoteConnection{});
    connect(m_link.get(), &uComm3::ConnectionAccepted, this, &cSplitCommandServer::accepted);
    connect(m_link.get(), &uComm3::ConnectionClosed, this, &cSplitCommandServer::closed);
    connect(m_link.get(), &uComm3::DataArrival, this, &cSplitCommandServer::received);
    connect(m_link.get(), &uComm3::ConnectionRefused, this, [this](const QString& peer) {
        m_splits.WriteToLogFile(QStringLiteral("Refused:[I:") + peer +
                                QStringLiteral("]: not in the allowed peers"));
    });
    connect(m_link.get(), &uComm3::ConnectionGone, this, [this] {
        m_splits.WriteToLogFile(
            QStringLiteral("Gone: a peer was gone before its connection was taken"));
    });
    connect(m_link.get(), &uComm3::QueueFull, this,
            [this](std::int32_t, const QString& peer, qint64 unsent) {
                m_splits.WriteToLogFile(LinkChannel::DroppedEntry(linkName(), peer, unsent));
            });
    connect(m_link.get(), &uComm3::CommError, this,
            [this](std::int32_t, const QString& description) { commError(description); });
}

// The player-event connection is cut first, as its handler calls into this server.
cSplitCommandServer::~cSplitCommandServer() {
    disconnect(m_playerEvents);
    m_link->Shutdown();
}

void cSplitCommandServer::SetListenAddress(const QHostAddress& address) {
    m_link->SetListenAddress(address);
}

void cSplitCommandServer::Setup() {
    m_link->SetDebugLevel(IGeneralUtility::DebugLevel());
    m_link->SetAllowedPeers(m_splits.Settings().NetworkControl().AllowedPeerList());
    m_remoteErrorText.clear();
    // A split that does not allow TCP control has no listener at all.
    const bool listen = m_split && m_splits.Settings().NetworkControl().AllowTCPControl();
    // Split 2 listens on kBasePort + 2; without a split the port is 0.
    const int port = m_split ? kBasePort + m_split->SplitNumber() : 0;
    // Set up again on the same port (as when the profile loads), the listener stays: closing it
    // would drop the clients that have connected but are not taken yet.
    if (m_link->Listening() && (!listen || m_link->ListeningPort() != port))
        m_link->StopListening();
    if (!m_split)
        return;
    if (listen && !m_link->Listening()) {
        m_link->SetLocalPort(port);
        // A failed listen leaves its error in m_remoteErrorText, which each Setup clears at its
        // start.
        if (!m_link->Listen())
            m_remoteErrorText = m_link->LastError();
    }
    // Player events are connected once, and only if the engine has players by then.
    if (!m_playerEvents && m_splits.Engine().Players)
        m_playerEvents = connect(m_splits.Engine().Players, &IPlayers::PlayerEvent, this,
                                 [this](int player, int event, const QString&, float value1) {
                                     playerEvent(player, event, value1);
                                 });
}

void cSplitCommandServer::StopListening() {
    if (m_link->Listening())
        m_link->StopListening();
}

bool cSplitCommandServer::Listening() const {
    return m_link->Listening();
}

int cSplitCommandServer::ListeningPort() const {
    return m_link->ListeningPort();
}

// Connections -------------------------------------------------------------------------------

void cSplitCommandServer::grow(int reference) {
    // Adds records up to reference, each with one position per player, so a line or close for a
    // reference never seen as accepted still finds a record.
    const IPlayers* players = m_splits.Engine().Players;
    const int count = players ? players->Count() : 0;
    while (m_connections.size() <= reference) {
        RemoteConnection record;
        record.LastPositions = QList<float>(count, 0.0f);
        m_connections.append(record);
    }
}

void cSplitCommandServer::accepted(std::int16_t n, const QString& remoteAddress) {
    const int reference = n + 2;
    grow(reference);
    RemoteConnection& record = m_connections[reference];
    // The record is reset whole, so nothing of an earlier connection on the same reference carries
    // over. The fresh serial, never 0, tells this connection apart from that one.
    record = RemoteConnection{};
    record.RemoteName = remoteAddress;
    record.Serial = ++m_lastSerial;
    // The push tables are sized as the connection arrives, so no push reads past them.
    const IPlayers* players = m_splits.Engine().Players;
    record.LastPositions = QList<float>(players ? players->Count() : 0, 0.0f);
    SendMessageToRemote(greeting(), reference);
    updateRemoteStatus();
}

void cSplitCommandServer::closed(std::int16_t n) {
    const int reference = n + 2;
    grow(reference);
    RemoteConnection& record = m_connections[reference];
    // A serial of 0 makes stillHeldBy false, so macros and cart waits still pending for this
    // connection drop their answers. The position table is kept until the next accept resets it.
    record.RemoteName.clear();
    record.Serial = 0;
    record.LineUnderWay = false;
    record.InputHeld = false;
    record.HeldLines.clear();
    record.Framer.clear();
    record.PlayerEvents = false;
    record.PositionInterval = 0;
    record.PlayerVolumes = false;
    record.MaxLogItems = 0;
    record.Display = false;
    updateRemoteStatus();
}

void cSplitCommandServer::received(const QString& data, std::int32_t reference) {
    if (reference < 0)
        return;
    grow(reference);
    // The serial is taken before routing so that a close or a new accept during a nested event
    // loop can be noticed. The record is indexed afresh each time because grow can reallocate the
    // list.
    const quint64 serial = m_connections[reference].Serial;
    const QList<LineFramer::Piece> lines = m_connections[reference].Framer.append(data);
    for (const LineFramer::Piece& line : lines) {
        // Discarded pieces are only logged. While a line is under way, later lines wait in arrival
        // order.
        if (line.discarded)
            m_splits.WriteToLogFile(LineFramer::DiscardEntry(linkName(), peerOf(reference), line));
        else if (m_connections[reference].LineUnderWay)
            m_connections[reference].HeldLines.append(line.text);
        else
            route(line.text, reference);
        // A box that a command showed let events run: its connection may have gone.
        if (m_connections[reference].Serial != serial)
            return;
    }
}

QString cSplitCommandServer::linkName() const {
    return QStringLiteral("Split %1 Remote").arg(m_split ? m_split->SplitNumber() : 0);
}

QString cSplitCommandServer::peerOf(int reference) const {
    const LinkChannel* channel = m_link->Channel(reference);
    return channel ? channel->Peer() : m_connections[reference].RemoteName;
}

void cSplitCommandServer::route(const QString& line, int reference) {
    // Only the first word, in any case, picks the route, so "get x" is handled as GET.
    const QString first = line.section(QLatin1Char(' '), 0, 0).toUpper();
    static const QStringList kCommands{QStringLiteral("GET"), QStringLiteral("REQUEST"),
                                       QStringLiteral("DIS"), QStringLiteral("DISPLAY"),
                                       QStringLiteral("CG"),  QStringLiteral("LOG")};
    if (kCommands.contains(first)) {
        // Built-in commands answer "+FAIL" plus the shown line when they fail, while macros answer
        // "+Failed".
        if (!ProcessRemoteMessage(kRemoteSource, line, true, reference))
            SendMessageToRemote(QStringLiteral("+FAIL ") + LineFramer::Shown(line), reference);
        return;
    }
    if (first == QLatin1String("+CONNECTED"))
        return; // the client's own greeting
    if (!m_macros) {
        SendMessageToRemote(QStringLiteral("+Failed ") + LineFramer::Shown(line), reference);
        return;
    }
    runMacro(line, reference);
}

void cSplitCommandServer::runMacro(const QString& line, int reference) {
    const quint64 serial = m_connections[reference].Serial;
    // The line is marked under way before running because done may come at once. In that case
    // macroEnded has already cleared the flag and input is not held. Only a macro still waiting
    // holds the connection's input.
    m_connections[reference].LineUnderWay = true;
    // The macro ends with this server: its answer never reaches a server that has gone.
    m_macros->RunRemoteMacro(kRemoteSource, line, this, serial,
                             [this, reference, serial, line](bool succeeded) {
                                 macroEnded(reference, serial, line, succeeded);
                             });
    if (stillHeldBy(reference, serial) && m_connections[reference].LineUnderWay)
        holdInput(reference, true);
}

void cSplitCommandServer::macroEnded(int reference, quint64 serial, const QString& line,
                                     bool succeeded) {
    // A connection that went while the macro waited takes its answer with it: the reference
    // may be another's by now.
    if (!stillHeldBy(reference, serial))
        return;
    SendMessageToRemote(succeeded ? QStringLiteral("+Success")
                                  : QStringLiteral("+Failed ") + LineFramer::Shown(line),
                        reference);
    lineAnswered(reference, serial);
}

void cSplitCommandServer::lineAnswered(int reference, quint64 serial) {
    // Lines A, B and C arrive while A's macro waits, so B and C are held. When A ends, B is
    // routed, and C follows at once only if B was answered at once; otherwise C waits for B.
    m_connections[reference].LineUnderWay = false;
    // What came meanwhile, in order, until a line waits in its turn.
    while (stillHeldBy(reference, serial) && !m_connections[reference].LineUnderWay &&
           !m_connections[reference].HeldLines.isEmpty())
        route(m_connections[reference].HeldLines.takeFirst(), reference);
    // Input resumes only once nothing is under way, and never for a connection that has gone.
    if (stillHeldBy(reference, serial) && !m_connections[reference].LineUnderWay)
        holdInput(reference, false);
}

// Returns false when the carts need no waiting or the reference has no record, so the caller
// answers at once. Otherwise the connection is held like a waiting macro until the carts answer.
// The QPointer and the serial drop the answer if the server or the connection has gone meanwhile.
bool cSplitCommandServer::answerWhenCartsAnswer(int reference, std::function<void()> answer) {
    if (!m_splits.CartsWait() || reference >= m_connections.size())
        return false;
    const quint64 serial = m_connections[reference].Serial;
    m_connections[reference].LineUnderWay = true;
    holdInput(reference, true);
    m_splits.WhenCartsAnswer([server = QPointer<cSplitCommandServer>(this), reference, serial,
                              answer = std::move(answer)] {
        if (!server || !server->stillHeldBy(reference, serial))
            return;
        answer();
        server->lineAnswered(reference, serial);
    });
    return true;
}

bool cSplitCommandServer::stillHeldBy(int reference, quint64 serial) const {
    // Serial 0 never matches, so a closed record holds nothing.
    return serial != 0 && reference < m_connections.size() &&
           m_connections[reference].Serial == serial;
}

void cSplitCommandServer::holdInput(int reference, bool hold) {
    // InputHeld records the request even without a channel, and a repeated request does nothing.
    RemoteConnection& record = m_connections[reference];
    if (record.InputHeld == hold)
        return;
    record.InputHeld = hold;
    LinkChannel* channel = m_link->Channel(reference);
    if (!channel)
        return;
    if (hold)
        channel->HoldInput();
    else
        channel->ResumeInput();
}

void cSplitCommandServer::commError(const QString& description) {
    m_remoteErrorText = description;
    // An empty description reports the control as listening.
    m_remoteStatusText = description.isEmpty()
                             ? QStringLiteral(" Winsock Control listening")
                             : QStringLiteral(" Winsock Control Error: ") + description;
    emit RemoteStatusChanged(m_remoteStatusText);
}

void cSplitCommandServer::updateRemoteStatus() {
    // With one connection the text names the first record that has a remote name; with more, it
    // gives only their count.
    const int count = m_link->ConnectionCount();
    if (count == 0) {
        m_remoteStatusText = QStringLiteral("No Remote");
    } else if (count == 1) {
        for (qsizetype i = 1; i < m_connections.size(); ++i) {
            if (!m_connections[i].RemoteName.isEmpty()) {
                m_remoteStatusText =
                    QLatin1Char(' ') + m_connections[i].RemoteName + QStringLiteral(" connected");
                break;
            }
        }
    } else {
        m_remoteStatusText = QStringLiteral("%1 remotes").arg(count);
    }
    emit RemoteStatusChanged(m_remoteStatusText);
}

QString cSplitCommandServer::RemoteListText() const {
    if (m_link->ConnectionCount() == 0)
        return QStringLiteral("There are no Remotes currently connected");
    QString text = QStringLiteral("The following remotes are connected:\n\n");
    for (qsizetype i = 1; i < m_connections.size(); ++i) {
        if (!m_connections[i].RemoteName.isEmpty())
            text += QLatin1Char('\t') + m_connections[i].RemoteName + QLatin1Char('\n');
    }
    return text;
}

// Pushes ------------------------------------------------------------------------------------

template <typename Each> void cSplitCommandServer::forEachRecord(int destination, Each each) {
    // Destination 0 visits every record from kFirstConnection; any other destination visits just
    // that reference, when it is at least kFirstConnection.
    for (int reference = kFirstConnection; reference < m_connections.size(); ++reference) {
        if (destination == 0 || destination == reference)
            each(reference, m_connections[reference]);
    }
}

void cSplitCommandServer::SendMessageToRemote(const QString& message, int destination) {
    // Nothing is sent while the link has no connection, and each message gets CR LF.
    if (m_link->ConnectionCount() > 0)
        m_link->SendData(message + kLineEnd, destination);
}

QString cSplitCommandServer::displayLine() const {
    // A range base of 40 gives "SET DIS CGR,40".
    return QStringLiteral("SET DIS CGR,%1").arg(m_host.DisplayCartGroupRangeBase());
}

bool cSplitCommandServer::SendCurrentDisplayInformation(int destination, bool forceSend) {
    const QString line = displayLine();
    forEachRecord(destination, [&](int reference, const RemoteConnection& record) {
        // Only connections that asked for display updates get it, unless forceSend is set.
        if (record.Display || forceSend)
            SendMessageToRemote(line, reference);
    });
    return true;
}

int cSplitCommandServer::GetMaxRemoteLogItemCount() const {
    int largest = 0;
    // Closed records count 0, as closing resets their count.
    for (const RemoteConnection& record : m_connections)
        largest = std::max(largest, record.MaxLogItems);
    return largest;
}

void cSplitCommandServer::SendCurrentLogItemInformation(int destination) {
    const int wanted = GetMaxRemoteLogItemCount();
    // Nothing is sent unless some connection asked for log items and a split is set.
    if (wanted == 0 || !m_split)
        return;
    LogItemsPtr list = ILogItems::Create();
    if (m_split->HasLogItems()) {
        // Whole breaks, so a list can hold more than asked; every subscriber gets the same.
        for (std::int16_t index = m_split->GetCurrentBreakIndex(); list->Count() < wanted;
             ++index) {
            // With 5 wanted and breaks of 3 and 4 items from the current one, 7 items are sent.
            // The list stops early when a break index returns nothing.
            const LogItemsPtr items = m_split->GetBreak(index, 1, true);
            if (!items)
                break;
            for (int i = 1; i <= items->Count(); ++i)
                list->Add(items->Item(i));
        }
    }
    SendLogItemsToRemotes(list, destination);
}

bool cSplitCommandServer::SendLogItemsToRemotes(const LogItemsPtr& logItems, int destination) {
    // A null list sends nothing and returns false, and null items in it are skipped.
    if (!logItems)
        return false;
    QStringList texts;
    for (int i = 1; i <= logItems->Count(); ++i) {
        const LogItemPtr item = logItems->Item(i);
        if (!item)
            continue;
        QString text = item->Serialise();
        if (item->Title().isEmpty() && item->HDItem()) {
            // A copy carries the cart's title: the loaded break keeps its own.
            LogItemPtr copy = ILogItem::Create();
            copy->Deserialise(text);
            copy->SetTitle(item->HDItem()->Title());
            text = copy->Serialise();
        }
        texts.append(IGeneralUtility::EncodeField(text));
    }
    // Each item's serialisation is field-encoded and joined by commas after "SET LOG
    // CURRENTITEMS,". Only connections with a nonzero item count receive it.
    const QString line = QStringLiteral("SET LOG CURRENTITEMS,") + texts.join(QLatin1Char(','));
    forEachRecord(destination, [&](int reference, const RemoteConnection& record) {
        if (record.MaxLogItems != 0)
            SendMessageToRemote(line, reference);
    });
    return true;
}

int cSplitCommandServer::playerPlace(int playerNumber) const {
    // The player's place in this split: the log player is 1, the cart group's primary 2, and the
    // player after it 3. Any other is 0 and gets no pushes.
    if (!m_split)
        return 0;
    if (playerNumber == m_split->LogPlayer())
        return 1;
    if (playerNumber == m_split->CartGroupPrimaryPlayer())
        return 2;
    if (playerNumber == m_split->CartGroupPrimaryPlayer() + 1)
        return 3;
    return 0;
}

bool cSplitCommandServer::SendPlayerInformation(int playerNumber, int infoMask, int destination) {
    IPlayers* const players = m_splits.Engine().Players;
    // Players count from 1. One outside the engine's range, or one that is not this split's, sends
    // nothing and returns false.
    if (!players || playerNumber < 1 || playerNumber > players->Count())
        return false;
    const int place = playerPlace(playerNumber);
    if (place == 0)
        return false;
    IPlayer* const player = players->Player(playerNumber);
    const int status = player->Status();

    // Bit 1 of infoMask sends the status line; bit 2 sends the position, second time value and
    // volume line.
    if (infoMask & 1) {
        QString attributes;
        QString serialisation;
        const HDItemPtr item = player->CurrentItem();
        if (isStatusShown(status) && item) {
            // The caption joins the title and whichever of the two extra texts are not empty,
            // separated by commas.
            QString caption = item->Title();
            if (!item->ExtraText(1).isEmpty())
                caption += QLatin1Char(',') + item->ExtraText(1);
            if (!item->ExtraText(2).isEmpty())
                caption += QLatin1Char(',') + item->ExtraText(2);
            attributes =
                IGeneralUtility::AddAttribute(QString(), QStringLiteral("Caption"), caption);
            if (player->ListMode() && player->ItemList())
                attributes =
                    IGeneralUtility::AddAttribute(attributes, QStringLiteral("ListIndex"),
                                                  QString::number(player->ItemList()->ListIndex()));
            serialisation = item->Serialisation();
        }
        // With no item shown there are no attributes, yet the line still ends with a comma and an
        // empty serialisation.
        QString line = QStringLiteral("SET PLAYER STATUS,%1,%2").arg(place).arg(status);
        if (!attributes.isEmpty())
            line += QLatin1Char(',') + attributes;
        line += QLatin1Char(',') + serialisation;
        SendMessageToRemote(line, destination);
    }
    if (infoMask & 2) {
        QString values;
        // Values are sent only for a shown or empty player; otherwise the line ends with the comma
        // after the status.
        if (isStatusShown(status) || status == PlayerCodes::kStatusEmpty) {
            values = IDateTimeUtility::SecondsToText(player->Position(), 1) + QLatin1Char(',') +
                     IDateTimeUtility::SecondsToText(player->TimeValue2(), 1) + QLatin1Char(',') +
                     QString::number(player->Volume()) + QLatin1Char('%');
            // The position sent is recorded for each targeted connection as the base for its
            // time-report interval. Players beyond a connection's table, which was sized when it
            // connected, are not recorded.
            for (int reference = 1; reference < m_connections.size(); ++reference) {
                if (destination != 0 && destination != reference)
                    continue;
                QList<float>& positions = m_connections[reference].LastPositions;
                if (playerNumber <= positions.size())
                    positions[playerNumber - 1] = player->Position();
            }
        }
        SendMessageToRemote(
            QStringLiteral("SET PLAYER POSITIONVOLUME,%1,%2,").arg(place).arg(status) + values,
            destination);
    }
    return true;
}

void cSplitCommandServer::playerEvent(int playerReference, int eventReference, float sValue1) {
    // Only this split's players are pushed, and only to connections that asked for player events.
    if (!m_split || playerReference <= 0 || playerPlace(playerReference) == 0)
        return;
    for (int reference = kFirstConnection; reference < m_connections.size(); ++reference) {
        const RemoteConnection& record = m_connections[reference];
        if (!record.PlayerEvents)
            continue;
        switch (eventReference) {
        case 1:
        case 2:
        case PlayerCodes::kEventPlaying:
        case PlayerCodes::kEventPaused:
        case PlayerCodes::kEventCued:
        case PlayerCodes::kEventLoaded:
        case PlayerCodes::kEventEmpty:
        case PlayerCodes::kEventListItemStarted:
            // State changes send both the status and the position lines.
            SendPlayerInformation(playerReference, 3, reference);
            break;
        case PlayerCodes::kEventVolumeChanged:
            // Volume changes go only to connections that asked for volumes.
            if (record.PlayerVolumes)
                SendPlayerInformation(playerReference, 2, reference);
            break;
        case PlayerCodes::kEventTimeReport: {
            if (record.PositionInterval == 0)
                break;
            const float last = playerReference <= record.LastPositions.size()
                                   ? record.LastPositions[playerReference - 1]
                                   : 0.0f;
            // An interval of -1 sends every report. Otherwise a report is sent when the position
            // went back or moved by at least the interval. With interval 5 and 10 last sent, 12 is
            // skipped, 15 is sent and becomes the new base, then 3 is sent.
            if (record.PositionInterval == -1 || sValue1 < last ||
                sValue1 >= last + record.PositionInterval)
                SendPlayerInformation(playerReference, 2, reference);
            break;
        }
        default:
            break;
        }
    }
}
