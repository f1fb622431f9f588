#include "TestEnvironment.h"
#include "cComediDioDriver.h"
#include "cLinuxJoystickDriver.h"

#include <QDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/joystick.h>
#include <sys/stat.h>
#include <unistd.h>

TEST(ComediDioDriverTest, AMissingDeviceIsReportedAsNoDevice) {
    // A folder without comedi devices stands for a machine without a card.
    cComediDioDriver driver(TestEnvironment::dataRoot());
    std::int32_t handle = 0;
    // A failed open leaves the handle at 0, and a negative device number is also reported as no
    // device.
    const std::int32_t rc = driver.DeviceOpen(0, handle);
    EXPECT_EQ(rc, cComediDioDriver::kNoDevice);
    EXPECT_EQ(handle, 0);
    EXPECT_TRUE(driver.GetErrorMessage(rc).startsWith("No device"))
        << driver.GetErrorMessage(rc).toStdString();
    EXPECT_EQ(driver.DeviceOpen(-1, handle), cComediDioDriver::kNoDevice);
    std::uint16_t value = 0;
    // Handle 1 was never given out, so both reading and closing report a bad handle.
    EXPECT_EQ(driver.DioReadPortByte(1, 0, value), cComediDioDriver::kBadHandle);
    EXPECT_EQ(driver.DeviceClose(1), cComediDioDriver::kBadHandle);
}

TEST(ComediDioDriverTest, AFileThatIsNoComediDeviceIsNotACard) {
    const QString folder = TestEnvironment::dataRoot();
    QFile file(folder + "/comedi3");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    cComediDioDriver driver(folder);
    std::int32_t handle = 0;
    // An empty ordinary file named comedi3 is no card, so opening device 3 must return a nonzero
    // code.
    EXPECT_NE(driver.DeviceOpen(3, handle), 0);
}

// Angles in hundredths of a degree: straight up (y negative) is 0, right is 9000, and the
// diagonals fall halfway between. Going by the table, only each axis's sign counts, so (-1, 1) is
// down-left, 22500.
TEST(LinuxJoystickDriverTest, HatAxesGiveTheEightDirectionsAndCentre) {
    const struct {
        int x, y;
        std::uint32_t pov;
    } cases[] = {{0, 0, IJoystickDriver::kPOVCentred},
                 {0, -32767, 0},
                 {32767, 0, 9000},
                 {0, 32767, 18000},
                 {-32767, 0, 27000},
                 {32767, -32767, 4500},
                 {32767, 32767, 13500},
                 {-1, 1, 22500},
                 {-5, -5, 31500}};
    for (const auto& c : cases)
        EXPECT_EQ(cLinuxJoystickDriver::POVFromHat(c.x, c.y), c.pov) << c.x << "," << c.y;
}

class LinuxJoystickFifoTest : public testing::Test {
protected:
    // Each test makes its own input folder with a FIFO named js0 for the driver to find.
    void SetUp() override {
        folder = TestEnvironment::dataRoot() + "/input";
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_EQ(mkfifo((folder + "/js0").toLocal8Bit().constData(), 0600), 0);
    }
    void TearDown() override {
        if (writer >= 0)
            close(writer);
    }
    void openWriter() {
        // Opening a FIFO for writing with O_NONBLOCK fails when no one has it open for reading, so
        // this succeeds only once the driver holds js0 open.
        writer = open((folder + "/js0").toLocal8Bit().constData(), O_WRONLY | O_NONBLOCK);
        ASSERT_GE(writer, 0);
    }
    void send(std::uint8_t type, std::uint8_t number, std::int16_t value) {
        js_event event{};
        event.type = type;
        event.number = number;
        event.value = value;
        // Each write is one whole js_event record, which the driver reads as one event.
        ASSERT_EQ(write(writer, &event, sizeof event), static_cast<ssize_t>(sizeof event));
    }

    QString folder;
    int writer = -1;
};

TEST_F(LinuxJoystickFifoTest, ButtonEventsAreReadWithoutBlocking) {
    cLinuxJoystickDriver driver(folder);
    EXPECT_EQ(driver.NumDevs(), 1);
    IJoystickDriver::Capabilities caps;
    EXPECT_FALSE(driver.GetDevCaps(0, caps)) << "a pipe answers no joystick questions";
    openWriter();
    IJoystickDriver::Position position;
    ASSERT_TRUE(driver.GetPosition(0, position)) << "nothing waiting: the last state, at once";
    EXPECT_EQ(position.Buttons, 0u);
    // An init record for button 0, button 2 pressed, then button 0 pressed and released: only bit
    // 2 stays set, giving 0b100.
    send(JS_EVENT_BUTTON | JS_EVENT_INIT, 0, 0);
    send(JS_EVENT_BUTTON, 2, 1);
    send(JS_EVENT_BUTTON, 0, 1);
    send(JS_EVENT_BUTTON, 0, 0);
    ASSERT_TRUE(driver.GetPosition(0, position));
    EXPECT_EQ(position.Buttons, 0b100u);
    EXPECT_EQ(position.POV, IJoystickDriver::kPOVCentred);
    // There is no js1 in the folder, so joystick 1 has no position.
    EXPECT_FALSE(driver.GetPosition(1, position)) << "no js1";
}
