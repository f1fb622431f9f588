#pragma once

#include "DataRoot.h"
#include "IGeneralUtility.h"
#include "TestEnvironment.h"
#include "bwGeneral.h"

#include <QFile>

// Turns the debug log on for one test, into the test's data root, and reads back what it got.
class DebugCapture {
public:
    DebugCapture() {
        bwGeneral::ResetDebugLogState();
        IGeneralUtility::SetApplication({"Tavrin Tests", DataRoot::programFolder(), "TavrinTests"});
        IGeneralUtility::SetDebugPath(TestEnvironment::dataRoot() + "/logs/");
        IGeneralUtility::SetDebugLevel(10);
    }
    ~DebugCapture() {
        IGeneralUtility::SetDebugLevel(0);
        IGeneralUtility::SetDebugPath(QString());
    }
    DebugCapture(const DebugCapture&) = delete;
    DebugCapture& operator=(const DebugCapture&) = delete;

    QString text() const {
        bwGeneral::FlushDebugLog();
        QFile file(bwGeneral::CurrentDebugLogFile());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
};
