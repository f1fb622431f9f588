#pragma once

#include "Hardware3_FN.h"

#include <array>
#include <cstdint>
#include <vector>

// Where the lines of a digital I/O card sit: for each port read or written, the line of each of
// its eight bits. Inputs are lines 1 to NumberInputs and outputs the lines after them.
class cIOCardPorts {
public:
    struct Port {
        std::int16_t Number = 0;
        std::array<int, 8> Lines{}; // by bit; 0 where the bit carries no line of this kind
        // The bits that carry lines.
        std::uint16_t Mask() const;
    };

    // A card of input ports and output ports, both numbered from 0: the lines fill them in
    // order, eight to a port.
    static cIOCardPorts Plain(const HWCard& card);
    // A board whose ports are set to inputs, outputs or half of each: every line goes to the
    // port, and the half of it, that the port's configuration gives.
    static cIOCardPorts Programmable(const HWCard& card, const std::vector<std::int16_t>& config);

    const std::vector<Port>& Inputs() const { return m_inputs; }
    const std::vector<Port>& Outputs() const { return m_outputs; }

private:
    std::vector<Port> m_inputs;
    std::vector<Port> m_outputs;
};
