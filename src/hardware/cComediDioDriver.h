#pragma once

#include "IDioDriver.h"

#include <map>
#include <memory>

// Digital I/O cards through comedi: device number n is /dev/comedi<n> (the folder can be set).
// A card is seen as 8-bit ports: its input channels then its output channels, or, on a card
// whose channels are set one by one to inputs or outputs, ports of those channels with their
// configuration reported as that of a board with programmable ports.
class cComediDioDriver : public IDioDriver {
public:
    static constexpr std::int32_t kNoDevice = 1;
    static constexpr std::int32_t kBadHandle = 2;
    static constexpr std::int32_t kBadPort = 3;
    static constexpr std::int32_t kNoDigitalIO = 4;
    static constexpr std::int32_t kIOError = 5;
    // The board identifier reported for programmable ports.
    static constexpr std::int32_t kProgrammableBoardID = 6;

    explicit cComediDioDriver(QString deviceFolder = QStringLiteral("/dev"));
    ~cComediDioDriver() override;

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

    // Up to eight channels of one subdevice.
    struct Port {
        unsigned Subdevice = 0;
        unsigned FirstChannel = 0;
        unsigned Channels = 0;
    };

private:
    struct Device;
    Device* deviceOf(std::int32_t handle);
    // The port of an open device that reads or writes go to; 0, or the driver's error code.
    std::int32_t portOf(std::int32_t handle, std::int16_t port, bool output, Device*& device,
                        const Port*& target);
    std::int32_t readBits(Device& device, const Port& port, std::uint16_t& value);

    QString m_deviceFolder;
    std::map<std::int32_t, std::unique_ptr<Device>> m_devices;
    std::int32_t m_nextHandle = 1;
    QString m_lastSystemError;
};
