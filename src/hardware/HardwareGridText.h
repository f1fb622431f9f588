#pragma once

#include "Hardware3_FN.h"
#include "HardwareUsages.h"

#include <QString>

#include <array>
#include <optional>

// What the usage grid of the hardware settings dialog shows for a line: the usage's name, the
// texts of its parameters and the description a line without one receives.
namespace HardwareGridText {

struct Cells {
    QString Action;
    std::array<QString, 5> Info; // 1 to 4
};

Cells CellTexts(const HWLine& line, const HardwareUsages::Offer& offer);
// Built from the cells just drawn; nothing for a usage without a default.
std::optional<QString> DefaultDescription(const HWLine& line, const Cells& cells);

} // namespace HardwareGridText
