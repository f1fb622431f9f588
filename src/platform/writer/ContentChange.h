#pragma once

#include <QByteArray>

// A file's new content told by its old: the bytes the two share at their start and at their
// end are kept, and those between them replaced.
struct ContentChange {
    qsizetype SharedStart = 0;
    qsizetype SharedEnd = 0;
    QByteArray Between;
};
