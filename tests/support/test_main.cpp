#include "IGeneralUtility.h"
#include "TestEnvironment.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("TavrinTests"));
    IGeneralUtility::SetApplication(
        {QStringLiteral("Tavrin Tests"), QString(), QString()});
    testing::InitGoogleTest(&argc, argv);
    TestEnvironment::install();
    return RUN_ALL_TESTS();
}
