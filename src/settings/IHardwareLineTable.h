#pragma once

#include <cstdint>

// What the link settings read of the hardware table: the lines of a card with their kind,
// their action and their current logical state. The hardware subsystem implements it.
class IHardwareLineTable {
public:
    static constexpr int kLineTypeInput = 1;
    static constexpr int kLineTypeOutput = 2;
    static constexpr int kActionSelectMasterBCD = 150;

    struct Line {
        std::int32_t LineType = 0;
        std::int32_t Action = 0;
        bool State = false; // after the active-low inversion
    };

    virtual ~IHardwareLineTable() = default;

    // Cards 1 to 3; 0 lines for a card that is not in use.
    virtual std::int16_t NumberLines(int card) const = 0;
    // Lines 1 to NumberLines(card).
    virtual Line GetLine(int card, int line) const = 0;
};
