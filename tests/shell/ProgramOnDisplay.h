#pragma once

#include "NetworkProgramUnderTest.h"
#include "VirtualDisplay.h"

#include <QTest>

#include <gtest/gtest.h>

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

    VirtualDisplay display;
    NetworkProgramUnderTest program;
};
