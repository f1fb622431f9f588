#pragma once

#include <QString>

// What the system asks about the computer it runs on.
class ISystemInfo {
public:
    static QString ComputerName();
    static QString OperatingSystemVersion(); // for the about and splash texts
    // Resident and private (anonymous plus swapped) memory of this process, in bytes; 0 when
    // unknown.
    static void ProcessMemory(qint64& workingSet, qint64& privateBytes);
};
