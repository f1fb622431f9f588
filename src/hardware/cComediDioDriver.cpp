/*
 * Drives digital I/O cards through comedilib behind the driver interface the hardware manager
 * calls. DeviceOpen opens a device node, splits each digital subdevice into ports of up to eight
 * channels and keeps them under a handle counted up from 1, so 0 never names an open card. Reads
 * and writes then go by handle and port index through portOf to comedi_dio_bitfield2, which works
 * on the port's first channel. Error codes from the calls are turned into text by GetErrorMessage,
 * which for open failures uses the text saved by the last failing DeviceOpen.
 */
#include "cComediDioDriver.h"

#include <comedilib.h>

#include <vector>

// Per open card: the comedi handle and its ports by kind. The channel counts are summed over input
// and output subdevices only, so programmable channels are not counted in them.
struct cComediDioDriver::Device {
    comedi_t* Handle = nullptr;
    bool Programmable = false;
    std::vector<Port> InputPorts;
    std::vector<Port> OutputPorts;
    std::vector<Port> ProgrammablePorts;
    int InputChannels = 0;
    int OutputChannels = 0;
};

namespace {

// Channels of a subdevice in runs of eight.
void addPorts(std::vector<cComediDioDriver::Port>& ports, unsigned subdevice, int channels) {
    // Example: 20 channels on subdevice 2 give ports at channels 0, 8 and 16, with 8, 8 and 4
    // channels.
    for (int first = 0; first < channels; first += 8)
        ports.push_back({subdevice, static_cast<unsigned>(first),
                         static_cast<unsigned>(std::min(8, channels - first))});
}

} // namespace

cComediDioDriver::cComediDioDriver(QString deviceFolder) : m_deviceFolder(std::move(deviceFolder)) {
    comedi_loglevel(0); // errors are reported by us, not printed by the library
}

// The map owns each Device, so every card still open is closed here.
cComediDioDriver::~cComediDioDriver() {
    for (auto& [handle, device] : m_devices)
        comedi_close(device->Handle);
}

cComediDioDriver::Device* cComediDioDriver::deviceOf(std::int32_t handle) {
    const auto found = m_devices.find(handle);
    return found == m_devices.end() ? nullptr : found->second.get();
}

std::int32_t cComediDioDriver::DeviceOpen(std::int32_t deviceNumber, std::int32_t& handle) {
    const QString path = m_deviceFolder + QStringLiteral("/comedi") + QString::number(deviceNumber);
    // A negative number is not tried and is reported as no device, with the path in the saved
    // message.
    comedi_t* it = deviceNumber >= 0 ? comedi_open(path.toLocal8Bit().constData()) : nullptr;
    if (!it) {
        m_lastSystemError =
            path + QStringLiteral(": ") + QString::fromLocal8Bit(comedi_strerror(comedi_errno()));
        return kNoDevice;
    }
    auto device = std::make_unique<Device>();
    device->Handle = it;
    const int subdevices = comedi_get_n_subdevices(it);
    for (int s = 0; s < subdevices; ++s) {
        const unsigned subdevice = static_cast<unsigned>(s);
        const int channels = comedi_get_n_channels(it, subdevice);
        switch (comedi_get_subdevice_type(it, subdevice)) {
        case COMEDI_SUBD_DI:
            addPorts(device->InputPorts, subdevice, channels);
            device->InputChannels += channels;
            break;
        case COMEDI_SUBD_DO:
            addPorts(device->OutputPorts, subdevice, channels);
            device->OutputChannels += channels;
            break;
        case COMEDI_SUBD_DIO:
            addPorts(device->ProgrammablePorts, subdevice, channels);
            break;
        default:
            break;
        }
    }
    // A card with both fixed and programmable subdevices is taken as fixed, and its programmable
    // ports are never reached through portOf.
    device->Programmable = !device->ProgrammablePorts.empty() && device->InputPorts.empty() &&
                           device->OutputPorts.empty();
    // A card with no digital subdevice at all is closed again and gets no handle.
    if (!device->Programmable && device->InputPorts.empty() && device->OutputPorts.empty()) {
        comedi_close(it);
        m_lastSystemError = path;
        return kNoDigitalIO;
    }
    // Handles count up and are not reused while the driver lives, so a closed handle stays
    // invalid.
    handle = m_nextHandle++;
    m_devices[handle] = std::move(device);
    return 0;
}

std::int32_t cComediDioDriver::DeviceClose(std::int32_t handle) {
    const auto found = m_devices.find(handle);
    if (found == m_devices.end())
        return kBadHandle;
    // The entry is removed even when closing fails, so the handle is gone either way and only the
    // return code differs.
    const int rc = comedi_close(found->second->Handle);
    m_devices.erase(found);
    return rc < 0 ? kIOError : 0;
}

std::int32_t cComediDioDriver::DeviceGetFeatures(std::int32_t handle, Features& features) {
    Device* device = deviceOf(handle);
    if (!device)
        return kBadHandle;
    // Fields not set below keep their defaults; a programmable card reports zero input and output
    // channels because those sums cover fixed subdevices only.
    features = Features{};
    features.BoardID = device->Programmable ? kProgrammableBoardID : 0;
    features.DigitalInputChannels = static_cast<std::int16_t>(device->InputChannels);
    features.DigitalOutputChannels = static_cast<std::int16_t>(device->OutputChannels);
    return 0;
}

