#pragma once

#include <QDate>
#include <QString>

// The communication log: one plain text file per computer and day in the play-out data folder,
// holding the network traffic and a few play-out events, one line per entry. Only ever
// appended to; each line is in the file when AppendLine returns, so that a crash or a kill right
// after loses none (LogFile).
namespace CommunicationLog_FN {

// "<data folder>/Tavrin Network/<yyyy-mm-dd>-<computer name>.log"
QString LogFileName(const QString& dataFolder, const QDate& date, const QString& computerName);

// This computer's file of today in the data folder.
QString TodaysFileName(const QString& dataFolder);

// Appends the text as one line; one trailing CR LF of the text is dropped. False when the line is
// not in the file: the disk refused it, and it waits.
bool AppendLine(const QString& fileName, const QString& text);

// Tries the lines the disk refused again, now.
void Flush();

} // namespace CommunicationLog_FN
