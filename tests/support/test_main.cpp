#include "TestEnvironment.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("TavrinTests"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tavrin Tests"));
    testing::InitGoogleTest(&argc, argv);
    TestEnvironment::install();
    return RUN_ALL_TESTS();
}
