#pragma once

#include "HeldSources.h"
#include "INetworkMaster.h"
#include "MonitorElementReader.h"
#include "NetworkConnectionInfo.h"
#include "NetworkLine.h"
#include "SDDateTime.h"

#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>

class BreakLengthsRange;
class LinkChannel;
class QLabel;
class QMessageBox;
class QPlainTextEdit;
class cNetworkControl;
class frmCommTest;
class cSplits;
class uComm3;
class uNetControlServer;
struct INetControlClientInfo;

// The window that owns every network link: the slave listener and the link to this computer's
// master on TCP 6931, the play-out system's control link, the control-source link and the
// monitor port. It frames, logs, greets, relays and interprets the protocol lines, detects loops
// in the tree and reports its summary up. Loaded hidden; shown on demand and on a loop.
class frmNetworkMaster : public QWidget, public INetworkMaster {
    Q_OBJECT
public:
    static constexpr std::int32_t nrFirstSlave = 3;
    static constexpr int kNetworkPort = 6931;
    static constexpr int kCommLogBoxLimit = 20000;
    // A silent control source (RCS) is re-opened after this long.
    static constexpr qint64 kSerialSilenceMs = 40000;

    explicit frmNetworkMaster(cSplits* splits, QWidget* parent = nullptr);
    ~frmNetworkMaster() override;

    bool LoadSettings();
    // While the program starts, its links stay shut: a peer that found one open would wait
    // behind the start-up's work for its answers. OpenLinks opens them if they were asked for.
    void HoldLinks() { m_linksHeld = true; }
    void OpenLinks();
    // Re-opens every link from the link settings. Failures are reported in a box, except with
    // silentFailures (a re-open caused by network input never opens a modal box).
    bool InitialiseNetworkSockets(bool silentFailures = false);
    // Interprets one received line; false when it was refused or could not be carried out.
    bool ProcessMessage(const QString& messageReference, const QString& strMessage, bool silentMode,
                        std::int32_t sourceReference, bool failNotification);
    void AddToCommLog(const QString& rawMessage);
    bool SendMessageToNetwork(const QString& strMessage, std::int32_t destination,
                              bool addToLog) override;
    bool SendMessageToMaster(const QString& strMessage) override;
    std::int16_t GetNumberSplitsConnected(bool includeOwn) const;
    std::int16_t GetNumberSlavesConnected() const;
    std::int16_t GetConnectionSlotCount() const;
    // A copy of slot index, or an empty record outside 1 to the slot count.
    NetworkConnectionInfo GetConnectionSlotInfo(int index) const;

    // Status reports.
    bool SendNetMasterConfig(std::int32_t destReference);
    bool SendLogStatus(std::int32_t destReference);
    bool SendCartGroupStatus(std::int32_t destReference);

    // Control source (data handling lives with its reader, frmNetworkMaster_ControlSource.cpp).
    // What its codes reach outside the split model; each may be absent.
    struct ControlSourceHost {
        std::function<bool(int group, bool notifyNetwork)> CartGroupPlay;
        std::function<void()> ToggleCartGroupRangeDisplay;
        std::function<bool()> CartGroupRangesVisible;
        std::function<void(int base, bool notifyNetwork)> SetDisplayCartGroupRangeBase;
        std::function<void()> HideCartGroupRangeDisplay;
        std::function<int()> DisplayCartGroupRangeBase;
    };
    void SetControlSourceHost(const ControlSourceHost& host) { m_sourceHost = host; }
    void ProcessSerialBuffer();
    // Carries out an internal action code of the code table (GR<n>, BR, KI, TE).
    void PerformSerialCommand(const QString& strCommand);
    // The slave status element to one monitor connection (0: all); false when not sent.
    bool SendSlaveStatusToRCS(std::int32_t destReference);
    // The UID of the last RCS announcing element.
    QString SerialRemoteUID;
    // The window counting the control source's test codes while it is open; none when closed.
    frmCommTest* CommTestWindow() const;
    // Data came on the control-source link now; a new silence may be detected after it.
    void NoteSerialData();
    void ClearSerialDataTime();
    // The 2-second watchdog: an RCS control source silent for over 40 s after sending data has
    // its link opened again, once for each silence.
    void CheckControlSourceSilence();
    QString SerialDataBuffer;

