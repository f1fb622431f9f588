#pragma once

#include <QString>

// Why a device (a serial port) would not open, in words an operator can act on: where the
// account may not read and write it, who may, and what lets the account in.
namespace DeviceAccess {

// The system's error for the device, with what its owner, group and mode say where the
// account is refused; the error alone otherwise.
QString Reason(const QString& device, const QString& error);

} // namespace DeviceAccess
