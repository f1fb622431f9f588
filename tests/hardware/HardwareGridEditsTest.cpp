/*
 * Tests the grid's editing helpers on a plain HWCard or HWLine: SelectedRows turns a clicked row
 * and the row dragged to into an ordered row list, and CommitUsage, CommitOption, CommitValue and
 * CommitDescription write a usage, a parameter or a description onto those rows. WholeNumber
 * parses typed text into a 32-bit number, and InfoEditorOf picks which editor a parameter cell
 * opens and what it shows. Each test builds its own card or line, so nothing carries over between
 * tests.
 */
#include "HardwareGridEdits.h"
#include "HWAction.h"

#include <gtest/gtest.h>

using namespace HardwareGridEdits;

namespace {

// Named as a range so a selection reads as one, but the order is SelectedRows' own: range(8, 3)
// walks downwards from row 8.
QList<int> range(int first, int last) {
    return SelectedRows(first, last);
}

// Reads back parameter 1 (ActionData[1]) of each row in the order the rows are given, so the
// expected vectors can be compared position by position.
std::vector<std::int32_t> firstParameters(const HWCard& card, const QList<int>& rows) {
    std::vector<std::int32_t> values;
    for (int row : rows)
        values.push_back(card.Line(row).ActionData[1]);
    return values;
}

} // namespace

TEST(HardwareGridEdits, ASelectionIsWalkedFromTheClickedLineTowardsItsOtherEnd) {
    // The clicked row always comes first, whichever way the drag went; a click without a drag is a
    // one-row selection.
    EXPECT_EQ(SelectedRows(3, 6), QList<int>({3, 4, 5, 6}));
    EXPECT_EQ(SelectedRows(8, 3), QList<int>({8, 7, 6, 5, 4, 3}));
    EXPECT_EQ(SelectedRows(4, 4), QList<int>({4}));
}

TEST(HardwareGridEdits, AUsageNumbersTheLinesWithoutAValueAndStartsAgainAfterTheLastOption) {
    HWCard card;
    // Player Control has 12 options, so the row at index i gets i % 12 + 1: row 12 gets 12, row 13
    // wraps to 1 and row 25 gets 1 again.
    CommitUsage(card, range(1, 25), hwaPlayerControl);
    std::vector<std::int32_t> expected;
    for (int i = 0; i < 25; ++i)
        expected.push_back(i % 12 + 1);
    EXPECT_EQ(firstParameters(card, range(1, 25)), expected);

    // A line that has a value keeps it while the counter moves on.
    HWCard groups;
    // Row 2 already holds 77, so it is skipped but still uses up a number: row 3 gets 3, not 2.
    groups.Line(2).ActionData[1] = 77;
    CommitUsage(groups, range(1, 5), hwaPlayGroup);
    EXPECT_EQ(firstParameters(groups, range(1, 5)), (std::vector<std::int32_t>{1, 77, 3, 4, 5}));

    // Dragged upwards: the clicked line is numbered first.
    HWCard modes;
    // Numbered from the clicked row 8 downwards, wrapping after four options: 8→1, 7→2, 6→3, 5→4,
    // 4→1, 3→2, read back here in rows 3-8 order as 2, 1, 4, 3, 2, 1.
    CommitUsage(modes, range(8, 3), hwaLogMode);
    EXPECT_EQ(firstParameters(modes, range(3, 8)), (std::vector<std::int32_t>{2, 1, 4, 3, 2, 1}));

    HWCard misc;
    // Miscellaneous input does not number its lines; every selected line gets 1.
    CommitUsage(misc, range(1, 3), hwaMiscInput);
    EXPECT_EQ(firstParameters(misc, range(1, 3)), (std::vector<std::int32_t>{1, 1, 1}));
}