    bool HasMaster() const { return m_hasMaster; }
    bool LoopDetected() const { return m_loopDetected; }
    // The text of the communication log box.
    const QString& CommLogText() const { return m_commLogText; }
    // The warning shown when a loop was detected; empty before.
    const QString& LoopWarningText() const { return m_loopWarning; }
    // The play-out system's status text, as its control link is asked for it.
    QString PlayoutStatusText() const;
    // "<program> Version ... GUID ..." greeting of this computer.
    QString GreetingLine() const;

    // The link controls, for the main window's captions and for tests.
    uComm3& RemoteLink() const { return *m_remote; }
    uComm3& SerialLink() const { return *m_serial; }
    uComm3& MonitorLink() const { return *m_monitor; }
    uNetControlServer& PlayoutLink() const { return *m_playout; }

    // Port of the slave listener and of the link to the master; tests choose others.
    void SetNetworkPort(int port) { m_networkPort = port; }
    int NetworkPort() const { return m_networkPort; }
    void SetMasterPort(int port) { m_masterPort = port; }

signals:
    // The master state or the counts changed: the main window refreshes its captions.
    void NetMasterCaptionChanged();
    // A command asks the main window to show the cart-group range from that base (0 to 380 in
    // steps of 20), without telling the network.
    void CartGroupRangeDisplayRequested(int newBase);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Links
    void openPlayoutServer(bool silent);
    void shutPlayoutServer();
    void openMasterLink(bool silent);
    void openSerialLink(bool silent);
    void reportOpenFailure(const QString& action, const QString& description, bool silent);
    void connectionAccepted(std::int16_t n, const QString& remoteAddress);
    void connectionClosed(std::int16_t n);
    void connectionRefused(const QString& remoteAddress);
    void connectionGone();
    void masterConnected();
    void masterDisconnected();
    void serialDataArrival(const QString& data, std::int32_t reference);
    // The control source's peer as the log names it: "host:port", or the COM port.
    QString serialPeer(std::int32_t reference) const;
    void serialLinkEvent(bool connected);
    void monitorAccepted(std::int16_t n, const QString& remoteAddress);
    void monitorClosed(std::int16_t n);
    void monitorData(const QString& data, std::int32_t reference);
    void monitorConnect(const QString& address, std::int32_t reference);
    QString monitorPeer(std::int32_t reference) const;
    void noteOverLongMonitorElements(const MonitorElementReader::Taken& taken,
                                     std::int32_t reference);
    void captionChanged();
    NetworkConnectionInfo& slot(std::int32_t reference);

    // Transport
    void dataArrival(const QString& data, std::int32_t reference);
    void handlePiece(const QString& piece, std::int32_t reference);
    // The count of an entry that was not written again as it repeated.
    void writeRepeatedEntries();
    void writeCommLogEntry(const QString& rawMessage);
    void dataSent(const QString& data, std::int32_t reference);
    void handleLine(const QString& line, std::int32_t reference, const QString& tag);
    void handleGreeting(const QString& line, std::int32_t reference, const QString& tag);
    QString fromTag(std::int32_t reference) const;
    // The flow of a source's link (a tree link or the play-out system's); nothing when none is
    // connected.
    LinkChannel* sourceChannel(std::int32_t reference) const;
    // The link of the master (2) or of a slave (3 on), as drops and discards name it.
    static QString remoteLinkName(std::int32_t reference);
    void SendSlaveSummaryToMaster();
    QStringList subtreeGUIDs() const;
    // While computers are connected below, the main thread runs on a short time slice: a
    // play-out command goes out to every one of them before one that shares this machine, woken
    // by its line, takes this thread's CPU.
    void keepRelayOnShortSlice();
    void AddToConnectionLog(std::int32_t reference, const QString& text, int direction);
    void showCommLog();

