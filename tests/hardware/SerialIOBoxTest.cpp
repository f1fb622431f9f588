/*
 * Drives a serial I/O box through a fake serial device and the hardware manager. The tests check
 * the text the box is sent: a configuration on load, a write of the output bits when they change,
 * and a read request on each poll. They also check how input messages coming back set the card's
 * input lines and call the process hook. The parsing of a single input message is checked on its
 * own first. Ports that cannot open are checked for the message shown, or the one held during
 * start-up, and for the reason given when another account may not open the port.
 */
#include "DeviceAccess.h"
#include "FakeSerialBox.h"
#include "HardwareFixture.h"
#include "OtherAccount.h"
#include "ProgramStartup.h"
#include "TestEnvironment.h"
#include "cHardwareManager.h"
#include "cSerialIOBox.h"

#include <grp.h>
#include <sys/stat.h>

using namespace Hardware3_FN;

TEST(SerialIOBoxValueTest, InputValuesAreWholeNumbersKeptToEightBits) {
    const struct {
        const char* message;
        int value;
    } cases[] = {{"!I3\r", 3},
                 {"!I255\r", 255},
                 {"!I256\r", 0},
                 {"!I257\r", 1},
                 {"!I\r", 0},
                 {"!IX5\r", 0},
                 {"!I12AB\r", 12},
                 {"!I2.5\r", 2},
                 {"!I3.5\r", 4},
                 {"!I1.2.3\r", 1},
                 {"!I99999999999999999999\r", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(cSerialIOBox::InputValue(QString::fromLatin1(c.message)), c.value) << c.message;
    // Too long to read as a number: no value, rather than an undefined conversion.
    EXPECT_EQ(cSerialIOBox::InputValue("!I" + QString(400, '9') + "\r"), std::nullopt);
}

class SerialIOBoxTest : public HardwareFixture {
protected:
    void SetUp() override {
        HardwareFixture::SetUp();
        // Stops the test when the fake device could not be made, before any card tries to use it.
        ASSERT_TRUE(box.ok());
        box.attachAs(1);
        manager.SetPollInterval(0);
    }
    // Card 1 on COM1: the lines given are inputs, the others outputs.
    void serialCard(const QList<int>& inputs) {
        makeCard(1, hwCardSerial, 1);
        for (int m = 1; m <= 8; ++m)
            line(1, m).LineType = inputs.contains(m) ? hwLineInput : hwLineOutput;
    }
    void poll() { manager.UpdateHardware(3); }
    // Waits up to five seconds for the process hook to have been called count times. It returns
    // false on timeout, because the calls come from the box's reads while the event loop runs.
    bool waitForCalls(int count) {
        return QTest::qWaitFor([&] { return callback.calls.size() >= count; }, 5000);
    }

    FakeSerialBox box;
    cHardwareManager manager;
};

TEST_F(SerialIOBoxTest, TheBoxIsConfiguredOnceWrittenOnChangeAndAskedEveryPoll) {
    serialCard({1, 2, 3, 4});
    manager.LoadSettings(true);
    ASSERT_TRUE(box.waitForMessages(1));
    EXPECT_EQ(box.messages, QStringList{"!C15"});
    ASSERT_TRUE(SetHardware(5, hwOn));
    ASSERT_TRUE(SetHardware(7, hwOn));
    poll();
    poll();
    poll();
    ASSERT_TRUE(box.waitForMessages(5));
    EXPECT_EQ(box.messages, QStringList({"!C15", "!W80", "!R", "!R", "!R"}));
}

// The program's end switches its lines off and closes the box before the next poll: the last
// outputs reach the box first.
TEST_F(SerialIOBoxTest, OutputsSwitchedJustBeforeTheBoxClosesReachIt) {
    serialCard({1, 2, 3, 4});
    manager.LoadSettings(true);
    ASSERT_TRUE(SetHardware(5, hwOn));
    poll();
    ASSERT_TRUE(box.waitFor("!W16"));
    ASSERT_TRUE(SetHardware(5, hwOff));
    // CloseCards must send the cleared outputs, !W0, before the port closes. On failure the
    // assertion prints every message that was sent.
    manager.CloseCards();
    EXPECT_TRUE(box.waitFor("!W0")) << box.messages.join('|').toStdString();
}

TEST_F(SerialIOBoxTest, ABoxWithoutInputsIsNeverAskedForThem) {
    serialCard({});
    line(1, 8).ActiveLow = true;
    manager.LoadSettings(true);
    poll();
    poll();
    ASSERT_TRUE(SetHardware(1, hwOn));
    poll();
    ASSERT_TRUE(box.waitFor("!W129"));
    EXPECT_EQ(box.messages, QStringList({"!C0", "!W128", "!W129"}));
}

TEST_F(SerialIOBoxTest, InputMessagesSetTheInputLinesInAnyLetterCase) {
    serialCard({1, 2, 3, 4});
    line(1, 4).ActiveLow = true;
    manager.LoadSettings(true);
    box.send("!i3\r");
    ASSERT_TRUE(waitForCalls(3));
    EXPECT_EQ(callback.calls, QStringList({"process 1-1", "process 1-2", "process 1-4"}));
    EXPECT_TRUE(line(1, 1).State);
    EXPECT_TRUE(line(1, 2).State);
    EXPECT_FALSE(line(1, 3).State);
    EXPECT_TRUE(line(1, 4).State) << "active-low with its bit clear: active";
}

TEST_F(SerialIOBoxTest, NoiseBeforeTheMessageAndALineFeedAfterItAreDropped) {
    serialCard({1, 2, 3, 4});
    manager.LoadSettings(true);
    box.send("xy!I1\r\n!A\r!N\r");
    ASSERT_TRUE(waitForCalls(1));
    box.send("!I0\r");
    ASSERT_TRUE(waitForCalls(2));
    EXPECT_EQ(callback.calls, QStringList({"process 1-1", "process 1-1"}));
}

TEST_F(SerialIOBoxTest, AMessageSplitOverTwoReadsIsTakenOnceWhenItEnds) {
    serialCard({1, 2, 3, 4});
    manager.LoadSettings(true);
    // A message without its \r stays in the buffer and is not acted on.
    box.send("!I");
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager.SerialBox(1)->Buffer() == "!I"; }, 5000));
    EXPECT_TRUE(callback.calls.isEmpty());
    box.send("5\r");
    ASSERT_TRUE(waitForCalls(2));
    box.send("!I5\r");
    box.send("!I4\r");
    ASSERT_TRUE(waitForCalls(3));
    EXPECT_EQ(callback.calls, QStringList({"process 1-1", "process 1-3", "process 1-1"}));
}

