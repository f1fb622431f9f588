#pragma once

#include "IDioDriver.h"

#include <QList>

#include <map>

// Digital I/O cards in memory: each device number has a board with its features, port
// configuration, input levels and output bytes. Any call can be made to fail.
class cSimulatedDioDriver : public IDioDriver {
public:
    static constexpr std::int32_t kNoDevice = 1;
    static constexpr std::int32_t kBadHandle = 2;
    static constexpr std::int32_t kBadPort = 3;

    struct Board {
        Features Info;
        std::vector<std::int16_t> PortConfig;
        std::map<std::int16_t, std::uint16_t> Inputs;  // by port
        std::map<std::int16_t, std::uint16_t> Outputs; // by port
        // Error codes to give instead of succeeding, by call name ("Open", "GetFeatures",
        // "GetConfig", "Read", "Write", "GetCurrentDO", "Close").
        std::map<QString, std::int32_t> Failures;
    };

    // Adds or replaces the board of a device number.
    Board& AddBoard(std::int32_t deviceNumber, const Board& board);
    Board* BoardOf(std::int32_t deviceNumber);
    // The device number of an open handle; -1 for none.
    std::int32_t DeviceOf(std::int32_t handle) const;

    // Every call made, in order: "<call> <device> [<port> [<value>]]".
    QList<QString> Calls;
    int OpenHandles() const { return static_cast<int>(m_open.size()); }

    std::int32_t DeviceOpen(std::int32_t deviceNumber, std::int32_t& handle) override;
    std::int32_t DeviceClose(std::int32_t handle) override;
    std::int32_t DeviceGetFeatures(std::int32_t handle, Features& features) override;
    std::int32_t DioGetConfig(std::int32_t handle, std::vector<std::int16_t>& ports) override;
    std::int32_t DioReadPortByte(std::int32_t handle, std::int16_t port,
                                 std::uint16_t& value) override;
    std::int32_t DioWritePortByte(std::int32_t handle, std::int16_t port, std::uint16_t mask,
                                  std::uint16_t value) override;
    std::int32_t DioGetCurrentDOByte(std::int32_t handle, std::int16_t port,
                                     std::uint16_t& value) override;
    QString GetErrorMessage(std::int32_t code) const override;

private:
    Board* boardOfHandle(std::int32_t handle, std::int32_t& device);
    std::int32_t failure(Board& board, const QString& call) const;

    std::map<std::int32_t, Board> m_boards;
    std::map<std::int32_t, std::int32_t> m_open; // handle -> device
    std::int32_t m_nextHandle = 100;
};
