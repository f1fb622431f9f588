/*
 * Reports the host name and product name from QSysInfo, and the process's memory from
 * /proc/self/status, whose fields are given in kilobytes.
 */
#include "ISystemInfo.h"

#include <QFile>
#include <QSysInfo>

namespace {

qint64 statusKilobytes(const QByteArray& status, const QByteArray& field) {
    // The field is found together with its colon, so "VmRSS" matches only the "VmRSS:" line.
    const qsizetype at = status.indexOf(field + ':');
    if (at < 0)
        return 0;
    const qsizetype end = status.indexOf('\n', at);
    // Takes the text after the colon up to the line end; for "   1234 kB" the first token is 1234.
    // A missing or unreadable field gives 0.
    const QByteArray line =
        status.mid(at + field.size() + 1, end < 0 ? -1 : end - at - field.size() - 1);
    return line.trimmed().split(' ').value(0).toLongLong();
}

} // namespace

QString ISystemInfo::ComputerName() {
    return QSysInfo::machineHostName();
}

QString ISystemInfo::OperatingSystemVersion() {
    return QSysInfo::prettyProductName();
}

void ISystemInfo::ProcessMemory(qint64& workingSet, qint64& privateBytes) {
    QFile file(QStringLiteral("/proc/self/status"));
    // When the file cannot be read, both values are set to 0 rather than left unchanged.
    if (!file.open(QIODevice::ReadOnly)) {
        workingSet = 0;
        privateBytes = 0;
        return;
    }
    const QByteArray status = file.readAll();
    workingSet = statusKilobytes(status, "VmRSS") * 1024;
    // Private memory is the anonymous resident part plus what is swapped out, converted from
    // kilobytes to bytes.
    privateBytes = (statusKilobytes(status, "RssAnon") + statusKilobytes(status, "VmSwap")) * 1024;
}
