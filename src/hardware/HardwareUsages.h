#pragma once

#include "HWAction.h"

#include <QList>
#include <QString>

#include <cstdint>

// The table of line usages: their names, directions, which program offers which, and the
// options of their parameters, in the order the settings dialog lists them.
namespace HardwareUsages {

struct Choice {
    QString Text;
    std::int32_t Value = 0;
    friend bool operator==(const Choice&, const Choice&) = default;
};

// What is offered: the play-out usages, the network usages ("TavNet:"), and whether the
// list is the controller program's (which never offers "TavNet:Kill all Audio").
struct Offer {
    bool EnableTavrinSettings = false;
    bool EnableTavrinNetworkSettings = true;
    bool Controller = false;
};

enum class Direction { Input, Output, Both };

Direction DirectionOf(std::int32_t action);
// The usage list of a line: the input list for an input line, the output list otherwise.
QList<Choice> UsageList(bool inputLine, const Offer& offer);
// The name a line's usage shows (the first entry of its code in the line's list); empty for
// codes the list does not hold.
QString UsageName(std::int32_t action, bool inputLine, const Offer& offer);
// The options of parameter info (1 or 2) of a usage; empty for a typed or absent parameter.
QList<Choice> OptionList(std::int32_t action, int info, bool inputLine, const Offer& offer);
// Whether parameter info of the usage is a typed whole number, or a typed text.
bool TypedNumber(std::int32_t action, int info);
bool TypedText(std::int32_t action, int info);

} // namespace HardwareUsages
