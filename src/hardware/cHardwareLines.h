#pragma once

#include "IHardwareLineTable.h"
#include "IHardwareOutputs.h"

// The line table as the split model and the link settings see it: switching outputs and
// reading lines, both on the one table of the hardware layer.
class cHardwareLines : public IHardwareOutputs, public IHardwareLineTable {
public:
    bool SetHardware(std::int32_t hardwareNo, std::int32_t state) override;
    void SetHardwareItem(std::int32_t action, std::int32_t state, std::int32_t actionData1,
                         std::int32_t actionData2, std::int32_t actionData3,
                         std::int32_t actionData4, bool outputsOnly) override;

    std::int16_t NumberLines(int card) const override;
    Line GetLine(int card, int line) const override;
};
