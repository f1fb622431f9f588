/*
 * Puts the line-table interfaces over the hardware layer's one table. The output calls pass
 * straight to Hardware3_FN; the read calls first check that card and line are in range, so an
 * out-of-range number yields 0 lines or an empty Line and no record is looked up.
 */
#include "cHardwareLines.h"

#include "Hardware3_FN.h"

bool cHardwareLines::SetHardware(std::int32_t hardwareNo, std::int32_t state) {
    return Hardware3_FN::SetHardware(hardwareNo, state);
}

void cHardwareLines::SetHardwareItem(std::int32_t action, std::int32_t state,
                                     std::int32_t actionData1, std::int32_t actionData2,
                                     std::int32_t actionData3, std::int32_t actionData4,
                                     bool outputsOnly) {
    Hardware3_FN::SetHardwareItem(action, state, actionData1, actionData2, actionData3, actionData4,
                                  outputsOnly);
}

std::int16_t cHardwareLines::NumberLines(int card) const {
    if (card < 1 || card > Hardware3_FN::kNumberCards)
        return 0;
    return Hardware3_FN::Card(card).NumberLines;
}

// A line counts as input when IsInputLine says so, whatever its stored type; otherwise an unused
// line reads as 0 and any other as output.
IHardwareLineTable::Line cHardwareLines::GetLine(int card, int line) const {
    if (card < 1 || card > Hardware3_FN::kNumberCards || line < 1 || line > HWCard::kMaxLines)
        return {};
    const HWCard& record = Hardware3_FN::Card(card);
    const HWLine& info = record.Line(line);
    // The link settings read a line's kind as the poll treats it.
    const std::int32_t type = Hardware3_FN::IsInputLine(record, line) ? kLineTypeInput
                              : info.LineType == hwLineUnused         ? 0
                                                                      : kLineTypeOutput;
    return {type, info.Action, info.State};
}
