/*
 * Runs the network master's window and its links: m_remote serves both the port for network slaves
 * and the outgoing link to an upstream master, m_serial is the serial control source, m_monitor
 * the monitor port, and m_playout the play-out control server. The constructor wires each link's
 * signals to handlers that keep a per-connection NetworkConnectionInfo table indexed by reference,
 * write to the communication log, and report upward. InitialiseNetworkSockets closes and reopens
 * links from the cNetworkControl settings according to the master mode. LoadSettings and OpenLinks
 * let that work be held back until the links are released. A periodic timer watches an RCS control
 * source for silence and reopens it.
 */
#include "frmNetworkMaster.h"

#include "IGeneralUtility.h"
#include "ISystemInfo.h"
#include "LineFramer.h"
#include "LinkChannel.h"
#include "LinkScheduler.h"
#include "PeerAllowList.h"
#include "ThreadTimeSlice.h"
#include "bwGeneral.h"
#include "cDebugTrace.h"
#include "cNetworkControl.h"
#include "cSettings.h"
#include "cSplits.h"
#include "frmCommTest.h"
#include "uComm3.h"
#include "uNetControlServer.h"

#include <QCloseEvent>
#include <QFont>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "Clock.h"

#include <limits>
#include <utility>

frmNetworkMaster::frmNetworkMaster(cSplits* splits, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint), m_splits(splits),
      m_remote(new uComm3(this)), m_serial(new uComm3(this)), m_monitor(new uComm3(this)),
      m_playout(new uNetControlServer(this)), m_txtLog(new QPlainTextEdit(this)),
      m_netControlBox(new QLabel(this)),
      m_pnlLoop(new QLabel(QStringLiteral("Network Disabled - Loop Detected!"), this)),
      m_heldSources([this](std::int32_t source, const QString& line) {
          // A held line is routed by its source: lines from nrTavrin go to playoutMessage, all
          // others to handleLine with their source's tag.
          if (source == nrTavrin)
              playoutMessage(line);
          else
              handleLine(line, source, fromTag(source));
      }) {
    setWindowTitle(QStringLiteral("Tavrin Network Master"));
    setMinimumSize(360, 240);
    resize(560, 380);
    auto* layout = new QVBoxLayout(this);
    m_netControlBox->setFrameShape(QFrame::Box);
    layout->addWidget(m_netControlBox);
    m_txtLog->setReadOnly(true);
    m_pnlLoop->setAlignment(Qt::AlignCenter);
    m_pnlLoop->setStyleSheet(QStringLiteral("background: #ff0000; color: white; font-weight: bold;"
                                            "padding: 12px;"));
    m_pnlLoop->hide();
    // The loop panel lies centred over the log, which goes on filling beneath it.
    auto* logArea = new QGridLayout;
    logArea->addWidget(m_txtLog, 0, 0);
    // Both widgets share grid cell (0,0); the centre alignment keeps the panel at its own size
    // instead of covering the whole log.
    logArea->addWidget(m_pnlLoop, 0, 0, Qt::AlignCenter);
    layout->addLayout(logArea, 1);
    // Slot 0 is made here, so GetConnectionSlotCount counts only the slots after it and
    // GetConnectionSlotInfo never hands it out.
    m_slots.push_back(std::make_unique<NetworkConnectionInfo>());

    connect(m_remote, &uComm3::DataArrival, this, &frmNetworkMaster::dataArrival);
    connect(m_remote, &uComm3::DataSent, this, &frmNetworkMaster::dataSent);
    connect(m_remote, &uComm3::ConnectionAccepted, this, &frmNetworkMaster::connectionAccepted);
    connect(m_remote, &uComm3::ConnectionClosed, this, &frmNetworkMaster::connectionClosed);
    connect(m_remote, &uComm3::ConnectionRefused, this, &frmNetworkMaster::connectionRefused);
    // A drop names its link and the peer's address.
    connect(m_remote, &uComm3::QueueFull, this,
            [this](std::int32_t reference, const QString& peer, qint64 unsent) {
                AddToCommLog(LinkChannel::DroppedEntry(remoteLinkName(reference), peer, unsent));
            });
    // Each call gives a QueueFull handler that names one fixed link, whereas the remote handler
    // above names its link from the reference.
    const auto noteDrop = [this](const QString& link) {
        return [this, link](std::int32_t, const QString& peer, qint64 unsent) {
            AddToCommLog(LinkChannel::DroppedEntry(link, peer, unsent));
        };
    };
    connect(m_serial, &uComm3::QueueFull, this, noteDrop(QStringLiteral("Serial")));
    connect(m_monitor, &uComm3::QueueFull, this, noteDrop(QStringLiteral("Monitor")));
    // All three uComm3 links share one handler for a peer that went before its connection was
    // taken.
    for (uComm3* link : {m_remote, m_serial, m_monitor})
        connect(link, &uComm3::ConnectionGone, this, &frmNetworkMaster::connectionGone);
    connect(m_remote, &uComm3::Connected, this, &frmNetworkMaster::masterConnected);
    connect(m_remote, &uComm3::Disconnected, this, &frmNetworkMaster::masterDisconnected);
    connect(m_remote, &uComm3::StateChanged, this, &frmNetworkMaster::captionChanged);
    connect(m_remote, &uComm3::LinkReset, this, &frmNetworkMaster::captionChanged);
    connect(m_serial, &uComm3::DataArrival, this,
            [this](const QString& data, std::int32_t reference) {
                serialDataArrival(data, reference);
            });
    // Any change of the serial link's state clears the time of the last data, so
    // CheckControlSourceSilence waits for fresh data before it can judge a silence.
    connect(m_serial, &uComm3::Connected, this, &frmNetworkMaster::ClearSerialDataTime);
    connect(m_serial, &uComm3::Disconnected, this, &frmNetworkMaster::ClearSerialDataTime);
    connect(m_serial, &uComm3::ConnectionAccepted, this, &frmNetworkMaster::ClearSerialDataTime);
    connect(m_serial, &uComm3::ConnectionClosed, this, &frmNetworkMaster::ClearSerialDataTime);
    connect(m_serial, &uComm3::ConnectionRefused, this, &frmNetworkMaster::connectionRefused);
    connect(m_monitor, &uComm3::ConnectionRefused, this, &frmNetworkMaster::connectionRefused);
    // Only an outgoing connection passes true to serialLinkEvent; a reset or an accepted or closed
    // connection passes false.
    connect(m_serial, &uComm3::Connected, this, [this] { serialLinkEvent(true); });
    connect(m_serial, &uComm3::LinkReset, this, [this] { serialLinkEvent(false); });
    connect(m_serial, &uComm3::ConnectionAccepted, this, [this] { serialLinkEvent(false); });
    connect(m_serial, &uComm3::ConnectionClosed, this, [this] { serialLinkEvent(false); });
    connect(m_monitor, &uComm3::Connected, this, [this] { SendSlaveStatusToRCS(1); });
    connect(m_monitor, &uComm3::ConnectionAccepted, this, &frmNetworkMaster::monitorAccepted);
    connect(m_monitor, &uComm3::ConnectionClosed, this, &frmNetworkMaster::monitorClosed);
    connect(m_monitor, &uComm3::DataArrival, this, &frmNetworkMaster::monitorData);

    connect(m_playout, &uNetControlServer::StatusRequest, this,
            &frmNetworkMaster::playoutStatusRequest);
    connect(m_playout, &uNetControlServer::MessageReceived, this,
            &frmNetworkMaster::playoutMessage);
    connect(m_playout, &uNetControlServer::ControlGranted, this, &frmNetworkMaster::playoutGranted);
    connect(m_playout, &uNetControlServer::ControlDenied, this, &frmNetworkMaster::playoutDenied);
    connect(m_playout, &uNetControlServer::ControlEnded, this, &frmNetworkMaster::playoutEnded);
    connect(m_playout, &uNetControlServer::ConnectionRefused, this,
            &frmNetworkMaster::connectionRefused);
    connect(m_playout, &uNetControlServer::ConnectionGone, this, &frmNetworkMaster::connectionGone);
    connect(m_playout, &uNetControlServer::ClientDropped, this,
            [this](const QString& client, qint64 unsent) {
                AddToCommLog(LinkChannel::DroppedEntry(QStringLiteral("Tavrin"), client, unsent));
            });
    connect(m_playout, &uNetControlServer::LineDiscarded, this,
            [this](const QString& client, const QString& head, qsizetype length) {
                AddToCommLog(LineFramer::DiscardEntry(QStringLiteral("Tavrin"), client,
                                                      LineFramer::Piece{head, true, length}));
            });

    // CheckControlSourceSilence runs every 2 seconds; InitialiseNetworkSockets starts this timer,
    // not the constructor.
    m_tmrPeriodic.setInterval(2000);
    connect(&m_tmrPeriodic, &QTimer::timeout, this, &frmNetworkMaster::CheckControlSourceSilence);
    // Repeated log entries are written when the link scheduler reports that it is idle.
    connect(&LinkScheduler::instance(), &LinkScheduler::Idle, this,
            &frmNetworkMaster::writeRepeatedEntries);
    // A single-shot timer of zero interval fires once on the next pass of the event loop, however
    // often it is started before then; its timeout copies the whole log text into the view and
    // scrolls to the end.
    m_logRefresh.setSingleShot(true);
    m_logRefresh.setInterval(0);
    connect(&m_logRefresh, &QTimer::timeout, this, [this] {
        m_txtLog->setPlainText(m_commLogText);
        m_txtLog->moveCursor(QTextCursor::End);
    });
    // The settings are reached through m_splits, so without it there is nothing to watch.
    if (m_splits) {
        connect(&control(), &cNetworkControl::ConfigurationChanged, this,
                [this] { InitialiseNetworkSockets(); });
    }
    captionChanged();
}

