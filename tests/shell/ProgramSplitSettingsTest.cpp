// The built network program on a profile whose third split was never set up, on an X display of
// the test's own: the split's settings dialog opens during the start-up; filled in and confirmed
// the program runs with three splits, cancelled it ends and says why.
#include "ProgramOnDisplay.h"

#include <QDir>
#include <QTcpSocket>

namespace {

constexpr const char* kDialogTitle = "Split Settings : Split 3";

class ProgramSplitSettings : public ProgramOnDisplay {
protected:
    ProgramSplitSettings() : ProgramOnDisplay(31) {}

    void SetUp() override {
        ProgramOnDisplay::SetUp();
        if (IsSkipped())
            return;
        program.keepStandardError();
        ASSERT_TRUE(
            program.makeProfile(NetworkProgramUnderTest::shortDemo("Third"),
                                {{"General/NumberSplits", "3"}, {"Network/AllowTCPControl", "1"}}));
        program.start();
        // The dialog carries its own title, and no more.
        dialog = display.WaitForWindow(kDialogTitle, NetworkProgramUnderTest::kStartMs);
        ASSERT_FALSE(dialog.isEmpty())
            << "no dialog on " << display.Name().toStdString()
            << (program.running() ? ", the program still running" : ", the program ended")
            << "; its standard error:\n"
            << standardError().toStdString() << program.debugLog().right(2000).toStdString();
        ASSERT_TRUE(display.Focus(dialog));
    }

    QString standardError() {
        m_error += QString::fromLocal8Bit(program.process().readAllStandardError());
        return m_error;
    }

    QString dialog;

private:
    QString m_error;
};

TEST_F(ProgramSplitSettings, FilledInAndConfirmedTheProgramRunsWithThreeSplits) {
    const QString incoming = program.root() + "/Split3Incoming";
    ASSERT_TRUE(QDir().mkpath(incoming));
    // The box of the folder to check for new logs, on the General tab the dialog opens on.
    ASSERT_TRUE(display.Click(dialog, 200, 255));
    ASSERT_TRUE(display.Type(incoming));
    ASSERT_TRUE(display.Key("Return"));

    ASSERT_TRUE(QTest::qWaitFor([&] { return program.debugLog().contains("Main window shown"); },
                                NetworkProgramUnderTest::kStartMs))
        << standardError().toStdString();
    EXPECT_EQ(program.files("Split3.ini").contains("SourceDirectory=" + incoming), true)
        << program.files("Split3.ini").toStdString();

    // Split 3 has its window, and with it its command server, which listens once the start-up's
    // work is done.
    QTcpSocket client;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            client.abort();
            client.connectToHost(program.address(), 6953);
            return client.waitForConnected(1000);
        },
        10000));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return client.bytesAvailable() > 0 || client.waitForReadyRead(100); }, 10000));
    EXPECT_TRUE(client.readAll().startsWith("+Connected"));
    EXPECT_TRUE(program.running());
}

TEST_F(ProgramSplitSettings, CancelledTheProgramEndsNonZeroAndSaysWhyOnStandardError) {
    ASSERT_TRUE(display.Key("Escape"));
    const QString reason =
        "Tavrin Network v3 did not start: the profile 'Third' could not be loaded: the settings of "
        "Split 3 were cancelled, and it has no directory to check for new log files";
    ASSERT_TRUE(QTest::qWaitFor([&] { return standardError().contains(reason); },
                                NetworkProgramUnderTest::kStartMs))
        << standardError().toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return program.debugLog().contains(reason); }, 10000));
    // The same words wait in a box on the screen until the operator answers it with Enter.
    EXPECT_TRUE(program.running());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return display.Key("Return") && program.process().waitForFinished(1000); }, 30000));
    EXPECT_EQ(program.process().exitStatus(), QProcess::NormalExit);
    EXPECT_NE(program.process().exitCode(), 0);
}

} // namespace
