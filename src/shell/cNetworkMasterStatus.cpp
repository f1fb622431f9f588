/*
 * Answers the main window's questions about the network master by reading the window's playout,
 * remote and serial links, and passes the counts and slot details straight through. Each call
 * reads the window as it is then; nothing is kept between calls.
 */
#include "cNetworkMasterStatus.h"

#include "frmNetworkMaster.h"
#include "uComm3.h"
#include "uNetControlServer.h"

bool cNetworkMasterStatus::LoadSettings() {
    return m_window.LoadSettings();
}

void cNetworkMasterStatus::ShowWindow() {
    m_window.show();
    m_window.raise();
}

// The playout client name is filled in only while a client controls the playout link.
INetworkMasterWindow::LinkStates cNetworkMasterStatus::GetLinkStates() const {
    LinkStates states;
    const uNetControlServer& playout = m_window.PlayoutLink();
    states.PlayoutState = playout.State();
    if (const INetControlClientInfo* client = playout.ControllingClient())
        states.PlayoutClientName = client->ClientName;
    states.RemoteConnected = m_window.RemoteLink().IsConnected();
    states.RemoteActive = m_window.RemoteLink().IsOpen();
    const uComm3& serial = m_window.SerialLink();
    states.SerialConnected = serial.IsConnected();
    // The serial link counts as active while open or connected, whereas the remote link counts as
    // active only while open.
    states.SerialActive = serial.IsOpen() || serial.IsConnected();
    states.SerialListening = serial.Listening();
    states.SerialConnections = serial.ConnectionCount();
    return states;
}

std::int16_t cNetworkMasterStatus::GetNumberSlavesConnected() const {
    return m_window.GetNumberSlavesConnected();
}

std::int16_t cNetworkMasterStatus::GetNumberSplitsConnected(bool includeOwn) const {
    return m_window.GetNumberSplitsConnected(includeOwn);
}

int cNetworkMasterStatus::GetConnectionSlotCount() const {
    return m_window.GetConnectionSlotCount();
}

INetworkMasterWindow::ConnectionInfo cNetworkMasterStatus::GetConnectionSlotInfo(int index) const {
    // The window's slot record is copied field by field into the interface's own record type.
    const NetworkConnectionInfo slot = m_window.GetConnectionSlotInfo(index);
    ConnectionInfo info;
    info.AppName = slot.AppName;
    info.Version = slot.Version;
    info.ConnectionName = slot.ConnectionName;
    info.IsNetworkComputer = slot.IsNetworkComputer;
    info.SlavesCount = slot.SlavesCount;
    info.SplitsCount = slot.SplitsCount;
    return info;
}
