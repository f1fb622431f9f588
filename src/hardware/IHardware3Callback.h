#pragma once

#include <cstdint>

// Output states asked of a line.
enum HWOutputState : std::int32_t {
    hwOff = 0,
    hwOn = 1,
    hwFlash = 2,
    hwPulse = 3, // on for one second
};

// How the hardware layer reports line changes to the program's main window. The bodies do
// nothing, so an implementer overrides only what it needs.
class IHardware3Callback {
public:
    virtual ~IHardware3Callback() = default;

    // A line's state changed: an input edge, or a change made by SetHardware.
    virtual void ProcessHardware([[maybe_unused]] std::int16_t CardNumber,
                                 [[maybe_unused]] std::int16_t LineNumber) {}
    // Before a change: NewValue may be replaced, Cancel set to stop the change.
    virtual void PreSetHardware([[maybe_unused]] std::int16_t CardNumber,
                                [[maybe_unused]] std::int16_t LineNumber,
                                [[maybe_unused]] std::int32_t& NewValue,
                                [[maybe_unused]] bool& Cancel) {}
    virtual void PostSetHardware([[maybe_unused]] std::int16_t CardNumber,
                                 [[maybe_unused]] std::int16_t LineNumber,
                                 [[maybe_unused]] std::int32_t LineValue) {}
};

// The one registered receiver; none until the main window registers itself.
extern IHardware3Callback* gHardwareCallback;
