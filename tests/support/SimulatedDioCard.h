#pragma once

#include "Hardware3_FN.h"
#include "HardwareDrivers.h"
#include "IniFile.h"
#include "cSimulatedDioDriver.h"

#include <QString>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// The digital I/O card a built program runs on in the end-to-end tests: device 0 of the
// simulated driver, eight inputs and eight outputs, its lines in a file the test writes.
namespace SimulatedDioCard {

// Writes the profile's hardware table with card 1 such a card, its lines as setLines makes
// them. The table is saved with the line count of the card, so a driver holding one stands in
// meanwhile. False when the table could not be written.
inline bool writeTable(const QString& profile, const std::function<void(HWCard&)>& setLines) {
    auto counting = std::make_unique<cSimulatedDioDriver>();
    counting->AddBoard(0, {{0, 8, 8}, {}, {}, {}, {}});
    std::unique_ptr<IDioDriver> previous = HardwareDrivers::SetDio(std::move(counting));
    Hardware3_FN::ResetHardwareCards();
    HWCard& card = Hardware3_FN::Card(1);
    card.Type = hwCardAdvantech;
    card.Reference = 0;
    setLines(card);
    const bool written =
        Hardware3_FN::WriteHardwareSettings(Hardware3_FN::HardwareRegistryKey(profile));
    Hardware3_FN::ResetHardwareCards();
    HardwareDrivers::SetDio(std::move(previous));
    return written;
}

// The input lines 1 to 8 as bits in the card's file; replaced whole, so the program never reads
// half a file. A failure fails the test.
inline void setInputs(const QString& cardFile, int lines) {
    IniFile card(cardFile);
    card.writeString("Device0", "Inputs", "8");
    card.writeString("Device0", "Outputs", "8");
    card.writeString("Device0", "Port0", QString::number(lines));
    ASSERT_TRUE(card.save());
}

} // namespace SimulatedDioCard
