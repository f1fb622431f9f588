#pragma once

#include "ConnectionLogText.h"
#include "LineFramer.h"

#include <QString>

#include <cstdint>

// What the network master window keeps per connection slot; the main window reads it to list
// the slaves.
struct NetworkConnectionInfo {
    QString AppName;        // from the peer's greeting; empty while no peer holds the slot
    QString Version;        // from the peer's greeting
    QString ConnectionName; // the peer's address as accepted; empty for the master link
    QString GUID;           // the peer's installation GUID
    bool IsNetworkComputer = false;
    std::int16_t SlavesCount = 0; // below the peer, as it reported
    std::int16_t SplitsCount = 0; // at and below the peer, as it reported
    QString SlaveGUIDs;           // the peer's subtree, as it reported
    bool IsCorbelline = false;
    LineFramer ReceiveBuffer; // received characters not yet ended by a CR
    // This connection's own traffic, at most this many characters.
    static constexpr qsizetype kConnectionLogLimit = 20480;
    ConnectionLogText ConnectionLog{kConnectionLogLimit};
};
