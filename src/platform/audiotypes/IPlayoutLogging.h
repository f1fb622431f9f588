#pragma once

#include "IPlayLogEntry.h"

#include <QStringList>

#include <cstdint>

// The play-out system's play log: one file per day in the play-out data folder.
class IPlayoutLogging {
public:
    virtual ~IPlayoutLogging() = default;

    virtual bool AddPlayLogEntry(const IPlayLogEntry& entry) = 0;
    // The existing play-log files of the days firstDay to lastDay (day numbers).
    virtual QStringList PlayLogFiles(std::int32_t firstDay, std::int32_t lastDay) const = 0;
};
