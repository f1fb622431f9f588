#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Lines that a log could not take by the time the program ends are never dropped: they go whole
// where the account can write, below its own state folder at the log's own path (so that they
// can be added to the end of that log once it takes them), else to standard error. Standard
// error says where each went at once; the window's end says it again from what was kept.
namespace UnwrittenLines {

inline constexpr const char* kStandardError = "standard error";

// The account's own state folder for the program: $XDG_STATE_HOME/<program> (an absolute
// path only), else ~/.local/state/<program>. Empty where neither is known.
QString StateFolder();
// Where lines meant for that log are kept below the state folder.
QString PlaceFor(const QString& path);

struct Kept {
    QString Path;  // the log the lines are meant for
    QString Place; // the file they were written to, or kStandardError
    qsizetype Lines = 0;
    qsizetype Records = 0; // as-run records among them
};

// Writes the bytes meant for path (whole lines) where the account can write, and says so on
// standard error. records: how many of the lines are as-run records.
Kept Keep(const QString& path, const QByteArray& bytes, qsizetype records = 0);

// Everything kept since the program started, in order.
QList<Kept> KeptSoFar();
// What the end tells the user of what was kept: empty when nothing was.
QString Summary(const QList<Kept>& kept);

} // namespace UnwrittenLines
