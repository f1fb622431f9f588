#include "cIOCardPorts.h"

#include "IDioDriver.h"

#include <algorithm>

namespace {

// Eight lines to a port; a last port of fewer lines still carries them.
int portCount(int lines) {
    return (std::max(0, lines) + 7) / 8;
}

// Gives the bits fromBit to toBit of the port the lines from `next` on, up to `last`.
void fill(cIOCardPorts::Port& port, int fromBit, int toBit, int& next, int last) {
    for (int bit = fromBit; bit <= toBit; ++bit) {
        if (next > last)
            return;
        port.Lines[static_cast<std::size_t>(bit)] = next++;
    }
}

} // namespace

std::uint16_t cIOCardPorts::Port::Mask() const {
    std::uint16_t mask = 0;
    for (std::size_t bit = 0; bit < Lines.size(); ++bit) {
        if (Lines[bit] != 0)
            mask = static_cast<std::uint16_t>(mask | (1u << bit));
    }
    return mask;
}

cIOCardPorts cIOCardPorts::Plain(const HWCard& card) {
    cIOCardPorts ports;
    const int inputs = std::clamp<int>(card.NumberInputs, 0, HWCard::kMaxLines);
    int next = 1;
    for (int p = 0; p < portCount(inputs); ++p) {
        Port port{static_cast<std::int16_t>(p), {}};
        fill(port, 0, 7, next, inputs);
        ports.m_inputs.push_back(port);
    }
    const int outputs = std::clamp<int>(card.NumberOutputs, 0, HWCard::kMaxLines - inputs);
    next = inputs + 1;
    const int outputPorts = std::min(portCount(outputs), HWCard::kMaxOutputPorts);
    for (int p = 0; p < outputPorts; ++p) {
        Port port{static_cast<std::int16_t>(p), {}};
        fill(port, 0, 7, next, inputs + outputs);
        ports.m_outputs.push_back(port);
    }
    return ports;
}

cIOCardPorts cIOCardPorts::Programmable(const HWCard& card,
                                        const std::vector<std::int16_t>& config) {
    cIOCardPorts ports;
    const int inputs = std::clamp<int>(card.NumberInputs, 0, HWCard::kMaxLines);
    int nextInput = 1;
    int nextOutput = inputs + 1;
    // The line count reads the first three ports; so does the poll.
    for (std::size_t p = 0; p < config.size() && p < 3; ++p) {
        Port in{static_cast<std::int16_t>(p), {}};
        Port out{static_cast<std::int16_t>(p), {}};
        switch (config[p]) {
        case IDioDriver::kPortInput:
            fill(in, 0, 7, nextInput, inputs);
            break;
        case IDioDriver::kPortOutput:
            fill(out, 0, 7, nextOutput, HWCard::kMaxLines);
            break;
        case IDioDriver::kPortSplitA: // inputs on the low half
            fill(in, 0, 3, nextInput, inputs);
            fill(out, 4, 7, nextOutput, HWCard::kMaxLines);
            break;
        case IDioDriver::kPortSplitB: // inputs on the high half
            fill(in, 4, 7, nextInput, inputs);
            fill(out, 0, 3, nextOutput, HWCard::kMaxLines);
            break;
        default:
            break;
        }
        if (in.Mask() != 0)
            ports.m_inputs.push_back(in);
        if (out.Mask() != 0)
            ports.m_outputs.push_back(out);
    }
    return ports;
}
