#include "HWAction.h"
#include "HardwareFixture.h"

#include "cHardwareManager.h"
#include "cSettledBCDSelection.h"

using namespace Hardware3_FN;

// Three BCD lines on an I/O card, read by the manager's polls; every line change asks for the
// selection, as the programs' hardware callbacks do.
class SettledBCDSelectionTest : public HardwareFixture {
protected:
    void SetUp() override {
        HardwareFixture::SetUp();
        manager.SetPollInterval(0);
        board = &addBoard(1, 0, 8, 8);
        makeCard(1, hwCardAdvantech, 1);
        for (int m = 1; m <= 3; ++m) {
            line(1, m).Action = hwaSelectMasterBCD;
            line(1, m).ActiveLow = false;
        }
        manager.LoadSettings(true);
        selection.WatchPolls(&manager);
        selection.SetSelect([this] { selected.push_back(number()); });
        callback.onProcess = [this](int, int) { selection.Request(); };
    }
    int number() const {
        int value = 0;
        for (int m = 1; m <= 3; ++m)
            value |= line(1, m).State ? 1 << (m - 1) : 0;
        return value;
    }
    void poll() { manager.UpdateHardware(cHardwareManager::kReadInputs); }

    cHardwareManager manager;
    cSettledBCDSelection selection;
    cSimulatedDioDriver::Board* board = nullptr;
    std::vector<int> selected;
};

TEST_F(SettledBCDSelectionTest, ANumberIsTakenOnceItsLinesReadTheSameOnTwoPolls) {
    // The switch moves from 0 to 3 over two readings: 1 on the way is never selected.
    board->Inputs[0] = 0b001;
    poll();
    board->Inputs[0] = 0b011;
    poll();
    EXPECT_TRUE(selected.empty());
    poll();
    EXPECT_EQ(selected, std::vector<int>{3});
    poll();
    EXPECT_EQ(selected, std::vector<int>{3}) << "once";

    // 3 to 4 in one reading still changes three lines: one selection, of 4.
    board->Inputs[0] = 0b100;
    poll();
    poll();
    EXPECT_EQ(selected, (std::vector<int>{3, 4}));
}

TEST_F(SettledBCDSelectionTest, WithoutAManagerTheSelectionIsMadeAtOnce) {
    selection.WatchPolls(nullptr);
    selection.Request();
    EXPECT_EQ(selected, std::vector<int>{0});
    EXPECT_FALSE(selection.Pending());
}
