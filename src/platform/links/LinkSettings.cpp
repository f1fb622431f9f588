/*
 * Reads the link settings kept outside profiles. One environment variable gives the address to
 * listen on and to bind outgoing links to, and the machine registry maps COM port numbers to
 * serial devices.
 */
#include "LinkSettings.h"

#include "RegistryStore.h"

namespace LinkSettings {

namespace {
QHostAddress configuredAddress() {
    const QString text = qEnvironmentVariable(kListenAddressVariable).trimmed();
    // An empty or unparsable value gives a null address.
    return text.isEmpty() ? QHostAddress() : QHostAddress(text);
}
} // namespace

QHostAddress listenAddress() {
    const QHostAddress address = configuredAddress();
    return address.isNull() ? QHostAddress(QHostAddress::Any) : address;
}

QHostAddress outgoingAddress() {
    return configuredAddress();
}

QString serialDevice(int comPort) {
    // Used when the registry has no value: COM1 maps to /dev/ttyS0 and COM2 to /dev/ttyS1.
    const QString fallback = QStringLiteral("/dev/ttyS%1").arg(comPort - 1);
    return RegistryStore::machine().readString(QString::fromLatin1(kSerialPortsKey),
                                               QStringLiteral("COM%1").arg(comPort), fallback);
}

bool setSerialDevice(int comPort, const QString& device) {
    return RegistryStore::machine().writeString(QString::fromLatin1(kSerialPortsKey),
                                                QStringLiteral("COM%1").arg(comPort), device);
}

} // namespace LinkSettings