TEST_F(SerialIOBoxTest, AnOutputSwitchedSinceTheLastAnswerIsNotReportedAsAnInput) {
    serialCard({1});
    manager.LoadSettings(true);
    ASSERT_TRUE(SetHardware(6, hwOn));
    callback.calls.clear();
    box.send("!I1\r");
    ASSERT_TRUE(waitForCalls(1));
    box.send("!I1\r!I0\r");
    ASSERT_TRUE(waitForCalls(2));
    EXPECT_EQ(callback.calls, QStringList({"process 1-1", "process 1-1"}));
}

TEST_F(SerialIOBoxTest, MessagesWaitWhileCheckingIsHeldAndTheBufferStaysBounded) {
    serialCard({1, 2, 3, 4});
    manager.LoadSettings(true);
    manager.SetCheckingEnabled(false);
    // While checking is held, 600 four-byte messages (2400 bytes) arrive, followed by an
    // unterminated mark. The buffer stays within kMaxBuffer, still begins on a whole message, and
    // ends with the mark in upper case.
    box.send(QByteArray("!I1\r").repeated(600) + "!imark");
    cSerialIOBox* serial = manager.SerialBox(1);
    ASSERT_NE(serial, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return serial->Buffer().endsWith("!IMARK"); }, 5000));
    EXPECT_LE(serial->Buffer().size(), cSerialIOBox::kMaxBuffer);
    EXPECT_TRUE(serial->Buffer().startsWith("!I1\r"));
    EXPECT_TRUE(callback.calls.isEmpty());
    manager.SetCheckingEnabled(true);
    box.send("\r!I2\r");
    ASSERT_TRUE(QTest::qWaitFor([&] { return line(1, 2).State && !line(1, 1).State; }, 5000));
    EXPECT_TRUE(serial->Buffer().isEmpty());
}

TEST_F(SerialIOBoxTest, APortThatCannotOpenIsReportedAndNotPolled) {
    serialCard({1});
    // Reference 2 points the card at serial port 2, which is set here to a path that does not
    // exist. The failure is shown once, and the box object is kept but left closed.
    card(1).Reference = 2;
    LinkSettings::setSerialDevice(2, TestEnvironment::dataRoot() + "/no-such-port");
    manager.LoadSettings(true);
    ASSERT_EQ(TestEnvironment::shownMessages().size(), 1);
    EXPECT_TRUE(TestEnvironment::shownMessages()[0].text.startsWith(
        "There was a problem opening Serial Port 2 ('" + TestEnvironment::dataRoot() +
        "/no-such-port') for serial I/O card"))
        << TestEnvironment::shownMessages()[0].text.toStdString();
    ASSERT_NE(manager.SerialBox(1), nullptr);
    EXPECT_FALSE(manager.SerialBox(1)->IsOpen());
    poll(); // nothing to poll, nothing fails
}