void frmNetworkMaster::showEvent(QShowEvent* event) {
    // The log's font is looked up when the window is first shown: the window starts hidden,
    // and finding a stand-in for a font the system lacks costs the start-up milliseconds.
    if (!m_logFontSet) {
        m_logFontSet = true;
        QFont courier(QStringLiteral("Courier New"));
        courier.setStyleHint(QFont::Monospace);
        m_txtLog->setFont(courier);
    }
    QWidget::showEvent(event);
}

frmNetworkMaster::~frmNetworkMaster() {
    delete m_commTest; // a window of its own, which would outlive the master
    m_tmrPeriodic.stop();
    // Signals are blocked before the links close, so closing them calls no handler of a window
    // being destroyed.
    m_playout->blockSignals(true);
    m_remote->blockSignals(true);
    m_serial->blockSignals(true);
    m_monitor->blockSignals(true);
    // The listening sockets stop first, so no new peer is taken while the open ones close.
    m_playout->StopListening();
    m_remote->CloseLink();
    m_remote->StopListening();
    m_remote->Shutdown();
    m_playout->DisconnectClients();
    m_serial->Shutdown();
    m_monitor->Shutdown();
    // The time slice is restored only if keepRelayOnShortSlice had asked for the short one.
    if (m_relayOnShortSlice)
        ThreadTimeSlice::SetShort(false);
}

