#include "ControllerDemo.h"
#include "ControllerFixture.h"
#include "cQVTFileSource.h"

#include <gtest/gtest.h>

namespace {

using namespace ControllerFixture;

TEST(ControllerDemo, TheSourceMovesOnEveryMinuteAndHoldsThreeItems) {
    const QDateTime ten(QDate(2025, 3, 12), QTime(10, 0, 0));
    EXPECT_EQ(ControllerDemo::SourceText(ten), ControllerDemo::SourceText(ten.addSecs(59)));
    EXPECT_NE(ControllerDemo::SourceText(ten), ControllerDemo::SourceText(ten.addSecs(60)));
    // The next item of one minute is the current item of the next.
    EXPECT_EQ(ControllerDemo::SourceText(ten).split('\n').at(1),
              ControllerDemo::SourceText(ten.addSecs(60)).split('\n').at(0));
}

TEST(ControllerDemo, SetupMakesACompleteProfileThatReadsThreeItemsAndKeepsAGivenServer) {
    TestFiles::write(profileFile("Split1.ini"), "[QVT]\nServerName=qvt-studio\nControlPort=4\n");
    ASSERT_TRUE(ControllerDemo::Setup(kProfile));
    controller::cSettings& settings = loadSettings();
    EXPECT_EQ(settings.QVTServerName(), "qvt-studio");
    EXPECT_EQ(settings.QVTControlPort(), 4);
    EXPECT_EQ(settings.NetworkControl().SerialMonitorPort(), ControllerDemo::kMonitorPort);
    EXPECT_EQ(settings.NetworkControl().SerialProfileMode(), spmRCS);
    ASSERT_TRUE(settings.CheckQVTSource());
    EXPECT_EQ(settings.GetCurrentQVTItems()->Count(), 3);
    EXPECT_FALSE(settings.GetCurrentQVTItems()->Item(1)->Title().isEmpty());
    NetQVTController3_FN::gSettings.reset();
}

} // namespace