// For each case, row 1 gets two parameters and a description, then one usage is committed. The
// usage decides which parameters it keeps: Log Other turns 3 into 1, Set Time clears 5 and 9, Cart
// Control turns 2,0 into 2,1 but keeps 0,44, and Sel Master keeps 6,6. The description is cleared
// in every case.
TEST(HardwareGridEdits, StartValuesOfEachUsage) {
    const struct {
        std::int32_t action;
        std::int32_t before1, before2;
        std::int32_t after1, after2;
    } cases[] = {
        {hwaLogOther, 3, 0, 1, 0},    {hwaLogOther, 1, 0, 1, 0},      {hwaSetTime, 5, 9, 0, 0},
        {hwaCartControl, 2, 0, 2, 1}, {hwaCartControl, 0, 44, 0, 44}, {hwaOnAirControl, 0, 0, 1, 0},
        {hwaMiscOutput, 3, 0, 3, 0},  {hwaSelectMaster, 6, 6, 6, 6},
    };
    for (const auto& c : cases) {
        HWCard card;
        card.Line(1).ActionData[1] = c.before1;
        card.Line(1).ActionData[2] = c.before2;
        card.Line(1).Description = QStringLiteral("old");
        CommitUsage(card, {1}, c.action);
        SCOPED_TRACE(c.action);
        EXPECT_EQ(card.Line(1).Action, c.action);
        EXPECT_EQ(card.Line(1).ActionData[1], c.after1);
        EXPECT_EQ(card.Line(1).ActionData[2], c.after2);
        EXPECT_EQ(card.Line(1).Description, QString());
    }
}

TEST(HardwareGridEdits, NotAssignedLeavesNoParameterBehindNotEvenAZeroText) {
    HWCard card;
    HWLine& line = card.Line(4);
    line.Action = hwaSelectMaster;
    line.StringData[1] = QStringLiteral("north");
    line.ActionData[2] = 9;
    // Not Assigned clears all four numeric and all four text parameters, not only the ones the old
    // usage used.
    CommitUsage(card, {4}, hwaNotAssigned);
    EXPECT_EQ(line.Action, hwaNotAssigned);
    for (int i = 1; i <= 4; ++i) {
        EXPECT_EQ(line.ActionData[i], 0);
        EXPECT_EQ(line.StringData[i], QString()) << i;
    }
    // So a later "Sel Master" line selects no master named "0".
    CommitUsage(card, {4}, hwaSelectMaster);
    EXPECT_EQ(line.StringData[1], QString());
}

TEST(HardwareGridEdits, AParameterGoesOnlyToTheSelectedLinesOfTheClickedLinesUsage) {
    HWCard card;
    // Rows 1-3 become Player Control. Rows 4 and 5 get other usages, so the same selection mixes
    // three usages.
    CommitUsage(card, range(1, 3), hwaPlayerControl);
    card.Line(4).Action = hwaPlayGroup;
    card.Line(4).ActionData[1] = 250;
    card.Line(5).Action = hwaCommand;
    card.Line(5).StringData[1] = QStringLiteral("JINGLE");
    // The clicked row 1 is Player Control, so option value 3 goes only to rows 1-3. Row 4's 250
    // and row 5's "JINGLE" stay.
    CommitOption(card, range(1, 5), 1, {QStringLiteral("Cart Player 3"), 3});
    EXPECT_EQ(firstParameters(card, range(1, 3)), (std::vector<std::int32_t>{3, 3, 3}));
    EXPECT_EQ(card.Line(4).ActionData[1], 250) << "another usage's cart group";
    EXPECT_EQ(card.Line(5).StringData[1], QStringLiteral("JINGLE"));

    // The Command usage stores the chosen name.
    CommitOption(card, {5}, 1, {QStringLiteral("NEWS"), 2});
    EXPECT_EQ(card.Line(5).StringData[1], QStringLiteral("NEWS"));
    EXPECT_EQ(card.Line(5).ActionData[1], 0);

    // Dragged up from row 4, so the clicked usage is Play Group: only row 4 takes the 9, and the
    // Player Control rows keep 3.
    CommitValue(card, range(4, 1), 1, QStringLiteral("9"), true);
    EXPECT_EQ(card.Line(4).ActionData[1], 9);
    EXPECT_EQ(card.Line(1).ActionData[1], 3) << "a player, not a cart group";
}