cNetworkControl& frmNetworkMaster::control() const {
    return m_splits->Settings().NetworkControl();
}

void frmNetworkMaster::closeEvent(QCloseEvent* event) {
    // The window lives as long as the program; closing only hides it.
    event->ignore();
    hide();
}

// Esc closes it as it closes any status window.
void frmNetworkMaster::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

// The box shows the controlling client's name, else the listening port, else "off"; the signal
// lets others refresh their own caption.
void frmNetworkMaster::captionChanged() {
    QString box = QStringLiteral("NetControl: ");
    if (const INetControlClientInfo* client = m_playout->ControllingClient())
        box += QStringLiteral("Connected to ") + client->ClientName;
    else if (m_playout->State() & uNetControlServer::kListening)
        box += QStringLiteral("waiting on port %1").arg(m_playout->ListeningPort());
    else
        box += QStringLiteral("off");
    m_netControlBox->setText(box);
    emit NetMasterCaptionChanged();
}

// Grows the table with empty entries up to the reference, so any non-negative reference can index
// it. The entries are held through pointers, so a reference returned earlier stays valid as the
// vector grows.
NetworkConnectionInfo& frmNetworkMaster::slot(std::int32_t reference) {
    while (static_cast<std::int32_t>(m_slots.size()) <= reference)
        m_slots.push_back(std::make_unique<NetworkConnectionInfo>());
    return *m_slots[static_cast<std::size_t>(reference)];
}

