/*
 * Adapts the network master window to INetworkMasterWindow, holding only a reference to the
 * window, which must outlive the adapter.
 */
#pragma once

#include "INetworkMasterWindow.h"

class frmNetworkMaster;

// The network master window as the main window's captions read it.
class cNetworkMasterStatus : public INetworkMasterWindow {
public:
    explicit cNetworkMasterStatus(frmNetworkMaster& window) : m_window(window) {}

    bool LoadSettings() override;
    void ShowWindow() override;
    LinkStates GetLinkStates() const override;
    std::int16_t GetNumberSlavesConnected() const override;
    std::int16_t GetNumberSplitsConnected(bool includeOwn) const override;
    int GetConnectionSlotCount() const override;
    ConnectionInfo GetConnectionSlotInfo(int index) const override;

private:
    // A reference, so the adapter cannot be re-pointed or built without a window.
    frmNetworkMaster& m_window;
};
