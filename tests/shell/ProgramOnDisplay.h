#pragma once

#include "DataRoot.h"
#include "NetworkProgramUnderTest.h"
#include "ProcessSignal.h"
#include "SimulatedDioCard.h"
#include "VirtualDisplay.h"
#include "cSimulatedDioFile.h"

#include <QTest>

#include <gtest/gtest.h>

#include <csignal>

// How a test ends the program: SIGTERM, File > Exit, or the main window's close box; the last
// two answer the quit question Yes, as the operator does.
enum class Ending { Signal, ExitMenu, CloseBox };

// Names the test cases of each ending.
inline const char* EndingName(Ending ending) {
    switch (ending) {
    case Ending::Signal:
        return "Sigterm";
    case Ending::ExitMenu:
        return "FileExit";
    case Ending::CloseBox:
        break;
    }
    return "CloseBox";
}

// The built network program shown on an X display of the test's own, listening on a loopback
// address of its own. A test makes the profile and starts the program; it is stopped at the end.
class ProgramOnDisplay : public testing::Test {
protected:
    explicit ProgramOnDisplay(int host) : program(RunLoopbackAddress(host)) {}

    void SetUp() override {
        if (!display.IsRunning())
            GTEST_SKIP() << "no X display of the test's own can run here (Xvfb, xdotool)";
        program.setDisplay(display.Name());
    }
    void TearDown() override { program.stop(); }

    // The main window once the start-up has shown it, with the focus; empty when it did not show.
    QString focusedMainWindow() {
        if (!QTest::qWaitFor([&] { return program.debugLog().contains("Main window shown"); },
                             NetworkProgramUnderTest::kStartMs))
            return QString();
        const QString window =
            display.WaitForWindow("Tavrin Network", NetworkProgramUnderTest::kStartMs);
        return !window.isEmpty() && display.Focus(window) ? window : QString();
    }

    // Ends the program that way and waits for its end: status 0, and the unload ran whole before
    // the program finished, in the debug log from logFrom on (a run of its own on a data root
    // used before).
    void end(Ending ending, qsizetype logFrom = 0) {
        switch (ending) {
        case Ending::Signal:
            ASSERT_TRUE(ProcessSignal::Send(program.process(), SIGTERM))
                << ProcessSignal::EndedEarly(program.process()).toStdString();
            break;
        case Ending::ExitMenu:
            ASSERT_TRUE(display.Focus(mainWindow));
            ASSERT_TRUE(display.Key("alt+f"));
            ASSERT_TRUE(display.Key("x"));
            answerTheQuitQuestion();
            break;
        case Ending::CloseBox:
            ASSERT_TRUE(display.CloseBox(mainWindow));
            answerTheQuitQuestion();
            break;
        }
        QProcess& process = program.process();
        ASSERT_TRUE(process.waitForFinished(60000)) << program.debugLog().right(3000).toStdString();
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit)
            << program.debugLog().right(3000).toStdString();
        EXPECT_EQ(process.exitCode(), 0) << program.debugLog().right(3000).toStdString();
        const QString log = program.debugLog().mid(logFrom);
        const qsizetype started = log.indexOf("Start frmMain.Unload");
        EXPECT_GE(started, 0) << log.right(3000).toStdString();
        EXPECT_LT(started, log.indexOf("Finish frmMain.Unload")) << log.right(3000).toStdString();
        EXPECT_LT(log.indexOf("Finish frmMain.Unload"), log.lastIndexOf("Finish TavrinNet3"));
    }

    // Runs write with the data root pointing at the program's, as the stores it writes expect.
    template <class Write> auto onProgramRoot(Write write) const {
        const QString previous = DataRoot::root();
        DataRoot::setRoot(program.root());
        auto result = write();
        DataRoot::setRoot(previous);
        return result;
    }

    // The program's card 1 is a simulated digital I/O card with its lines as setLines makes
    // them (1 to 8 inputs, 9 to 16 outputs), its inputs all off.
    void useSimulatedCard(const QString& profile, const std::function<void(HWCard&)>& setLines) {
        ASSERT_TRUE(onProgramRoot([&] { return SimulatedDioCard::writeTable(profile, setLines); }));
        setInputs(0);
        program.setEnvironment(cSimulatedDioFile::kEnvironmentVariable, cardFile());
    }
    QString cardFile() const { return program.root() + "/dio.ini"; }
    void setInputs(int lines) { SimulatedDioCard::setInputs(cardFile(), lines); }
    // The output lines 9 to 16 as bits, as the program last set them.
    int outputs() const {
        IniFile card(cardFile() + ".outputs");
        card.load();
        return card.readInt("Device0", "Output0", 0);
    }

    VirtualDisplay display;
    NetworkProgramUnderTest program;
    // The main window as focusedMainWindow() found it.
    QString mainWindow;

private:
    void answerTheQuitQuestion() {
        const QString box = display.WaitForAnotherWindow(
            QStringLiteral("Tavrin Network"), mainWindow, NetworkProgramUnderTest::kStartMs);
        ASSERT_FALSE(box.isEmpty())
            << "no quit question: " << program.debugLog().right(3000).toStdString();
        ASSERT_TRUE(display.Focus(box));
        ASSERT_TRUE(display.Key("y"));
    }
};