// While a program starts, the box about the port waits for the start-up's work to be done, so
// that nothing of the station waits for its OK; where no window is, standard error says it.
TEST_F(SerialIOBoxTest, APortThatCannotOpenAtTheStartIsSaidOnceTheStartUpIsDone) {
    // Each pass first records how many messages have been shown, because the list keeps those from
    // the earlier pass.
    for (const bool windowSession : {true, false}) {
        SCOPED_TRACE(windowSession ? "window session" : "headless");
        const qsizetype shown = TestEnvironment::shownMessages().size();
        serialCard({1});
        card(1).Reference = 2;
        const QString port = TestEnvironment::dataRoot() + "/no-such-port";
        LinkSettings::setSerialDevice(2, port);
        // Error boxes are held from here until ReportHeldErrors, so this load shows nothing.
        ProgramStartup::HoldErrorBoxes();
        manager.LoadSettings(true);
        EXPECT_EQ(TestEnvironment::shownMessages().size(), shown);
        testing::internal::CaptureStderr();
        // A window session shows the held error in a box. Without a window, the error goes to
        // standard error and no box is added.
        ProgramStartup::ReportHeldErrors(windowSession);
        const std::string said = testing::internal::GetCapturedStderr();
        const QString named = "opening Serial Port 2 ('" + port + "') for serial I/O card";
        if (windowSession) {
            ASSERT_EQ(TestEnvironment::shownMessages().size(), shown + 1);
            EXPECT_TRUE(TestEnvironment::shownMessages().last().text.contains(named));
        } else {
            EXPECT_EQ(TestEnvironment::shownMessages().size(), shown);
            EXPECT_NE(said.find(named.toStdString()), std::string::npos) << said;
        }
        // Once the start-up is done, a box is a box again.
        manager.LoadSettings(true);
        // The second load shows its error at once in both kinds of session, which is one more
        // message than after the report.
        EXPECT_EQ(TestEnvironment::shownMessages().size(), shown + (windowSession ? 2 : 1));
    }
}

// A port outside the account's groups: the reason says who may open it and what lets the
// account in.
TEST(SerialPortAccess, APortTheAccountMayNotOpenNamesWhoMay) {
    // The test is skipped where another account cannot be used, or where the machine has no
    // account named nobody.
    if (const QString why = OtherAccount::reason(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    const std::optional<OtherAccount> nobody = OtherAccount::named("nobody");
    if (!nobody)
        GTEST_SKIP() << "not run here: the machine has no account 'nobody'";
    FakeSerialBox port;
    ASSERT_TRUE(port.ok());
    // Mode 0600 leaves the port to its owner alone, so nobody is refused. The group is read back
    // from the device because the expected reason must name it.
    ASSERT_EQ(::chmod(QFile::encodeName(port.path()).constData(), 0600), 0);
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(port.path()).constData(), &status), 0);
    const QString group = QString::fromLocal8Bit(::getgrgid(status.st_gid)->gr_name);
    QString said;
    // The reason is made while running as nobody, and it comes back in said.
    EXPECT_TRUE(nobody->run(
        [&](QString& reason) {
            reason = DeviceAccess::Reason(port.path(), "Permission denied");
            return true;
        },
        &said));
    EXPECT_EQ(said, "Permission denied: the account 'nobody' may not read and write '" +
                        port.path() + "' (owner root, group " + group +
                        ", mode 0600). Let the account into the device's group '" + group +
                        "' (and log in again), or have the port set to a device the account "
                        "may use.");
    // Where the account may open it, or the error is another, the error stands alone.
    EXPECT_EQ(DeviceAccess::Reason(port.path(), "Device busy"), "Device busy");
}

TEST_F(SerialIOBoxTest, APortOutsideOneToSixteenIsNeitherOpenedNorReported) {
    serialCard({1});
    // A port of 17 is outside 1 to 16, so no box object is made and no message is shown.
    card(1).Reference = 17;
    manager.LoadSettings(true);
    EXPECT_EQ(manager.SerialBox(1), nullptr);
    EXPECT_TRUE(TestEnvironment::shownMessages().isEmpty());
}
