#pragma once

#include "DataRoot.h"
#include "IGeneralUtility.h"
#include "TestEnvironment.h"
#include "bwGeneral.h"

#include <QFile>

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
        QFile file(bwGeneral::CurrentDebugLogFile());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
};
