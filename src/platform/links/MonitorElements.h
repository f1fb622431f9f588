#pragma once

#include <QString>
#include <QStringList>

// The requests of the monitor port: elements "<Control ...attributes... />", written without
// line ends. Each connection keeps what it has received in a buffer of its own.
namespace MonitorElements {

// What one connection's buffer may hold of an element not yet ended.
inline constexpr qsizetype kMaxBuffer = 4 * 1024;

// Takes the elements out of the buffer, each without its "/>": all of them once the whole
// buffer is a run of them (it begins "<Control " and ends "/>"), else nothing. A buffer past
// kMaxBuffer that begins with an element first gives up the whole elements before its last
// "/>", so that only an element that is itself too long is left over the bound.
QStringList Take(QString& buffer, Qt::CaseSensitivity letterCase);

} // namespace MonitorElements