TEST(HardwareGridEdits, TypedValuesAreStoredWholeOrTrimmed) {
    HWCard card;
    card.Line(1).Action = hwaSetTime;
    // With the last argument true, the text is parsed into ActionData[1], and empty text stores 0.
    CommitValue(card, {1}, 1, QStringLiteral("-30"), true);
    EXPECT_EQ(card.Line(1).ActionData[1], -30);
    CommitValue(card, {1}, 1, QString(), true);
    EXPECT_EQ(card.Line(1).ActionData[1], 0);
    // Too large for 32 bits: the value stays.
    CommitValue(card, {1}, 1, QStringLiteral("17"), true);
    CommitValue(card, {1}, 1, QStringLiteral("99999999999"), true);
    EXPECT_EQ(card.Line(1).ActionData[1], 17);

    card.Line(2).Action = hwaSelectMaster;
    // With false, the text is trimmed and stored in StringData[1], and the description is not
    // filled in from it.
    CommitValue(card, {2}, 1, QStringLiteral(" north-studio "), false);
    EXPECT_EQ(card.Line(2).StringData[1], QStringLiteral("north-studio"));
    EXPECT_EQ(card.Line(2).Description, QString());
}

// Rounding goes to the even neighbour (2.5→2, 3.5→4, -2.5→-2). Blanks and tabs anywhere are
// dropped, and parsing stops at the first character that cannot continue the number ("12abc"→12,
// "&O19"→1). Text with no digits gives 0. &H and &O prefixes read hex and octal, and an exponent
// is applied. Only values outside the 32-bit range give nullopt. The lowest value is written as
// -2147483647 - 1 because the literal 2147483648 does not fit an int.
TEST(HardwareGridEdits, WholeNumbersFromTypedText) {
    const struct {
        const char* text;
        std::optional<std::int32_t> value;
    } cases[] = {
        {"2.5", 2},
        {"3.5", 4},
        {"-2.5", -2},
        {"12abc", 12},
        {"abc", 0},
        {"", 0},
        {" 1 2 ", 12},
        {"1\t0", 10},
        {"&H1F", 31},
        {"&hff", 255},
        {"&O17", 15},
        {"&O19", 1},
        {"1e3", 1000},
        {"+7", 7},
        {"-30", -30},
        {"2147483647", 2147483647},
        {"2147483648", std::nullopt},
        {"-2147483648", -2147483647 - 1},
        {"99999999999", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WholeNumber(QString::fromLatin1(c.text)), c.value) << c.text;
}

// Unlike a text parameter, the description keeps its blanks, and rows outside the selection are
// left alone.
TEST(HardwareGridEdits, ADescriptionIsStoredAsTypedOnEverySelectedLine) {
    HWCard card;
    CommitDescription(card, range(2, 3), QStringLiteral(" Studio A "));
    EXPECT_EQ(card.Line(2).Description, QStringLiteral(" Studio A "));
    EXPECT_EQ(card.Line(3).Description, QStringLiteral(" Studio A "));
    EXPECT_EQ(card.Line(1).Description, QString());
}

// Each case names the editor a parameter cell opens. For a list, the case gives the entry selected
// at its Position and the entry count; otherwise it gives the box's text. A value missing from the
// list (99) selects its first entry. A usage the table does not know (77) still gets a List, but
// with no entries.
TEST(HardwareGridEdits, AParameterCellOpensItsBoxOrItsListOnTheLinesValue) {
    using Kind = InfoEditor::Kind;
    // The same three-flag offer that HardwareGridTextTest calls kNetwork.
    const HardwareUsages::Offer network{false, true, false};
    const auto lineOf = [](std::int32_t action, bool input, std::int32_t data1, std::int32_t data2,
                           const char* text = "") {
        HWLine line;
        line.LineType = input ? hwLineInput : hwLineOutput;
        line.Action = action;
        line.ActionData[1] = data1;
        line.ActionData[2] = data2;
        line.StringData[1] = QString::fromLatin1(text);
        return line;
    };
    const struct {
        HWLine line;
        int parameter;
        Kind editor;
        const char* text;  // the box's text, or the selected entry of the list
        qsizetype choices; // entries of the list
    } cases[] = {
        {lineOf(hwaSetTime, true, -30, 0), 1, Kind::Number, "-30", 0},
        {lineOf(hwaSetTime, true, 0, 7), 2, Kind::List, "Set on Clear", 2},
        {lineOf(hwaCartControl, true, 2, 1021), 2, Kind::Number, "1021", 0},
        {lineOf(hwaCartControl, true, 2, 1021), 1, Kind::List, "Cue Cart", 2},
        {lineOf(hwaSelectMaster, true, 0, 0, "north"), 1, Kind::Text, "north", 0},
        {lineOf(hwaSelectMaster, true, 0, 0, "north"), 2, Kind::None, "", 0},
        {lineOf(hwaPlayerDisplay, false, 3, hwpdPlayingExtroFlashing), 2, Kind::List,
         "Playing/Extro flashing", 6},
        {lineOf(hwaPlayerDisplay, false, 3, 0), 1, Kind::List, "Cart Player 3", 12},
        {lineOf(hwaLogMode, false, hwlmUseLogMode, 0), 1, Kind::List, "Running", 5},
        // A value the list does not hold selects its first entry.
        {lineOf(hwaMiscOutput, false, 99, 0), 1, Kind::List, "Heartbeat pulse", 3},
        {lineOf(hwaNotAssigned, true, 0, 0), 1, Kind::None, "", 0},
        {lineOf(hwaTavrinMaster, true, 0, 0), 1, Kind::None, "", 0},
        {lineOf(hwaSelectMasterBCD, true, 0, 0), 1, Kind::None, "", 0},
        {lineOf(hwaPlayGroup, true, 12, 0), 2, Kind::None, "", 0},
        {lineOf(hwaCommand, true, 0, 0), 2, Kind::None, "", 0},
        // A usage this table does not know: an empty list.
        {lineOf(77, true, 0, 0), 2, Kind::List, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.line.Action << " info " << c.parameter);
        const InfoEditor editor = InfoEditorOf(c.line, c.parameter, network, nullptr);
        EXPECT_EQ(editor.Editor, c.editor);
        EXPECT_EQ(editor.Choices.size(), c.choices);
        // Position is checked only when the list has entries, since an empty list has no entry to
        // index.
        if (c.editor == Kind::List && !editor.Choices.isEmpty()) {
            EXPECT_EQ(editor.Choices.at(editor.Position).Text, QString::fromLatin1(c.text));
        } else if (c.editor != Kind::List) {
            EXPECT_EQ(editor.Text, QString::fromLatin1(c.text));
        }
    }
}

// For a Command cell, the names function fills the list, each name valued by its 1-based place.
// The stored "news" selects "NEWS" at Position 1, so the stored name is matched regardless of
// case.
TEST(HardwareGridEdits, ACommandCellListsThePlayoutSystemsNamesWithTheStoredOneSelected) {
    HWLine line;
    line.LineType = hwLineInput;
    line.Action = hwaCommand;
    line.StringData[1] = QStringLiteral("news");
    int asked = 0;
    const auto names = [&asked] {
        ++asked;
        return QStringList{QStringLiteral("JINGLE"), QStringLiteral("NEWS")};
    };
    const HardwareUsages::Offer network{false, true, false};
    const InfoEditor editor = InfoEditorOf(line, 1, network, names);
    EXPECT_EQ(editor.Editor, InfoEditor::Kind::List);
    EXPECT_EQ(editor.Choices, (QList<HardwareUsages::Choice>{{QStringLiteral("JINGLE"), 1},
                                                             {QStringLiteral("NEWS"), 2}}));
    EXPECT_EQ(editor.Position, 1);

    // Without the play-out system the list opens empty.
    const InfoEditor without = InfoEditorOf(line, 1, network, nullptr);
    EXPECT_EQ(without.Editor, InfoEditor::Kind::List);
    EXPECT_TRUE(without.Choices.isEmpty());
    // Only a Command cell asks for the names.
    line.Action = hwaSetTime;
    InfoEditorOf(line, 2, network, names);
    EXPECT_EQ(asked, 1);
}
