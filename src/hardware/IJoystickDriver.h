#pragma once

#include <cstdint>

// The calls the hardware layer makes of the joysticks. Identifiers start at 0.
class IJoystickDriver {
public:
    // Point of view in hundredths of a degree; kPOVCentred when the hat is at rest.
    static constexpr std::uint32_t kPOVForward = 0;
    static constexpr std::uint32_t kPOVRight = 9000;
    static constexpr std::uint32_t kPOVBackward = 18000;
    static constexpr std::uint32_t kPOVLeft = 27000;
    static constexpr std::uint32_t kPOVCentred = 0xFFFF;

    struct Capabilities {
        int Buttons = 0;
        bool FourDirectionPOV = false;
    };
    struct Position {
        std::uint32_t Buttons = 0; // bit n - 1 = button n
        std::uint32_t POV = kPOVCentred;
    };

    virtual ~IJoystickDriver() = default;

    // Above 0 when any joystick may be present.
    virtual int NumDevs() = 0;
    virtual bool GetDevCaps(int id, Capabilities& caps) = 0;
    // Never blocks; false when the joystick cannot be read now.
    virtual bool GetPosition(int id, Position& position) = 0;
};
