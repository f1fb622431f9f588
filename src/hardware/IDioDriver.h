#pragma once

#include <QString>

#include <cstdint>
#include <vector>

// The calls the hardware layer makes of a digital I/O card driver. Every call returns 0 on
// success or an error code that GetErrorMessage describes. A handle is never 0.
class IDioDriver {
public:
    struct Features {
        std::int32_t BoardID = 0;
        std::int16_t DigitalInputChannels = 0;
        std::int16_t DigitalOutputChannels = 0;
    };
    // Boards whose ports are set to inputs or outputs (DioGetConfig tells which).
    static bool HasProgrammablePorts(std::int32_t boardID) {
        return boardID == 6 || boardID == 8 || boardID == 9 || boardID == 39;
    }
    // Port configuration values.
    static constexpr std::int16_t kPortInput = 0;
    static constexpr std::int16_t kPortOutput = 1;
    static constexpr std::int16_t kPortSplitA = 3; // four inputs and four outputs
    static constexpr std::int16_t kPortSplitB = 4;
    static constexpr int kMaxConfigPorts = 10;

    virtual ~IDioDriver() = default;

    virtual std::int32_t DeviceOpen(std::int32_t deviceNumber, std::int32_t& handle) = 0;
    virtual std::int32_t DeviceClose(std::int32_t handle) = 0;
    virtual std::int32_t DeviceGetFeatures(std::int32_t handle, Features& features) = 0;
    // One entry per port, at most kMaxConfigPorts.
    virtual std::int32_t DioGetConfig(std::int32_t handle, std::vector<std::int16_t>& ports) = 0;
    // Bits 0 to 7 of value are the port's levels.
    virtual std::int32_t DioReadPortByte(std::int32_t handle, std::int16_t port,
                                         std::uint16_t& value) = 0;
    virtual std::int32_t DioWritePortByte(std::int32_t handle, std::int16_t port,
                                          std::uint16_t mask, std::uint16_t value) = 0;
    virtual std::int32_t DioGetCurrentDOByte(std::int32_t handle, std::int16_t port,
                                             std::uint16_t& value) = 0;
    virtual QString GetErrorMessage(std::int32_t code) const = 0;
};
