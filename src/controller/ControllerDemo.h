#pragma once

#include <QDateTime>
#include <QString>

// The controller on the demo profile: its station and QVT server, an RCS serial control
// profile with a monitor port, and a control-source file whose items move on every minute.
namespace ControllerDemo {

// The controller's own demo profile: the network program's demo profile has hardware and
// settings of its own, which the two programs must not both open.
inline const QString kProfileName = QStringLiteral("ControllerDemo");
inline const QString kSerialProfile = QStringLiteral("DemoRCS.ns3");
constexpr int kMonitorPort = 6940;

// <data root>/DemoFeeds/nowplaying.txt
QString SourceFile();
// Writes the controller's keys into the profile once: a profile whose Split1.ini names a
// station is left as it is, and a QVT server or control-source key already set is kept. The
// control source is written either way.
bool Setup(const QString& profileName, QString* error = nullptr);
// What the control source holds during the minute of the given time: the current item and
// the next two.
QByteArray SourceText(const QDateTime& time);
bool WriteSource(const QDateTime& time);

} // namespace ControllerDemo