bool frmNetworkMaster::LoadSettings() {
    // While links are held, the request is only remembered and reported as a success; OpenLinks
    // carries it out later.
    if (m_linksHeld) {
        m_linksAsked = true;
        return true;
    }
    const int level = IGeneralUtility::DebugLevel();
    m_monitor->SetDebugLevel(level);
    m_serial->SetDebugLevel(level);
    const bool opened = InitialiseNetworkSockets();
    // The upstream master hears this computer's summary only after the sockets are set up.
    if (opened)
        SendSlaveSummaryToMaster();
    return opened;
}

void frmNetworkMaster::OpenLinks() {
    m_linksHeld = false;
    // The hold is lifted first, so the replayed LoadSettings is not held again; several held
    // requests lead to one load.
    if (std::exchange(m_linksAsked, false))
        LoadSettings();
}

bool frmNetworkMaster::InitialiseNetworkSockets(bool silentFailures) {
    // The /NONETWORK start-up option leaves every link as it is and reports success.
    if (IGeneralUtility::StartupOptions().contains(QStringLiteral("/NONETWORK"),
                                                   Qt::CaseInsensitive))
        return true;
    if (m_linksHeld) {
        m_linksAsked = true;
        return true;
    }
    cDebugTrace trace(QStringLiteral("frmNetworkMaster.InitialiseNetworkSockets"), QString(), 5);
    cNetworkControl& settings = control();
    m_remote->SetDebugLevel(IGeneralUtility::DebugLevel());
    // Master and loop state start over with each re-open, so a loop has to be detected again.
    m_hasMaster = false;
    m_loopDetected = false;
    m_pnlLoop->hide();
    const PeerAllowList peers = settings.AllowedPeerList();
    m_remote->SetAllowedPeers(peers);
    m_playout->SetAllowedPeers(peers);
    m_serial->SetAllowedPeers(peers);
    m_monitor->SetAllowedPeers(peers);

    // The monitor and serial links are closed before anything reopens, so a changed port or mode
    // starts from a closed link.
    if (m_monitor->IsOpen())
        m_monitor->CloseLink();
    if (m_monitor->Listening())
        m_monitor->StopListening();
    if (m_serial->IsOpen())
        m_serial->CloseLink();
    if (m_serial->Listening())
        m_serial->StopListening();

    // Each listed mode first closes any open master link. nmNone and nmSerial also shut the
    // play-out server, nmTavrin opens it, and nmTavrinNetwork shuts it and connects the master
    // link; any other value changes neither.
    switch (settings.MasterMode()) {
    case nmNone:
        if (m_remote->IsOpen())
            m_remote->CloseLink();
        shutPlayoutServer();
        break;
    case nmTavrin:
        if (m_remote->IsOpen())
            m_remote->CloseLink();
        openPlayoutServer(silentFailures);
        break;
    case nmTavrinNetwork:
        shutPlayoutServer();
        if (m_remote->IsOpen())
            m_remote->CloseLink();
        openMasterLink(silentFailures);
        break;
    case nmSerial:
        if (m_remote->IsOpen())
            m_remote->CloseLink();
        shutPlayoutServer();
        if (settings.SerialEnabled())
            openSerialLink(silentFailures);
        break;
    default:
        break;
    }

    // The monitor port listens in any master mode, as long as serial control is on and a port is
    // set.
    if (settings.SerialEnabled() && settings.SerialMonitorPort() > 0) {
        m_monitor->SetLocalPort(settings.SerialMonitorPort());
        if (!m_monitor->Listen())
            reportOpenFailure(QStringLiteral("opening the Monitor control port"),
                              m_monitor->LastError(), silentFailures);
        else
            SendSlaveStatusToRCS(0);
    }

    // The slave port is set even when slaves are not allowed, and a socket that already listens is
    // left alone.
    m_remote->SetLocalPort(m_networkPort);
    if (settings.AllowSlaveConnections()) {
        if (!m_remote->Listening() && !m_remote->Listen())
            reportOpenFailure(
                QStringLiteral("opening the connection that allows Network Slaves to connect"),
                m_remote->LastError(), silentFailures);
    } else {
        m_remote->StopListening();
    }
    // All peers hear the new configuration and silence checking starts; failures above were
    // reported, but the result is still true.
    SendNetMasterConfig(nrAll);
    captionChanged();
    m_tmrPeriodic.start();
    return true;
}

