#pragma once

#include <QHostAddress>
#include <QString>

// Machine settings of the link controls that lie outside any profile.
namespace LinkSettings {

// Set to an address, every listener of the program listens only there and outgoing links leave
// from it, so that several programs can run side by side on one machine (127.0.0.2, .3, ...).
inline constexpr const char* kListenAddressVariable = "TAVRIN_LISTEN_ADDRESS";

// All interfaces unless the variable names an address.
QHostAddress listenAddress();
// The address outgoing links bind to; null (no bind) unless the variable names an address.
QHostAddress outgoingAddress();

// The serial device of COM port n: the machine registry value "COM<n>" under the key below,
// by default the n-th serial device of the system.
inline constexpr const char* kSerialPortsKey = "SOFTWARE\\Brackwell\\Serial Ports";
QString serialDevice(int comPort);
bool setSerialDevice(int comPort, const QString& device);

} // namespace LinkSettings