    // Interpreter
    bool relayLine(const NetworkLine& line, std::int32_t sourceReference);
    bool processSetReport(const NetworkLine& line, std::int32_t sourceReference,
                          bool failNotification);
    // The command families of the interpreter (configuration, queries, log and cart-group
    // commands, the older set); false for a line none of them carries out.
    bool processCommand(const NetworkLine& line, std::int32_t sourceReference, bool& known);
    bool processConfig(const NetworkLine& line, std::int32_t sourceReference);
    bool processDisplay(const NetworkLine& line);
    bool processQuery(const NetworkLine& line, std::int32_t sourceReference);
    bool processLogQuery(const NetworkLine& line, std::int32_t sourceReference);
    bool processCartGroupQuery(const NetworkLine& line, std::int32_t sourceReference);
    // Reads the range between turns of the event loop and then answers; the source's later lines
    // wait for the answer, and the reading for the item store's answers.
    void answerBreakLengthsRange(std::unique_ptr<BreakLengthsRange> range, const QString& keyword,
                                 std::int32_t sourceReference);
    // A question whose answer asks the item store about single carts, asked before the store can
    // answer: the source waits, held, and answer() is made in its turn once the store answers,
    // so that the main thread never waits for the store's first read. True when it waits.
    bool answerWhenCartsAnswer(std::int32_t sourceReference, std::function<void()> answer);
    bool processLogCommand(const NetworkLine& line, std::int32_t sourceReference);
    bool processCartGroupCommand(const NetworkLine& line, std::int32_t sourceReference);
    // The older underscore command set; known tells whether the first word is one of it.
    bool processOlderCommand(const NetworkLine& line, std::int32_t sourceReference, bool& known);
    // Cues the break unless it is current already; false when the cue failed.
    bool cueUnlessCurrent(const SDDateTime& moment, std::int32_t sourceReference);
    void showNotice(const QString& text);
    void detectLoop(std::int32_t sourceReference);

    // Play-out system's control link
    void playoutStatusRequest(QString* text);
    void playoutMessage(const QString& text);
    void playoutGranted(const INetControlClientInfo* client);
    void playoutDenied(const INetControlClientInfo* client);
    void playoutEnded(const INetControlClientInfo* client);

    cNetworkControl& control() const;

    cSplits* m_splits;
    uComm3* m_remote;
    uComm3* m_serial;
    uComm3* m_monitor;
    uNetControlServer* m_playout;
    QPlainTextEdit* m_txtLog;
    QLabel* m_netControlBox;
    QLabel* m_pnlLoop;
    QPointer<QMessageBox> m_loopBox;
    QPointer<QMessageBox> m_noticeBox;
    QTimer m_tmrPeriodic;
    QTimer m_logRefresh;
    std::deque<std::unique_ptr<NetworkConnectionInfo>> m_slots;
    // Received lines are being handled (nested when a handler runs an event loop).
    int m_handlingReceived = 0;
    QString m_lastCommEntry;
    qint64 m_commEntryRepeats = 0;
    bool m_hasMaster = false;
    bool m_relayOnShortSlice = false;
    bool m_loopDetected = false;
    bool m_playoutServerStarted = false;
    bool m_linksHeld = false;
    bool m_linksAsked = false;
    QString m_commLogText;
    bool m_logFontSet = false;
    QString m_loopWarning;
    qint64 m_lastSerialDataMs = 0;
    bool m_hasSerialData = false;
    bool m_silenceHandled = false;
    int m_networkPort = kNetworkPort;
    int m_masterPort = kNetworkPort;
    ControlSourceHost m_sourceHost;
    bool m_serialBusy = false;
    QPointer<frmCommTest> m_commTest;
    struct MonitorConnection {
        MonitorElementReader reader{Qt::CaseInsensitive};
        QString peer;
    };
    std::map<std::int32_t, MonitorConnection> m_monitorConnections;
    HeldSources m_heldSources;
};
