#pragma once

#include <memory>

class IDioDriver;
class IJoystickDriver;

// The card drivers in use. The program installs its backends at start-up; tests install
// simulated ones. An absent digital I/O driver counts as a driver that cannot be loaded.
namespace HardwareDrivers {

IDioDriver* Dio();
IJoystickDriver* Joystick();
// Each gives back the driver it replaces.
std::unique_ptr<IDioDriver> SetDio(std::unique_ptr<IDioDriver> driver);
std::unique_ptr<IJoystickDriver> SetJoystick(std::unique_ptr<IJoystickDriver> driver);
// The program's own backends: comedi for digital I/O (or the simulated cards of the file that
// TAVRIN_SIMULATED_DIO names), the Linux joystick device.
void InstallSystemDrivers();

} // namespace HardwareDrivers
