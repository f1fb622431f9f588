/*
 * Writes the play log: each play becomes one tab-separated UTF-8 line, appended to a file per day
 * named PlayLogyyyyMMdd.txt. Text fields are made single-line first, so each line stays one
 * record. PlayLogFiles lists the existing day files in a range.
 */
#include "cPlayoutLogging.h"

#include <QDir>
#include <QFile>

namespace {

// A field never breaks its line or its neighbours.
QString field(QString text) {
    // Tabs and line breaks become spaces, so a title can neither add a column nor a line.
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

// This uses two fixed decimals, so 3.14159 becomes "3.14".
QString number(double value) {
    return QString::number(value, 'f', 2);
}

} // namespace

cPlayoutLogging::cPlayoutLogging(QString folder) : m_folder(std::move(folder)) {}

// The day goes through SDDateTime at time 0, so only its date names the file.
QString cPlayoutLogging::FileOfDay(std::int32_t day) const {
    return m_folder + QStringLiteral("/PlayLog") +
           SDDateTime{day, 0.0f}.date().toString(QStringLiteral("yyyyMMdd")) +
           QStringLiteral(".txt");
}

QString cPlayoutLogging::LineOf(const IPlayLogEntry& entry) {
    const HDItemPtr item = entry.HDItem();
    const SDDateTime start = entry.StartDateTime();
    // There are fifteen fields in this order. A missing item gives an empty reference, and the log
    // reference is written with no decimals.
    const QStringList fields{
        start.toDateTime().toString(QStringLiteral("HH:mm:ss")),
        field(item ? item->Reference() : QString()),
        field(entry.Title()),
        number(entry.Duration()),
        number(entry.SecondsPlayed()),
        field(entry.ScheduleReference()),
        QString::number(entry.Player()),
        QString::number(entry.LogReference(), 'f', 0),
        QString::number(entry.Location()),
        field(entry.CurrentUser()),
        number(entry.ItemValue()),
        QString::fromLatin1(entry.HardwareState().toHex()),
        field(entry.DatabaseName()),
        QString::number(entry.Flags()),
        field(entry.OnAirReference()),
    };
    return fields.join(QLatin1Char('\t'));
}

bool cPlayoutLogging::AddPlayLogEntry(const IPlayLogEntry& entry) {
    const SDDateTime start = entry.StartDateTime();
    // An entry without a date is refused, and the folder is created on demand.
    if (!start.hasDate() || !QDir().mkpath(m_folder))
        return false;
    QFile file(FileOfDay(start.Day));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return false;
    const QByteArray line = (LineOf(entry) + QLatin1Char('\n')).toUtf8();
    // Success means the whole line was written and flushed.
    return file.write(line) == line.size() && file.flush();
}

QStringList cPlayoutLogging::PlayLogFiles(std::int32_t firstDay, std::int32_t lastDay) const {
    QStringList files;
    // A negative first day counts from 0, and lastDay before firstDay gives an empty list.
    for (std::int32_t day = std::max(firstDay, 0); day <= lastDay; ++day) {
        if (QFile::exists(FileOfDay(day)))
            files.append(FileOfDay(day));
    }
    return files;
}