void frmNetworkMaster::reportOpenFailure(const QString& action, const QString& description,
                                         bool silent) {
    bwGeneral::ShowErrorMessage(action, description, silent);
}

void frmNetworkMaster::openPlayoutServer(bool silent) {
    if (m_playoutServerStarted && (m_playout->State() & uNetControlServer::kListening))
        return; // a client that holds control keeps it over a re-open
    if (m_playout->StartServer(control().MasterTavrinControlPort())) {
        m_playoutServerStarted = true;
    } else {
        reportOpenFailure(QStringLiteral("opening the connection that allows Tavrin to connect"),
                          m_playout->LastError(), silent);
    }
    captionChanged();
}

void frmNetworkMaster::shutPlayoutServer() {
    m_playout->StopListening();
    m_playout->DisconnectClients();
    m_playoutServerStarted = false;
}

void frmNetworkMaster::openMasterLink(bool silent) {
    const QString address = control().MasterAddress().trimmed();
    // No connection is made without an address, or when the address is this computer's own name,
    // compared without regard to case.
    if (address.isEmpty() || address.toUpper() == ISystemInfo::ComputerName().toUpper())
        return;
    m_remote->SetRemoteAddress(address + QLatin1Char(':') + QString::number(m_masterPort));
    if (!m_remote->Connect()) {
        reportOpenFailure(
            QStringLiteral("opening the connection to the Tavrin Network Master on '") +
                control().MasterAddress() + QLatin1Char('\''),
            m_remote->LastError(), silent);
    }
}

void frmNetworkMaster::openSerialLink(bool silent) {
    const cNetworkControl& settings = control();
    // ok stays true when no address or port is set, so that case is not reported as a failure.
    bool ok = true;
    switch (settings.SerialMode()) {
    case smTCPClient:
        if (!settings.SerialRemoteAddress().isEmpty()) {
            m_serial->SetRemoteAddress(settings.SerialRemoteAddress());
            ok = m_serial->Connect();
        }
        break;
    case smTCPListen:
        if (settings.SerialPortNumber() > 0) {
            m_serial->SetLocalPort(settings.SerialPortNumber());
            ok = m_serial->Listen();
        }
        break;
    case smCOMPort:
        if (settings.SerialPortNumber() > 0) {
            // For a COM port, the port number is passed as text where an address would go.
            m_serial->SetRemoteAddress(QString::number(settings.SerialPortNumber()));
            m_serial->SetHandshaking(settings.SerialCommHandshaking());
            m_serial->SetCommSettings(settings.SerialCommSettings());
            ok = m_serial->Connect();
        }
        break;
    default:
        break;
    }
    if (!ok)
        reportOpenFailure(QStringLiteral("opening the Serial control port"), m_serial->LastError(),
                          silent);
}