// One entry per programmable port, at most kMaxConfigPorts, built from each channel's direction. A
// port all inputs or all outputs is plain; four inputs and four outputs count as split only when
// channels 0 to 3 are all inputs (kPortSplitA) or all outputs (kPortSplitB). Example: in, in, in,
// in, out, out, out, out gives kPortSplitA. A failed query returns at once, leaving the entries
// made so far.
std::int32_t cComediDioDriver::DioGetConfig(std::int32_t handle, std::vector<std::int16_t>& ports) {
    Device* device = deviceOf(handle);
    if (!device)
        return kBadHandle;
    ports.clear();
    for (const Port& port : device->ProgrammablePorts) {
        if (ports.size() >= static_cast<std::size_t>(kMaxConfigPorts))
            break;
        unsigned inputs = 0, outputs = 0, lowInputs = 0;
        for (unsigned c = 0; c < port.Channels; ++c) {
            unsigned direction = 0;
            if (comedi_dio_get_config(device->Handle, port.Subdevice, port.FirstChannel + c,
                                      &direction) < 0)
                return kIOError;
            if (direction == COMEDI_OUTPUT) {
                ++outputs;
            } else {
                ++inputs;
                if (c < 4)
                    ++lowInputs;
            }
        }
        std::int16_t config = 2; // a mix the line table cannot use
        if (outputs == 0)
            config = kPortInput;
        else if (inputs == 0)
            config = kPortOutput;
        else if (inputs == 4 && outputs == 4 && (lowInputs == 4 || lowInputs == 0))
            config = lowInputs == 4 ? kPortSplitA : kPortSplitB;
        ports.push_back(config);
    }
    return 0;
}

// A write mask of 0 makes comedi_dio_bitfield2 only read. Bit 0 of the result is the port's first
// channel, and bits past the port's width are dropped, so a four-channel port keeps bits 0 to 3.
std::int32_t cComediDioDriver::readBits(Device& device, const Port& port, std::uint16_t& value) {
    unsigned bits = 0;
    if (comedi_dio_bitfield2(device.Handle, port.Subdevice, 0, &bits, port.FirstChannel) < 0)
        return kIOError;
    value = static_cast<std::uint16_t>(bits & ((1u << port.Channels) - 1u));
    return 0;
}

// On a programmable card one port list serves both directions, so index n reads and writes the
// same channels; otherwise inputs and outputs are numbered apart, each from 0.
std::int32_t cComediDioDriver::portOf(std::int32_t handle, std::int16_t port, bool output,
                                      Device*& device, const Port*& target) {
    device = deviceOf(handle);
    if (!device)
        return kBadHandle;
    const std::vector<Port>& ports = device->Programmable ? device->ProgrammablePorts
                                     : output             ? device->OutputPorts
                                                          : device->InputPorts;
    if (port < 0 || static_cast<std::size_t>(port) >= ports.size())
        return kBadPort;
    target = &ports[static_cast<std::size_t>(port)];
    return 0;
}

std::int32_t cComediDioDriver::DioReadPortByte(std::int32_t handle, std::int16_t port,
                                               std::uint16_t& value) {
    Device* device = nullptr;
    const Port* source = nullptr;
    if (const std::int32_t fault = portOf(handle, port, false, device, source))
        return fault;
    return readBits(*device, *source, value);
}

std::int32_t cComediDioDriver::DioWritePortByte(std::int32_t handle, std::int16_t port,
                                                std::uint16_t mask, std::uint16_t value) {
    Device* device = nullptr;
    const Port* target = nullptr;
    if (const std::int32_t fault = portOf(handle, port, true, device, target))
        return fault;
    // Only the low eight bits of value are used, and the mask is cut to the port's width, so
    // channels outside the port are never written and channels with a clear mask bit keep their
    // level.
    unsigned bits = value & 0xFFu;
    const unsigned writeMask = mask & ((1u << target->Channels) - 1u);
    if (comedi_dio_bitfield2(device->Handle, target->Subdevice, writeMask, &bits,
                             target->FirstChannel) < 0)
        return kIOError;
    return 0;
}

// Reads back an output port's present levels with the same read an input port uses.
std::int32_t cComediDioDriver::DioGetCurrentDOByte(std::int32_t handle, std::int16_t port,
                                                   std::uint16_t& value) {
    Device* device = nullptr;
    const Port* source = nullptr;
    if (const std::int32_t fault = portOf(handle, port, true, device, source))
        return fault;
    return readBits(*device, *source, value);
}

// kNoDevice and kNoDigitalIO use the text saved by the last failing DeviceOpen; kIOError asks the
// library for its latest error, so it names the failing call only if nothing has called the
// library since.
QString cComediDioDriver::GetErrorMessage(std::int32_t code) const {
    switch (code) {
    case kNoDevice:
        return QStringLiteral("No device (") + m_lastSystemError + QLatin1Char(')');
    case kBadHandle:
        return QStringLiteral("The card is not open");
    case kBadPort:
        return QStringLiteral("No such port on the card");
    case kNoDigitalIO:
        return QStringLiteral("The device has no digital I/O: ") + m_lastSystemError;
    case kIOError:
        return QStringLiteral("I/O error: ") +
               QString::fromLocal8Bit(comedi_strerror(comedi_errno()));
    default:
        return QStringLiteral("Unknown error %1").arg(code);
    }
}
