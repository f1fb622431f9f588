/*
 * Holds the process-wide digital I/O and joystick drivers as owned singletons. Dio and Joystick
 * hand out borrowed pointers, the Set functions swap in a new owner, and InstallSystemDrivers
 * picks the real or file-simulated backends.
 */
#include "HardwareDrivers.h"

#include "IDioDriver.h"
#include "IJoystickDriver.h"
#include "cComediDioDriver.h"
#include "cLinuxJoystickDriver.h"
#include "cSimulatedDioFile.h"

namespace HardwareDrivers {

namespace {
// Null until SetDio or InstallSystemDrivers runs, so Dio() can return null.
std::unique_ptr<IDioDriver> g_dio;
std::unique_ptr<IJoystickDriver> g_joystick;
} // namespace

IDioDriver* Dio() {
    return g_dio.get();
}
IJoystickDriver* Joystick() {
    return g_joystick.get();
}

std::unique_ptr<IDioDriver> SetDio(std::unique_ptr<IDioDriver> driver) {
    std::swap(driver, g_dio);
    return driver;
}

std::unique_ptr<IJoystickDriver> SetJoystick(std::unique_ptr<IJoystickDriver> driver) {
    std::swap(driver, g_joystick);
    return driver;
}

void InstallSystemDrivers() {
    const QString simulated = qEnvironmentVariable(cSimulatedDioFile::kEnvironmentVariable);
    if (simulated.isEmpty())
        SetDio(std::make_unique<cComediDioDriver>());
    else
        SetDio(std::make_unique<cSimulatedDioFile>(simulated));
    SetJoystick(std::make_unique<cLinuxJoystickDriver>());
}

} // namespace HardwareDrivers
