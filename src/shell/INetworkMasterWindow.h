#pragma once

#include <QString>

#include <cstdint>

// What the main window needs of the network master window: reopening the links after the
// profile is loaded, showing the window, and the link states and connected slaves that its
// captions show. The network links implement it; without one the captions read "not configured".
class INetworkMasterWindow {
public:
    // States of the three kinds of master link.
    struct LinkStates {
        // The play-out system's control link: bit value 1 listening, 2 a client has control.
        std::int32_t PlayoutState = 0;
        QString PlayoutClientName; // the controlling client's identification text
        bool RemoteConnected = false;
        bool RemoteActive = false;
        bool SerialConnected = false;
        bool SerialActive = false;
        bool SerialListening = false;
        std::int32_t SerialConnections = 0;
    };
    // One connection slot (NetworkConnectionInfo), as far as the main window reads it.
    struct ConnectionInfo {
        QString AppName;
        QString Version;
        QString ConnectionName;
        bool IsNetworkComputer = false;
        std::int16_t SlavesCount = 0;
        std::int16_t SplitsCount = 0;
    };

    virtual ~INetworkMasterWindow() = default;

    virtual bool LoadSettings() = 0;
    virtual void ShowWindow() = 0;
    virtual LinkStates GetLinkStates() const = 0;
    virtual std::int16_t GetNumberSlavesConnected() const = 0;
    virtual std::int16_t GetNumberSplitsConnected(bool includeOwn) const = 0;
    virtual int GetConnectionSlotCount() const = 0;
    // An empty record outside 1 to the slot count.
    virtual ConnectionInfo GetConnectionSlotInfo(int index) const = 0;
};
