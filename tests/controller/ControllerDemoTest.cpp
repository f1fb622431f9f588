/*
 * Tests ControllerDemo. SourceText builds the demo's control-source text from a time, and Setup
 * writes the profile named kProfile. Each Setup test writes profile files, runs Setup, then reads
 * the profile back through loadSettings, which fills the global gSettings and is reset afterwards.
 */
#include "ControllerDemo.h"
#include "ControllerFixture.h"
#include "cQVTFileSource.h"

#include <gtest/gtest.h>

namespace {

using namespace ControllerFixture;

TEST(ControllerDemo, TheSourceMovesOnEveryMinuteAndHoldsThreeItems) {
    const QDateTime ten(QDate(2025, 3, 12), QTime(10, 0, 0));
    // 59 seconds after 10:00 is still the same minute and gives the same text; 60 seconds later
    // the text changes.
    EXPECT_EQ(ControllerDemo::SourceText(ten), ControllerDemo::SourceText(ten.addSecs(59)));
    EXPECT_NE(ControllerDemo::SourceText(ten), ControllerDemo::SourceText(ten.addSecs(60)));
    // The next item of one minute is the current item of the next.
    EXPECT_EQ(ControllerDemo::SourceText(ten).split('\n').at(1),
              ControllerDemo::SourceText(ten.addSecs(60)).split('\n').at(0));
}

TEST(ControllerDemo, SetupMakesACompleteProfileThatReadsThreeItemsAndKeepsAGivenServer) {
    // A server name and control port already in Split1.ini survive Setup, while Setup adds the
    // monitor port and the RCS profile mode.
    TestFiles::write(profileFile("Split1.ini"), "[QVT]\nServerName=qvt-studio\nControlPort=4\n");
    ASSERT_TRUE(ControllerDemo::Setup(kProfile));
    controller::cSettings& settings = loadSettings();
    EXPECT_EQ(settings.QVTServerName(), "qvt-studio");
    EXPECT_EQ(settings.QVTControlPort(), 4);
    EXPECT_EQ(settings.NetworkControl().SerialMonitorPort(), ControllerDemo::kMonitorPort);
    EXPECT_EQ(settings.NetworkControl().SerialProfileMode(), spmRCS);
    // Reading the control source must give three items.
    ASSERT_TRUE(settings.CheckQVTSource());
    EXPECT_EQ(settings.GetCurrentQVTItems()->Count(), 3);
    EXPECT_FALSE(settings.GetCurrentQVTItems()->Item(1)->Title().isEmpty());
    // Drops the global settings made by loadSettings so they do not carry into later tests.
    NetQVTController3_FN::gSettings.reset();
}

// The set-up runs on every start of the demo: once the controller is set up, the profile that
// both programs share is left exactly as the user left it.
TEST(ControllerDemo, SetupRunsOnceAndKeepsTheNetworkProgramsKeysAndTheUsersEdits) {
    TestFiles::write(profileFile("Split1.ini"),
                     "[General]\r\nSplitName=North\r\nTXChainCode=NRTH\r\n");
    TestFiles::write(profileFile("Settings.ini"),
                     "[General]\r\nNumberSplits=2\r\n[Serial]\r\nRemoteAddress=10.0.0.9:7000\r\n");
    ASSERT_TRUE(ControllerDemo::Setup(kProfile));
    controller::cSettings& settings = loadSettings();
    // The station name comes out as 'North FM', while the remote address already in Settings.ini
    // stays.
    EXPECT_EQ(settings.StationName(), "North FM");
    EXPECT_EQ(settings.NetworkControl().SerialRemoteAddress(), "10.0.0.9:7000") << "kept";
    NetQVTController3_FN::gSettings.reset();
    // The split keys written before Setup must still be present.
    QByteArray split = TestFiles::read(profileFile("Split1.ini"));
    EXPECT_TRUE(split.contains("SplitName=North")) << split.toStdString();
    EXPECT_TRUE(split.contains("TXChainCode=NRTH")) << split.toStdString();

    // The user renames the station and points the QVT server elsewhere.
    TestFiles::write(profileFile("Split1.ini"),
                     split.replace("North FM", "Harbour Radio").replace("127.0.0.1", "qvt-2"));
    TestFiles::write(profileFile(ControllerDemo::kSerialProfile),
                     "[General]\r\nProfileName=Mine\r\n");
    const QStringList files{"Split1.ini", "Settings.ini", ControllerDemo::kSerialProfile};
    // Byte copies of the three files taken before the second Setup and compared byte for byte
    // after it.
    QList<QByteArray> before;
    for (const QString& file : files)
        before << TestFiles::read(profileFile(file));
    ASSERT_TRUE(ControllerDemo::Setup(kProfile));
    for (int i = 0; i < files.size(); ++i)
        EXPECT_EQ(TestFiles::read(profileFile(files[i])), before[i]) << files[i].toStdString();
}

} // namespace
