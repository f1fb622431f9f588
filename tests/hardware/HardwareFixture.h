#pragma once

#include "Clock.h"
#include "Hardware3_FN.h"
#include "HardwareDrivers.h"
#include "IHardware3Callback.h"
#include "IJoystickDriver.h"
#include "cSimulatedDioDriver.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <map>

// Records every callback as "pre c-l v", "post c-l v" and "process c-l", in order. A test may
// cancel or replace the state before a change, or act inside ProcessHardware.
class RecordingCallback : public IHardware3Callback {
public:
    QStringList calls;
    bool cancel = false;
    std::int32_t replaceWith = -1;
    std::function<void(int, int)> onProcess;

    void ProcessHardware(std::int16_t card, std::int16_t line) override {
        calls.append(QStringLiteral("process %1-%2").arg(card).arg(line));
        if (onProcess)
            onProcess(card, line);
    }
    void PreSetHardware(std::int16_t card, std::int16_t line, std::int32_t& value,
                        bool& cancelChange) override {
        calls.append(QStringLiteral("pre %1-%2 %3").arg(card).arg(line).arg(value));
        if (replaceWith >= 0)
            value = replaceWith;
        cancelChange = cancel;
    }
    void PostSetHardware(std::int16_t card, std::int16_t line, std::int32_t value) override {
        calls.append(QStringLiteral("post %1-%2 %3").arg(card).arg(line).arg(value));
    }
};

// Joysticks whose capabilities and positions a test sets.
class FakeJoystickDriver : public IJoystickDriver {
public:
    int devices = 1;
    std::map<int, Capabilities> caps;
    std::map<int, Position> positions;
    bool readable = true;

    int NumDevs() override { return devices; }
    bool GetDevCaps(int id, Capabilities& out) override {
        const auto found = caps.find(id);
        if (found == caps.end())
            return false;
        out = found->second;
        return true;
    }
    bool GetPosition(int id, Position& out) override {
        if (!readable)
            return false;
        out = positions[id];
        return true;
    }
};

// An empty line table, the callback recorder registered, a simulated I/O card driver and fake
// joysticks installed, and the clock in manual mode at 09:00:00.000.
class HardwareFixture : public testing::Test {
protected:
    void SetUp() override {
        Hardware3_FN::ResetHardwareCards();
        gHardwareCallback = &callback;
        auto dioDriver = std::make_unique<cSimulatedDioDriver>();
        dio = dioDriver.get();
        HardwareDrivers::SetDio(std::move(dioDriver));
        auto joystickDriver = std::make_unique<FakeJoystickDriver>();
        joystick = joystickDriver.get();
        HardwareDrivers::SetJoystick(std::move(joystickDriver));
        Clock::setManual(QDateTime(QDate(2010, 11, 15), QTime(9, 0)));
    }
    void TearDown() override {
        gHardwareCallback = nullptr;
        HardwareDrivers::SetDio(nullptr);
        HardwareDrivers::SetJoystick(nullptr);
        Hardware3_FN::ResetHardwareCards();
    }

    static HWCard& card(int n) { return Hardware3_FN::Card(n); }
    static HWLine& line(int n, int m) { return Hardware3_FN::Card(n).Line(m); }
    // A card of the type with its line counts set.
    static HWCard& makeCard(int n, std::int32_t type, std::int32_t reference = 0) {
        HWCard& c = card(n);
        c.Type = type;
        c.Reference = reference;
        Hardware3_FN::GetNumberHardwareLines(c, true);
        return c;
    }

    // A board of the simulated driver: plain (inputs and outputs) or with programmable ports.
    cSimulatedDioDriver::Board& addBoard(std::int32_t device, std::int32_t boardID,
                                         std::int16_t inputs, std::int16_t outputs,
                                         std::vector<std::int16_t> ports = {}) {
        cSimulatedDioDriver::Board board;
        board.Info.BoardID = boardID;
        board.Info.DigitalInputChannels = inputs;
        board.Info.DigitalOutputChannels = outputs;
        board.PortConfig = std::move(ports);
        return dio->AddBoard(device, board);
    }

    RecordingCallback callback;
    cSimulatedDioDriver* dio = nullptr;
    FakeJoystickDriver* joystick = nullptr;
};
