#pragma once

#include "LogSink.h"

#include <QString>
#include <QStringList>

// What the platform's parts report for the debug log while one lives.
class ReportedLines {
public:
    ReportedLines() {
        LogSink::Install([this](const QString& text) { m_lines.append(text); }, {});
    }
    ~ReportedLines() { LogSink::Install({}, {}); }
    ReportedLines(const ReportedLines&) = delete;
    ReportedLines& operator=(const ReportedLines&) = delete;

    QString text() const { return m_lines.join(QLatin1Char('\n')); }
    void clear() { m_lines.clear(); }

private:
    QStringList m_lines;
};
