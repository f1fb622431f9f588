#pragma once

#include "IPlayoutLogging.h"

#include <QString>

// The play log: one text file per day in the play log folder, one tab-separated line per
// finished play, appended in the order the plays are logged.
class cPlayoutLogging : public IPlayoutLogging {
public:
    explicit cPlayoutLogging(QString folder);

    bool AddPlayLogEntry(const IPlayLogEntry& entry) override;
    QStringList PlayLogFiles(std::int32_t firstDay, std::int32_t lastDay) const override;

    QString FileOfDay(std::int32_t day) const;
    static QString LineOf(const IPlayLogEntry& entry);

private:
    QString m_folder;
};