void frmNetworkMaster::connectionAccepted(std::int16_t n, const QString& remoteAddress) {
    // Accepted connections are numbered from 2 upward (n 0 is reference 2), and slot() grows the
    // table to hold them. When there is no address, the log shows the reference as three digits,
    // such as "002".
    const std::int32_t reference = n + 2;
    NetworkConnectionInfo& info = slot(reference);
    info.ConnectionName = remoteAddress;
    // The new peer is greeted and logged, and then it is sent the current configuration.
    SendMessageToNetwork(GreetingLine(), reference, false);
    AddToCommLog(QStringLiteral("NewCon:[I:") +
                 (remoteAddress.isEmpty()
                      ? QStringLiteral("%1").arg(reference, 3, 10, QLatin1Char('0'))
                      : remoteAddress) +
                 QLatin1Char(']'));
    captionChanged();
    SendNetMasterConfig(reference);
}

void frmNetworkMaster::connectionClosed(std::int16_t n) {
    const std::int32_t reference = n + 2;
    // What the peer sent before it went is handled, as the link hands on all it received.
    m_heldSources.Release(reference);
    NetworkConnectionInfo& info = slot(reference);
    // The values needed after the reset are taken before the entry is cleared.
    const bool wasNetworkComputer = info.IsNetworkComputer;
    const bool hadCounts = info.SlavesCount > 0 || info.SplitsCount > 0;
    const bool hadGUIDs = !info.GUID.isEmpty() || !info.SlaveGUIDs.isEmpty();
    info.AppName.clear();
    info.Version.clear();
    info.ConnectionName.clear();
    info.GUID.clear();
    info.SlaveGUIDs.clear();
    info.ReceiveBuffer.clear();
    info.ConnectionLog.Clear();
    info.IsNetworkComputer = false;
    info.IsCorbelline = false;
    info.SlavesCount = 0;
    info.SplitsCount = 0;
    // The master learns the smaller subtree too, so that a loop that is gone is not found.
    if (hadCounts || hadGUIDs)
        SendSlaveSummaryToMaster();
    // The master hears "CG EDITED" and the splits get NotifyMasterBreaksChanged(0) only when the
    // closed peer was a network computer and none is left below.
    if (wasNetworkComputer && GetNumberSlavesConnected() == 0) {
        SendMessageToMaster(QStringLiteral("CG EDITED"));
        if (m_splits)
            m_splits->NotifyMasterBreaksChanged(0);
    }
    // Recomputes whether any computer remains below, which may give back the normal time slice.
    keepRelayOnShortSlice();
    captionChanged();
}

void frmNetworkMaster::connectionRefused(const QString& remoteAddress) {
    AddToCommLog(QStringLiteral("Refused:[I:") + remoteAddress +
                 QStringLiteral("]: not in the allowed peers"));
}

void frmNetworkMaster::connectionGone() {
    AddToCommLog(QStringLiteral("Gone: a peer was gone before its connection was taken"));
}

void frmNetworkMaster::masterConnected() {
    // The greeting goes out on the new master link before the request for the log's current items.
    SendMessageToNetwork(GreetingLine(), nrMasterLink, false);
    m_hasMaster = true;
    SendMessageToNetwork(QStringLiteral("GET LOG CURRENTITEMS"), nrMasterLink, false);
    captionChanged();
    SendSlaveStatusToRCS(0);
    SendNetMasterConfig(nrAll);
}

void frmNetworkMaster::masterDisconnected() {
    // Lines held from the master link are handled before its buffer is cleared.
    m_heldSources.Release(nrMasterLink);
    m_hasMaster = false;
    NetworkConnectionInfo& info = slot(nrMasterLink);
    info.ReceiveBuffer.clear();
    captionChanged();
}

std::int16_t frmNetworkMaster::GetNumberSplitsConnected(bool includeOwn) const {
    std::int64_t total = (includeOwn && m_splits) ? m_splits->NumberSplits() : 0;
    // Only slots with a non-empty AppName count: with 2 splits of its own and a peer that reports
    // 3, the total is 5.
    for (std::size_t r = nrFirstSlave; r < m_slots.size(); ++r) {
        if (!m_slots[r]->AppName.isEmpty())
            total += m_slots[r]->SplitsCount;
    }
    // A total beyond the int16 range is reported as 0 rather than wrapped.
    return total > std::numeric_limits<std::int16_t>::max() ? 0 : static_cast<std::int16_t>(total);
}

