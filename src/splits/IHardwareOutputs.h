#pragma once

#include <cstdint>

// What the split model asks of the hardware lines: switching one line, or every output line of
// a usage. The hardware subsystem implements it.
class IHardwareOutputs {
public:
    // Output states (HWOutputState).
    static constexpr std::int32_t hwOff = 0;
    static constexpr std::int32_t hwOn = 1;
    static constexpr std::int32_t hwFlash = 2;
    static constexpr std::int32_t hwPulse = 3; // one second
    // Usages (HWAction) and their first action data.
    static constexpr std::int32_t hwaMiscOutput = 151;
    static constexpr std::int32_t hwmAudioRunEnded = 2;
    static constexpr std::int32_t hwmAudioRunning = 3;
    // Group active; the first action data is the group number.
    static constexpr std::int32_t hwaGroupActive = 258;
    // An action data value that matches any.
    static constexpr std::int32_t kAnyData = 255;

    virtual ~IHardwareOutputs() = default;

    // Line 1 to 300 ((card - 1) * 100 + line); false and nothing switched for any other number.
    virtual bool SetHardware(std::int32_t hardwareNo, std::int32_t state) = 0;
    // Every line of that usage whose four action data match (kAnyData matching any value);
    // input lines are skipped when outputsOnly is true.
    virtual void SetHardwareItem(std::int32_t action, std::int32_t state, std::int32_t actionData1,
                                 std::int32_t actionData2, std::int32_t actionData3,
                                 std::int32_t actionData4, bool outputsOnly) = 0;
};
