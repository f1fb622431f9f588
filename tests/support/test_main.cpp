/*
 * Test entry point: it sets up a Qt application on the offscreen platform under the test program's
 * name, then hands over to Google Test.
 */
#include "IGeneralUtility.h"
#include "ProgramApplication.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // This must be set before the application object exists, since that is when the platform
    // plugin is chosen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ProgramApplication application(argc, argv);
    ProgramApplication::setApplicationName(QStringLiteral("TavrinTests"));
    IGeneralUtility::SetApplication({QStringLiteral("Tavrin Tests"), QString(), QString()});
    testing::InitGoogleTest(&argc, argv);
    // Installed after gtest has parsed its arguments and before any test runs.
    TestEnvironment::install();
    return RUN_ALL_TESTS();
}
