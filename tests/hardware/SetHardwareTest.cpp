#include "HardwareFixture.h"

#include "DebugCapture.h"
#include "HWAction.h"

using namespace Hardware3_FN;

class SetHardwareTest : public HardwareFixture {
protected:
    void SetUp() override {
        HardwareFixture::SetUp();
        // Cards 1 and 3 are made as serial cards. Card 2 is left as the fixture has it, and the
        // tests treat it as a disabled card.
        makeCard(1, hwCardSerial, 1);
        makeCard(3, hwCardSerial, 2);
    }
};

TEST_F(SetHardwareTest, EachStateSetsTheRecordAndCallsPreThenPostThenProcess) {
    struct Case {
        std::int32_t state;
        bool on, flash, pulse;
    };
    const Case cases[] = {{hwOn, true, false, false},
                          {hwFlash, true, true, false},
                          {hwPulse, true, false, true},
                          {hwOff, false, false, false}};
    // Flash and pulse also switch the line on, and off clears the line along with its flash and
    // pulse.
    for (const Case& c : cases) {
        callback.calls.clear();
        ASSERT_TRUE(SetHardware(5, c.state)) << c.state;
        EXPECT_EQ(callback.calls,
                  QStringList({QStringLiteral("pre 1-5 %1").arg(c.state),
                               QStringLiteral("post 1-5 %1").arg(c.state), "process 1-5"}));
        EXPECT_EQ(line(1, 5).State, c.on) << c.state;
        EXPECT_EQ(line(1, 5).Flash, c.flash) << c.state;
        EXPECT_EQ(line(1, 5).PulseRunning(), c.pulse) << c.state;
    }
}

TEST_F(SetHardwareTest, NumbersOutsideTheTableAndUnknownStatesChangeNothingAndCallNoHook) {
    EXPECT_FALSE(SetHardware(0, hwOn));
    EXPECT_FALSE(SetHardware(301, hwOn));
    EXPECT_FALSE(SetHardware(5, 7));
    EXPECT_FALSE(SetHardware(5, -1));
    EXPECT_TRUE(callback.calls.isEmpty());
    EXPECT_FALSE(line(1, 5).State);
    EXPECT_TRUE(SetHardware(300, hwOn)) << "card 3 line 100: any line of an enabled card";
    EXPECT_TRUE(line(3, 100).State);
}

TEST_F(SetHardwareTest, TheCallbackCanCancelOrReplaceTheState) {
    // A cancel from the pre hook stops the change: post and process are not called, and
    // SetHardware returns false.
    callback.cancel = true;
    EXPECT_FALSE(SetHardware(2, hwOn));
    EXPECT_EQ(callback.calls, QStringList{"pre 1-2 1"});
    EXPECT_FALSE(line(1, 2).State);

    callback.calls.clear();
    callback.cancel = false;
    // The replacement state is what post sees (0) and what the line gets, so asking for hwOn here
    // turns the line off.
    callback.replaceWith = hwOff;
    line(1, 2).State = true;
    EXPECT_TRUE(SetHardware(2, hwOn));
    EXPECT_FALSE(line(1, 2).State);
    EXPECT_EQ(callback.calls, QStringList({"pre 1-2 1", "post 1-2 0", "process 1-2"}));
}

TEST_F(SetHardwareTest, ALineOnADisabledCardFailsAfterThePreHook) {
    EXPECT_FALSE(SetHardware(150, hwOn));
    EXPECT_EQ(callback.calls, QStringList{"pre 2-50 1"});
    EXPECT_FALSE(line(2, 50).State);
}

TEST_F(SetHardwareTest, WithoutACallbackTheLineStillChanges) {
    gHardwareCallback = nullptr;
    EXPECT_TRUE(SetHardware(8, hwFlash));
    EXPECT_TRUE(line(1, 8).Flash);
}

TEST_F(SetHardwareTest, APulseLastsOneSecondOfTheMonotonicClockAndRestartsWhenSetAgain) {
    ASSERT_TRUE(SetHardware(4, hwPulse));
    // The pulse ends 1000 ms of the monotonic clock after it starts, and PulseEnd also holds a day
    // count of at least 1.
    const qint64 firstEnd = line(1, 4).PulseEndMs;
    EXPECT_EQ(firstEnd, Clock::monotonicMs() + 1000);
    EXPECT_GE(line(1, 4).PulseEnd.Day, 1);
    Clock::advance(600);
    // Pulsing again 600 ms later restarts the second, so the end moves 600 ms later.
    ASSERT_TRUE(SetHardware(4, hwPulse));
    EXPECT_EQ(line(1, 4).PulseEndMs, firstEnd + 600);
    ASSERT_TRUE(SetHardware(4, hwOn));
    EXPECT_FALSE(line(1, 4).PulseRunning()) << "on during a pulse drops the pulse";
    EXPECT_TRUE(line(1, 4).State);
}

