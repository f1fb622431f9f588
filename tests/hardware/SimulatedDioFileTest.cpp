/*
 * Checks a simulated digital I/O driver that reads its boards from an INI file. A device section
 * gives the board ID, the list of ports and the input values. Every read goes back to the file, so
 * a change written in between is seen, and outputs are written to a second file beside it.
 */
#include "IniFile.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "cSimulatedDioFile.h"

#include <gtest/gtest.h>

TEST(SimulatedDioFile, BoardsComeFromTheFileAndInputsAreReadAgainAtEveryRead) {
    const QString path = TestEnvironment::dataRoot() + QStringLiteral("/dio.ini");
    // Blanks after commas in Ports are accepted, so 0, 1,3 reads as the ports 0, 1 and 3.
    TestFiles::write(path, "[Device2]\nBoardID=6\nInputs=0\nOutputs=0\nPorts=0, 1,3\nPort0=5\n");
    cSimulatedDioFile driver(path);
    std::int32_t handle = 0;
    // The file has no section for device 0, so opening it returns a nonzero code.
    EXPECT_NE(driver.DeviceOpen(0, handle), 0) << "no such device in the file";
    ASSERT_EQ(driver.DeviceOpen(2, handle), 0);
    IDioDriver::Features features;
    ASSERT_EQ(driver.DeviceGetFeatures(handle, features), 0);
    EXPECT_EQ(features.BoardID, 6);
    std::vector<std::int16_t> ports;
    ASSERT_EQ(driver.DioGetConfig(handle, ports), 0);
    EXPECT_EQ(ports, (std::vector<std::int16_t>{0, 1, 3}));

    std::uint16_t value = 0;
    ASSERT_EQ(driver.DioReadPortByte(handle, 0, value), 0);
    EXPECT_EQ(value, 5);
    IniFile ini(path);
    ASSERT_TRUE(ini.load());
    // The file is changed after the first read without reopening the device, and the next read
    // gives 3.
    ini.writeString(QStringLiteral("Device2"), QStringLiteral("Port0"), QStringLiteral("3"));
    ASSERT_TRUE(ini.save());
    ASSERT_EQ(driver.DioReadPortByte(handle, 0, value), 0);
    EXPECT_EQ(value, 3);

    // Outputs go beside the file, which stays as the test wrote it.
    ASSERT_EQ(driver.DioWritePortByte(handle, 1, 255, 9), 0);
    IniFile outputs(path + QStringLiteral(".outputs"));
    ASSERT_TRUE(outputs.load());
    EXPECT_EQ(outputs.readInt(QStringLiteral("Device2"), QStringLiteral("Output1"), -1), 9);
    EXPECT_TRUE(driver.Calls.isEmpty()) << "a running program keeps no record of its calls";
}
