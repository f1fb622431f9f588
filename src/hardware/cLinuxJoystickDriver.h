#pragma once

#include "IJoystickDriver.h"

#include <QString>

#include <map>

// Joysticks through the Linux joystick device: identifier n is <folder>/js<n>, opened without
// blocking and drained of its events on every read.
class cLinuxJoystickDriver : public IJoystickDriver {
public:
    explicit cLinuxJoystickDriver(QString deviceFolder = QStringLiteral("/dev/input"));
    ~cLinuxJoystickDriver() override;

    int NumDevs() override;
    bool GetDevCaps(int id, Capabilities& caps) override;
    bool GetPosition(int id, Position& position) override;

    // The point of view of a hat's two axes (negative x left, negative y forward).
    static std::uint32_t POVFromHat(int x, int y);

private:
    struct Stick {
        int Fd = -1;
        std::uint32_t Buttons = 0;
        int HatX = 0;
        int HatY = 0;
        int HatXAxis = -1; // axis numbers of the hat; -1 when none
        int HatYAxis = -1;
    };
    Stick* open(int id);
    void close(Stick& stick);

    QString m_deviceFolder;
    std::map<int, Stick> m_sticks;
};
