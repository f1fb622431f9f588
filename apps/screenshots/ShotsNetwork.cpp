// The network master window with a slave that has just joined: its greeting, its reports and a
// command passed down.
#include "Screenshots.h"

#include "cNetworkControl.h"
#include "cSettings.h"
#include "cSplits.h"
#include "frmNetworkMaster.h"
#include "uComm3.h"
#include "uNetControlServer.h"

#include <QTcpSocket>

// Ports are given as 0 here. The slave connects to the port RemoteLink reports once it is
// listening, not to a fixed number.
TAVRIN_SCREENSHOT("network-master") {
    cSplits splits;
    splits.Settings().SetGUID(QStringLiteral("{6F1C2A90-3B7D-4E21-9A55-0C8D2E7B4F10}"));
    splits.Settings().NetworkControl().SetMasterMode(nmTavrin);
    splits.Settings().NetworkControl().SetAllowSlaveConnections(true);
    splits.Settings().NetworkControl().SetMasterTavrinControlPort(0);
    frmNetworkMaster window(&splits);
    // Both links listen on the loopback address only.
    window.RemoteLink().SetListenAddress(QHostAddress::LocalHost);
    window.PlayoutLink().SetListenAddress(QHostAddress::LocalHost);
    window.SetNetworkPort(0);
    window.resize(640, 420);
    window.show();
    // Sockets are opened only after the listen addresses and the port have been set.
    window.InitialiseNetworkSockets(true);

    QTcpSocket slave;
    slave.connectToHost(QHostAddress::LocalHost,
                        static_cast<quint16>(window.RemoteLink().ListeningPort()));
    if (!slave.waitForConnected(5000))
        return false;
    // The greeting comes first, with a GUID unlike the master's own, then the slave's reports;
    // each line ends in CRLF.
    slave.write("+Connected AppName=\"TavrinNet3\" Version=\"3.0.4\" "
                "GUID=\"{A3E9F0B2-77C4-4D0E-8B1A-52F6C9D3E8A1}\"\r\n"
                "SET SPLITS COUNTALL,2,0\r\n"
                "SET LOG STATUS,11,2025-03-12T10:00:00,0,0,0\r\n"
                "LOG PLAYED 2025-03-12T09:57:00\r\n");
    // Lets the master read and show the slave's lines before the command below is passed down.
    Screenshots::RunEvents(300);
    window.ProcessMessage(QStringLiteral("[F:Tavrin]"), QStringLiteral("DIS CG RG,40"), true, -1,
                          false);
    Screenshots::RunEvents(200);
    return Screenshots::Save(window, QStringLiteral("network-master"));
}

// The same window once a slave reported this computer among its own slaves: the loop panel is
// up and the links carry nothing further until the settings change.
TAVRIN_SCREENSHOT("network-master-loop") {
    // The master's own GUID, kept so it can be sent back in the slave's SLAVES GUIDS line.
    const QString own = QStringLiteral("{6F1C2A90-3B7D-4E21-9A55-0C8D2E7B4F10}");
    cSplits splits;
    splits.Settings().SetGUID(own);
    splits.Settings().NetworkControl().SetAllowSlaveConnections(true);
    frmNetworkMaster window(&splits);
    window.RemoteLink().SetListenAddress(QHostAddress::LocalHost);
    window.SetNetworkPort(0);
    window.resize(640, 420);
    window.show();
    window.InitialiseNetworkSockets(true);

    QTcpSocket slave;
    slave.connectToHost(QHostAddress::LocalHost,
                        static_cast<quint16>(window.RemoteLink().ListeningPort()));
    if (!slave.waitForConnected(5000))
        return false;
    // The slave names this master among its own slaves. Because own is a QString, the message is
    // built as one and sent as Latin-1 bytes.
    slave.write(("+Connected AppName=\"TavrinNet3\" Version=\"3.0.4\" "
                 "GUID=\"{A3E9F0B2-77C4-4D0E-8B1A-52F6C9D3E8A1}\"\r\n"
                 "SET SPLITS COUNTALL,2,1\r\n"
                 "SET SLAVES GUIDS,{C41D7E02-1A9B-4F3C-8E6D-2B5A9F0C7D31} " +
                 own + "\r\nLOG GO\r\n")
                    .toLatin1());
    Screenshots::RunEvents(300);
    // Without a detected loop the shot fails rather than save a window that has no loop panel.
    if (!window.LoopDetected())
        return false;
    return Screenshots::Save(window, QStringLiteral("network-master-loop"));
}
