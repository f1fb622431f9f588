#pragma once

#include "DataRoot.h"
#include "IGeneralUtility.h"
#include "TestEnvironment.h"
#include "bwGeneral.h"

#include <QFile>
#include <QRegularExpression>

// The debug log on at its fullest for one test, in the test's data root; text() reads it back.
class DebugLogCapture {
public:
    DebugLogCapture() {
        bwGeneral::ResetDebugLogState();
        IGeneralUtility::SetApplication({"Tavrin Tests", DataRoot::programFolder(), "TavrinTests"});
        IGeneralUtility::SetDebugPath(TestEnvironment::dataRoot() + "/logs/");
        IGeneralUtility::SetDebugLevel(10);
    }
    ~DebugLogCapture() {
        IGeneralUtility::SetDebugLevel(0);
        IGeneralUtility::SetDebugPath(QString());
    }
    DebugLogCapture(const DebugLogCapture&) = delete;
    DebugLogCapture& operator=(const DebugLogCapture&) = delete;

    QString text() const {
        bwGeneral::FlushDebugLog();
        QFile file(bwGeneral::CurrentDebugLogFile());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // The indentation steps of the first line that reads exactly this text; -1 when none does.
    int IndentOf(const QString& line) const {
        static const QRegularExpression entry(
            QStringLiteral(R"(^\d\d:\d\d:\d\d(?: [ \d]{10} [ \d]{10})? ( *)(.*)$)"));
        for (const QString& written : text().split(QStringLiteral("\r\n"))) {
            const QRegularExpressionMatch match = entry.match(written);
            if (match.hasMatch() && match.captured(2) == line)
                return int(match.capturedLength(1) / 4);
        }
        return -1;
    }
};