TEST_F(SetHardwareTest, SetHardwareItemSwitchesEveryLineWhoseUsageAndParametersMatch) {
    struct Setup {
        int card, line;
        std::int32_t type, action, data1, data2;
    };
    const Setup lines[] = {
        {1, 1, hwLineOutput, hwaMiscOutput, hwmAudioRunning, 9},   // matches (data 2 any)
        {1, 2, hwLineOutput, hwaMiscOutput, hwmAudioRunEnded, 0},  // other first parameter
        {1, 3, hwLineInput, hwaMiscOutput, hwmAudioRunning, 0},    // input: only without
        {1, 4, hwLineOutput, hwaGroupActive, hwmAudioRunning, 0},  // other usage
        {3, 100, hwLineOutput, hwaMiscOutput, hwmAudioRunning, 0}, // beyond the box's count
        {2, 1, hwLineOutput, hwaMiscOutput, hwmAudioRunning, 0},   // disabled card
    };
    for (const Setup& s : lines) {
        HWLine& l = line(s.card, s.line);
        l.LineType = s.type;
        l.Action = s.action;
        l.ActionData[1] = s.data1;
        l.ActionData[2] = s.data2;
    }
    SetHardwareItem(hwaMiscOutput, hwOn, hwmAudioRunning, 255, 255, 255, true);
    EXPECT_EQ(callback.calls.filter("post"), QStringList({"post 1-1 1", "post 3-100 1"}));
    callback.calls.clear();
    SetHardwareItem(hwaMiscOutput, hwOn, hwmAudioRunning, 255, 255, 255, false);
    EXPECT_EQ(callback.calls.filter("post"),
              QStringList({"post 1-1 1", "post 1-3 1", "post 3-100 1"}));
    callback.calls.clear();
    SetHardwareItem(hwaMiscOutput, hwOff, 255, 9, 255, 255, false);
    EXPECT_EQ(callback.calls.filter("post"), QStringList({"post 1-1 0"}));
}

TEST_F(SetHardwareTest, AValueOf255InTheLineIsMatchedByAnyAndByItself) {
    line(1, 6).Action = hwaPlayerDisplay;
    line(1, 6).ActionData = {0, 255, 3, 0, 0};
    SetHardwareItem(hwaPlayerDisplay, hwOn, 255, 3, 0, 0, false);
    EXPECT_TRUE(line(1, 6).State);
    // The line's 255 is matched by a 255 in the call but not by a 4, so this off is not applied.
    SetHardwareItem(hwaPlayerDisplay, hwOff, 4, 3, 0, 0, false);
    EXPECT_TRUE(line(1, 6).State);
}

TEST_F(SetHardwareTest, ACallbackMaySwitchOtherLinesInsideTheChange) {
    // The nested SetHardware runs inside the process hook of 1-1, so its three hook calls follow
    // that hook's own.
    callback.onProcess = [](int card, int lineNo) {
        if (card == 1 && lineNo == 1)
            SetHardware(2, hwOn);
    };
    ASSERT_TRUE(SetHardware(1, hwOn));
    EXPECT_EQ(callback.calls, QStringList({"pre 1-1 1", "post 1-1 1", "process 1-1", "pre 1-2 1",
                                           "post 1-2 1", "process 1-2"}));
    EXPECT_TRUE(line(1, 2).State);
}

TEST_F(SetHardwareTest, TheDebugLogNamesEachStepOfAChange) {
    // The data parameters are logged in hexadecimal after &, so 255 appears as &FF. The line
    // appears as 1-005, and the bool as False.
    DebugCapture debug;
    line(1, 5).Action = hwaMiscOutput;
    line(1, 5).ActionData[1] = hwmAudioRunning;
    SetHardware(301, hwOn);
    SetHardwareItem(hwaMiscOutput, hwOn, hwmAudioRunning, 255, 255, 255, false);
    const QString log = debug.text();
    for (const char* text :
         {"Start SetHardware: 301,1", "Exit SetHardware : Invalid HardwareNo",
          "Start SetHardwareItem: 151,1, &3, &FF, &FF, &FF, False",
          "Found Line (Check Params): 1-005", "Found Line: OK", "HWCallBack - PreSetHardware",
          "HWCallBack - PostSetHardware", "HWCallBack - ProcessHardware", "Finish SetHardwareItem"})
        EXPECT_TRUE(log.contains(QLatin1String(text))) << text;
}
