#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

// A source log as read and turned into the lines of a local copy. The splits that copy the
// same source during one check share it, so the file is read and converted once.
struct LogSourceCopy {
    QString Path;
    qint64 Size = 0;
    QDateTime Modified;
    QByteArray Source;        // the file as read
    QByteArray Converted;     // the local copy's lines, up to a labelled section
    qint64 LabelledFrom = -1; // where the lines after a labelled section's first line start
    QList<int> Progress;      // each percentage passed while converting
};
