#pragma once

#include "FileStamp.h"

#include <QList>
#include <QString>

// A source log as a split converted it into the lines of its local copy. The splits that copy
// the same source during one check take the converted lines from that copy, so that the source
// is read and converted once.
struct LogSourceCopy {
    QString Path;
    FileStamp Source;          // the source as it was read
    QString Converted;         // the local copy that starts with the converted lines
    FileStamp ConvertedFile;   // that copy as it was put in place
    qint64 ConvertedBytes = 0; // the converted lines, up to a labelled section
    qint64 LabelledFrom = -1;  // where the lines after a labelled section's first line start
    QList<int> Progress;       // each percentage passed while converting
};
