/*
 * Construction installs system drivers only when no digital I/O or joystick driver exists; Start
 * rereads the profile's settings, unloads any manager window and loads a new one.
 */
#include "cHardware.h"

#include "Hardware3_FN.h"
#include "HardwareDrivers.h"
#include "frmHardwareManager3.h"

cHardware::cHardware() {
    if (!HardwareDrivers::Dio() && !HardwareDrivers::Joystick())
        HardwareDrivers::InstallSystemDrivers();
}

cHardware::~cHardware() {
    if (m_window)
        m_window->Unload();
}

void cHardware::Start(const QString& profileName) {
    Hardware3_FN::ReadHardwareSettings(Hardware3_FN::HardwareRegistryKey(profileName), false);
    if (m_window)
        m_window->Unload();
    m_window = std::make_unique<frmHardwareManager3>();
    m_window->Load();
}
