#pragma once

#include <QString>

#include <cstdint>

// What the split model asks of the network master window: lines down the network to the other
// computers and notifications up to the master. The network links implement it.
class INetworkMaster {
public:
    // Connection references (NetworkReference).
    static constexpr std::int32_t nrTavrin = -1;
    static constexpr std::int32_t nrAll = 0;
    static constexpr std::int32_t nrMasterLink = 2;

    virtual ~INetworkMaster() = default;

    // Sends the line to the destination; with addToLog the line also goes to the
    // communication log.
    virtual bool SendMessageToNetwork(const QString& line, std::int32_t destination,
                                      bool addToLog) = 0;
    // False without sending while a loop is detected or in control-source mode.
    virtual bool SendMessageToMaster(const QString& line) = 0;
};
