#pragma once

#include <QDate>
#include <QString>

// The communication log: one plain text file per computer and day in the play-out data folder,
// holding the network traffic and a few play-out events, one line per entry. Only ever
// appended to; lines reach the file within milliseconds, also while the main thread is busy
// (BufferedLogFile).
namespace CommunicationLog_FN {

// "<data folder>/Tavrin Network/<yyyy-mm-dd>-<computer name>.log"
QString LogFileName(const QString& dataFolder, const QDate& date, const QString& computerName);

// This computer's file of today in the data folder.
QString TodaysFileName(const QString& dataFolder);

// Appends the text as one line; one trailing CR LF of the text is dropped. False when the file
// cannot be written.
bool AppendLine(const QString& fileName, const QString& text);

// Writes out the lines not yet in the file.
void Flush();

} // namespace CommunicationLog_FN
