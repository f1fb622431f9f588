/*
 * Checks what the grid shows for one line. CellTexts turns an HWLine and an Offer into the usage
 * name (Action) and the parameter texts (Info[1..4]). DefaultDescription builds a description from
 * the line and those cells, or returns nullopt when the usage has none. The Offer decides which
 * usages are known and how some are named, so one line can read differently in each program.
 */
#include "HardwareGridText.h"
#include "HWAction.h"

#include <gtest/gtest.h>

using HardwareGridText::CellTexts;
using HardwareGridText::DefaultDescription;
using HardwareUsages::Offer;

namespace {

// Sets only the first two numeric parameters and the first text parameter, which is all the usages
// below read. Lines are inputs unless input is false.
HWLine lineOf(std::int32_t action, std::int32_t data1 = 0, std::int32_t data2 = 0,
              bool input = true, const QString& text = QString()) {
    HWLine line;
    line.LineType = input ? hwLineInput : hwLineOutput;
    line.Action = action;
    line.ActionData[1] = data1;
    line.ActionData[2] = data2;
    line.StringData[1] = text;
    return line;
}

// What both programs offer: the network usages, not the play-out system's.
constexpr Offer kNetwork{false, true, false};
// kController adds the third flag to kNetwork, and with it Kill all Audio reads as not assigned.
// kPlayout sets only the first flag, which gives Log Other and Miscellaneous their play-out names.
constexpr Offer kController{false, true, true};
constexpr Offer kPlayout{true, false, false};

} // namespace

// A nullopt description means the usage has no default, which differs from an empty default (Log
// Other 3, On-Air Control 2). An unknown usage (77) shows as not assigned whatever its parameters.
// Log Mode 255 reads "Use Log Mode" on an input and "Running" on an output. Info[3] and Info[4]
// stay empty for every usage here.
TEST(HardwareGridText, EachUsageShowsItsNameParametersAndDefaultDescription) {
    const struct {
        HWLine line;
        Offer offer;
        const char* action;
        const char* info1;
        const char* info2;
        std::optional<QString> description;
    } cases[] = {
        {lineOf(hwaNotAssigned), kNetwork, "(Not assigned)", "", "", std::nullopt},
        {lineOf(77, 5, 5), kNetwork, "(Not assigned)", "", "", std::nullopt},
        {lineOf(hwaICTrigger, 4), kNetwork, "IC Trigger", "Instant Cart 4", "", "IC Trigger 4"},
        {lineOf(hwaPlayerControl, 7, hwpRewind), kNetwork, "Player Control", "Cart Player 7",
         "Rewind", "Rewind Player 7"},
        // A command the list does not name leaves a blank that the default keeps.
        {lineOf(hwaPlayerControl, 3, 9), kNetwork, "Player Control", "Cart Player 3", "",
         " Player 3"},
        {lineOf(hwaPlayerDisplay, 7, hwpdPlaying, false), kNetwork, "Player Display",
         "Cart Player 7", "Playing", "Player 7 Playing"},
        {lineOf(hwaLogOther, 1), kNetwork, "TavNet:Adverts", "TavNet:Play Adverts", "",
         "TavNet:Play Adverts"},
        {lineOf(hwaLogOther, 3), kNetwork, "TavNet:Adverts", "", "", ""},
        {lineOf(hwaLogOther, 2), kPlayout, "Log - Other", "Log - SegEdit", "", "Log - SegEdit"},
        {lineOf(hwaSetTime, -30, 7), kNetwork, "Set Time", "offset: -30", "Set on Clear",
         "Set Time"},
        {lineOf(hwaSetTime, 0, 0), kNetwork, "Set Time", "offset: 0", "Set on Activate",
         "Set Time"},
        {lineOf(hwaCartControl, 2, 1234), kNetwork, "Cart Control", "Cue Cart", "Cart: 1234",
         "Cue Cart 1234"},
        {lineOf(hwaOnAirControl, 2, 0, false), kNetwork, "On-Air Control", "", "", ""},
        {lineOf(hwaOnAirControl, 1, 0, false), kNetwork, "On-Air Control", "Has Control", "",
         "Has Control"},
        {lineOf(hwaLogMode, 255, 0, true), kNetwork, "Log - Set Mode", "Use Log Mode", "",
         "Log - Use Log Mode"},
        {lineOf(hwaLogMode, 255, 0, false), kNetwork, "Disp Log Mode", "Running", "",
         "Log - Running"},
        {lineOf(hwaCommand, 0, 0, true, "JINGLE"), kNetwork, "Command", "JINGLE", "",
         "Command: JINGLE"},
        {lineOf(hwaMiscInput, 3), kPlayout, "Miscellaneous", "TavNet:Ignore RS232 Cmds", "",
         "TavNet:Ignore RS232 Cmds"},
        {lineOf(hwaTavrinMaster), kNetwork, "TavNet:Tavrin Master", "", "", std::nullopt},
        {lineOf(hwaSelectMaster, 0, 0, true, "north"), kNetwork, "TavNet:Sel Master", "north", "",
         "Master: north"},
        {lineOf(hwaSelectMasterBCD), kNetwork, "TavNet:Sel Master (BCD)", "", "",
         "TavNet:Sel Master (BCD)"},
        {lineOf(hwaMiscOutput, 1, 0, false), kNetwork, "Miscellaneous", "Heartbeat Pulse", "",
         "Heartbeat Pulse"},
        {lineOf(hwaPlayGroup, 12), kNetwork, "TavNet:Play Group", "Group : 12", "",
         "TavNet:Play Group 12"},
        {lineOf(hwaGroupActive, 400, 0, false), kNetwork, "TavNet:Group Active", "Group : 400", "",
         "TavNet:Group 400 Active"},
        {lineOf(hwaKillAllAudio), kNetwork, "TavNet:Kill all Audio", "", "",
         "TavNet:Kill all Audio"},
        // The controller does not know it.
        {lineOf(hwaKillAllAudio), kController, "(Not assigned)", "", "", std::nullopt},
    };
    for (const auto& c : cases) {
        const HardwareGridText::Cells cells = CellTexts(c.line, c.offer);
        SCOPED_TRACE(c.line.Action);
        EXPECT_EQ(cells.Action, QString::fromLatin1(c.action));
        EXPECT_EQ(cells.Info[1], QString::fromLatin1(c.info1));
        EXPECT_EQ(cells.Info[2], QString::fromLatin1(c.info2));
        EXPECT_EQ(cells.Info[3], QString());
        EXPECT_EQ(cells.Info[4], QString());
        EXPECT_EQ(DefaultDescription(c.line, cells), c.description);
    }
}