std::int16_t frmNetworkMaster::GetNumberSlavesConnected() const {
    std::int64_t total = 0;
    for (std::size_t r = nrFirstSlave; r < m_slots.size(); ++r) {
        const NetworkConnectionInfo& info = *m_slots[r];
        // Each network computer counts itself plus the computers it reports below it: peers
        // reporting 0 and 3 give 1 + 4 = 5.
        if (!info.AppName.isEmpty() && info.IsNetworkComputer)
            total += 1 + info.SlavesCount;
    }
    return total > std::numeric_limits<std::int16_t>::max() ? 0 : static_cast<std::int16_t>(total);
}

void frmNetworkMaster::keepRelayOnShortSlice() {
    const bool computersBelow = GetNumberSlavesConnected() > 0;
    // The time slice is changed only when the state changes. A refusal is only logged, and
    // m_relayOnShortSlice keeps the wished state even then.
    if (computersBelow == m_relayOnShortSlice)
        return;
    m_relayOnShortSlice = computersBelow;
    if (const std::optional<QString> refused = ThreadTimeSlice::SetShort(computersBelow))
        bwGeneral::WriteDebugLog(QStringLiteral("The main thread's time slice stays as it was: ") +
                                 *refused);
}

std::int16_t frmNetworkMaster::GetConnectionSlotCount() const {
    // Slot 0 is not counted.
    return static_cast<std::int16_t>(m_slots.size() - 1);
}

NetworkConnectionInfo frmNetworkMaster::GetConnectionSlotInfo(int index) const {
    // Index 0 and indexes out of range give an empty entry.
    if (index < 1 || index >= static_cast<int>(m_slots.size()))
        return {};
    const NetworkConnectionInfo& info = *m_slots[static_cast<std::size_t>(index)];
    // ReceiveBuffer is not copied, so callers never get the pending input.
    NetworkConnectionInfo copy;
    copy.AppName = info.AppName;
    copy.Version = info.Version;
    copy.ConnectionName = info.ConnectionName;
    copy.GUID = info.GUID;
    copy.IsNetworkComputer = info.IsNetworkComputer;
    copy.SlavesCount = info.SlavesCount;
    copy.SplitsCount = info.SplitsCount;
    copy.SlaveGUIDs = info.SlaveGUIDs;
    copy.IsCorbelline = info.IsCorbelline;
    copy.ConnectionLog = info.ConnectionLog;
    return copy;
}

void frmNetworkMaster::NoteSerialData() {
    // The monotonic clock is used, so a change of the wall clock can neither fake nor hide a
    // silence.
    m_lastSerialDataMs = Clock::monotonicMs();
    m_hasSerialData = true;
    // New data re-arms the check, so each later silence is handled again.
    m_silenceHandled = false;
}

void frmNetworkMaster::ClearSerialDataTime() {
    m_hasSerialData = false;
}

void frmNetworkMaster::CheckControlSourceSilence() {
    // Only an RCS-profile control source is watched, and only after data has come since the last
    // change of the link.
    if (!m_splits || control().SerialProfileMode() != spmRCS || !m_hasSerialData ||
        m_silenceHandled)
        return;
    // The timer runs every 2 seconds, so a silence is noticed up to 2 seconds after
    // kSerialSilenceMs has passed since the last data.
    if (Clock::monotonicMs() - m_lastSerialDataMs <= kSerialSilenceMs)
        return;
    // Only the link that fell silent is opened again, once for each silence.
    m_silenceHandled = true;
    AddToCommLog(QStringLiteral("Control source silent for 40 seconds: re-opening it"));
    if (m_serial->IsOpen())
        m_serial->CloseLink();
    if (m_serial->Listening())
        m_serial->StopListening();
    // The link is opened again only when the mode still uses it, and failures are not shown.
    if (control().MasterMode() == nmSerial && control().SerialEnabled())
        openSerialLink(true);
}
