#pragma once

#include "IHardwareLineTable.h"

#include <map>
#include <vector>

// A hardware table whose cards and lines a test lays out.
class FakeHardwareLines : public IHardwareLineTable {
public:
    std::map<int, std::vector<Line>> cards;

    // Puts a master-select input on the card at that line (1-based), padding with unused lines.
    void addBCDLine(int card, int line, bool on, int lineType = kLineTypeInput) {
        std::vector<Line>& lines = cards[card];
        if (static_cast<int>(lines.size()) < line)
            lines.resize(line);
        lines[line - 1] = Line{lineType, kActionSelectMasterBCD, on};
    }

    std::int16_t NumberLines(int card) const override {
        const auto found = cards.find(card);
        return found == cards.end() ? 0 : static_cast<std::int16_t>(found->second.size());
    }
    Line GetLine(int card, int line) const override { return cards.at(card).at(line - 1); }
};
