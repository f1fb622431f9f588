/*
 * Tests the usage and option choices offered for hardware lines. The checks cover which usages an
 * Offer lists, what names and stored values they carry, and how options depend on the usage, the
 * option index and the direction. In UsageList and OptionList, the boolean picks the input list
 * (true) or the output list (false). names() and values() split a Choice list so it can be
 * compared with plain lists.
 */
#include "HardwareUsages.h"

#include <gtest/gtest.h>

using namespace HardwareUsages;

namespace {

QStringList names(const QList<Choice>& choices) {
    QStringList list;
    for (const Choice& c : choices)
        list.append(c.Text);
    return list;
}

QList<std::int32_t> values(const QList<Choice>& choices) {
    QList<std::int32_t> list;
    for (const Choice& c : choices)
        list.append(c.Value);
    return list;
}

} // namespace

TEST(HardwareUsagesTest, TheNetworkProgramOffersTheNetworkUsagesAndNotThePlayoutOnes) {
    // A default Offer lists the network usages. Setting Controller removes only the kill-all
    // usage, so the input list shrinks by exactly one.
    const Offer network;
    EXPECT_EQ(names(UsageList(true, network)),
              QStringList({"(Not assigned)", "Command", "Cart Control", "Player Control",
                           "TavNet:Tavrin Master", "TavNet:Sel Master", "TavNet:Sel Master (BCD)",
                           "TavNet:Adverts", "TavNet:Play Group", "TavNet:Kill all Audio",
                           "Set Time", "Miscellaneous"}));
    EXPECT_EQ(
        names(UsageList(false, network)),
        QStringList({"(Not assigned)", "Player Display", "TavNet:Group Active", "Miscellaneous"}));
    Offer controller;
    controller.Controller = true;
    EXPECT_FALSE(names(UsageList(true, controller)).contains("TavNet:Kill all Audio"));
    EXPECT_EQ(UsageList(true, controller).size(), UsageList(true, network).size() - 1);
}

TEST(HardwareUsagesTest, WithBothGroupsCodeFiveIsListedTwiceAndShowsItsFirstName) {
    // With both groups on, hwaLogOther appears twice, and its name and options come from its first
    // listing. The default Offer gives that code a single different option, and an Offer with
    // every flag off gives none.
    const Offer both{true, true, false};
    EXPECT_EQ(values(UsageList(true, both)).count(hwaLogOther), 2);
    EXPECT_EQ(UsageName(hwaLogOther, true, both), QStringLiteral("Log - Other"));
    EXPECT_EQ(names(OptionList(hwaLogOther, 1, true, both)),
              QStringList({"Log Go", "Log SegEdit", "Log Jump Home"}));
    EXPECT_EQ(names(OptionList(hwaLogOther, 1, true, Offer{})),
              QStringList({"TavNet:Play Adverts"}));
    EXPECT_TRUE(OptionList(hwaLogOther, 1, true, Offer{false, false, false}).isEmpty());
}

TEST(HardwareUsagesTest, OptionListsCarryTheirStoredValues) {
    const Offer network;
    // Values follow the list order rather than sorted order: 5 comes before 4.
    EXPECT_EQ(values(OptionList(hwaPlayerControl, 2, true, network)),
              QList<std::int32_t>({0, 1, 2, 3, 5, 4, 240}));
    EXPECT_EQ(values(OptionList(hwaMiscOutput, 1, false, network)), QList<std::int32_t>({1, 3, 2}));
    EXPECT_EQ(names(OptionList(hwaLogMode, 1, true, network))[1], QStringLiteral("Use Log Mode"));
    EXPECT_EQ(names(OptionList(hwaLogMode, 1, false, network))[1], QStringLiteral("Running"));
    EXPECT_FALSE(names(OptionList(hwaMiscInput, 1, true, Offer{true, false, false}))
                     .contains("TavNet:Ignore RS232 Cmds"));
    // Play group options form 400 choices, the last being "Group : 400" with value 400.
    const QList<Choice> groups = OptionList(hwaPlayGroup, 1, true, network);
    ASSERT_EQ(groups.size(), 400);
    EXPECT_EQ(groups.last(), (Choice{"Group : 400", 400}));
    EXPECT_TRUE(TypedNumber(hwaSetTime, 1));
    EXPECT_TRUE(TypedText(hwaSelectMaster, 1));
    EXPECT_EQ(DirectionOf(hwaGroupActive), Direction::Output);
    EXPECT_EQ(DirectionOf(hwaKillAllAudio), Direction::Input);
}
