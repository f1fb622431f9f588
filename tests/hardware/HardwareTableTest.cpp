/*
 * Tests the three-card hardware table. It checks how a hardware number splits into a card and a
 * line, and how each card type's line counts come from its driver board or joystick. It also
 * checks how the table is written to the machine registry store and read back. Each test edits
 * cards and lines through the fixture's card(), line(), makeCard() and addBoard(), and drives the
 * simulated devices dio and joystick. It then calls the public functions and checks the table, the
 * stored values and the message boxes shown.
 */
#include "HardwareFixture.h"

#include "RegistryStore.h"
#include "TestEnvironment.h"
#include "cHardwareManager.h"

#include <QFile>

using namespace Hardware3_FN;

namespace {

// Profile key shared by most tests. lineKey adds the Card/Line subkey path that the writer is
// expected to use, so lineKey(1, 9) names the ninth line of the first card.
const QString kKey = HardwareRegistryKey(QStringLiteral("Studio A"));

QString lineKey(int card, int line) {
    return kKey + QStringLiteral("\\Card%1\\Line%2").arg(card).arg(line);
}

// True when the machine store holds the named value under key. Tests use it to prove that a value
// was written or that it was deleted.
bool stored(const QString& key, const QString& value) {
    return RegistryStore::machine().hasValue(key, value);
}

} // namespace

class HardwareTableTest : public HardwareFixture {};

TEST_F(HardwareTableTest, HardwareNumbersNameOneLineOfThreeCards) {
    struct Case {
        int number;
        bool valid;
        int card;
        int line;
    };
    const Case cases[] = {{1, true, 1, 1},    {100, true, 1, 100}, {101, true, 2, 1},
                          {150, true, 2, 50}, {200, true, 2, 100}, {300, true, 3, 100},
                          {0, false, 0, 0},   {301, false, 0, 0},  {-1, false, 0, 0}};
    for (const Case& c : cases) {
        // Zeroed beforehand; the outputs of a refused number are never compared, only those of
        // valid cases.
        int cardNo = 0, lineNo = 0;
        EXPECT_EQ(SplitHardwareNo(c.number, cardNo, lineNo), c.valid) << c.number;
        if (c.valid) {
            EXPECT_EQ(cardNo, c.card) << c.number;
            EXPECT_EQ(lineNo, c.line) << c.number;
            EXPECT_EQ(HardwareNo(cardNo, lineNo), c.number);
        }
    }
}

TEST_F(HardwareTableTest, GetHardwareLineCopiesTheLineWhateverItsCardAndIsEmptyOutsideTheRange) {
    makeCard(2, hwCardSerial, 1); // 8 lines; number 150 still names line 50
    line(2, 50).Description = QStringLiteral("Fifty");
    line(2, 50).StringData[1] = QStringLiteral("text");
    line(3, 100).Action = 272;
    EXPECT_EQ(GetHardwareLine(150).Description, QStringLiteral("Fifty"));
    EXPECT_EQ(GetHardwareLine(150).StringData[1], QStringLiteral("text"));
    EXPECT_EQ(GetHardwareLine(300).Action, 272);
    for (const int outside : {0, 301}) {
        const HWLine empty = GetHardwareLine(outside);
        EXPECT_EQ(empty.Action, 0);
        EXPECT_TRUE(empty.Description.isEmpty());
        EXPECT_EQ(empty.LineType, 0);
    }
}

TEST_F(HardwareTableTest, LineCountsFollowTheCardType) {
    addBoard(1, 0, 8, 8);                // plain board
    addBoard(2, 39, 0, 0, {0, 1, 3, 1}); // programmable: the first three ports count
    addBoard(3, 6, 0, 0, {1, 1, 0});     //
    addBoard(4, 9, 0, 0, {2, 0, 4});     // a port of unknown setting adds to neither
    addBoard(5, 0, 200, 200);            // more than the table holds
    joystick->caps[0] = {6, true};
    joystick->caps[1] = {12, false};
    struct Case {
        const char* name;
        std::int32_t type;
        std::int32_t reference;
        bool result;
        int lines, inputs, pov, outputs;
    };
    // A serial box has 8 lines, each counted as both input and output. An I/O card with no board
    // asked or found gets 32 lines split 16/16, and a missing board also fails. Programmable
    // boards count 8 lines for each of the first three ports, so 24; ports 1 1 0 give 8 inputs and
    // 16 outputs. The oversized board is cut to 100 inputs and no outputs. A joystick hat adds 4
    // POV lines, so 6 buttons give 10 lines. A joystick not found gets 4 lines.
    const Case cases[] = {
        {"disabled", hwCardDisabled, 0, true, 0, 0, 0, 0},
        {"serial box", hwCardSerial, 1, true, 8, 8, 0, 8},
        {"I/O card, no driver asked", hwCardAdvantech, -1, true, 32, 16, 0, 16},
        {"plain I/O card", hwCardAdvantech, 1, true, 16, 8, 0, 8},
        {"board 39, ports 0 1 3", hwCardAdvantech, 2, true, 24, 12, 0, 12},
        {"board 6, ports 1 1 0", hwCardAdvantech, 3, true, 24, 8, 0, 16},
        {"board 9, ports 2 0 4", hwCardAdvantech, 4, true, 24, 12, 0, 4},
        {"oversized board", hwCardAdvantech, 5, true, 100, 100, 0, 0},
        {"missing I/O card", hwCardAdvantech, 77, false, 32, 16, 0, 16},
        {"joystick with hat", hwCardJoystick, 0, true, 10, 6, 4, 0},
        {"joystick without hat", hwCardJoystick, 1, true, 12, 12, 0, 0},
        {"joystick not found", hwCardJoystick, 5, true, 4, 4, 0, 0},
    };
    for (const Case& c : cases) {
        HWCard card;
        card.Type = c.type;
        card.Reference = c.reference;
        // true is the silent mode, as the driver-failure test shows, so none of these cases adds a
        // message box.
        EXPECT_EQ(GetNumberHardwareLines(card, true), c.result) << c.name;
        EXPECT_EQ(card.NumberLines, c.lines) << c.name;
        EXPECT_EQ(card.NumberInputs, c.inputs) << c.name;
        EXPECT_EQ(card.NumberPOVInputs, c.pov) << c.name;
        EXPECT_EQ(card.NumberOutputs, c.outputs) << c.name;
    }
    EXPECT_EQ(dio->OpenHandles(), 0) << "every device opened for its counts is closed again";
}

TEST_F(HardwareTableTest, AnUnknownCardTypeKeepsItsCountsAndFails) {
    HWCard card;
    // 7 is none of the card types handled here, so the preset count of 3 must survive the failed
    // call.
    card.Type = 7;
    card.NumberLines = 3;
    EXPECT_FALSE(GetNumberHardwareLines(card, true));
    EXPECT_EQ(card.NumberLines, 3);
}

TEST_F(HardwareTableTest, DriverFailuresAreReportedAndTheDeviceClosed) {
    // GetConfig on board 1 fails with code 42. Called with false, the count shows one box naming
    // that failure, falls back to 32 lines and still closes the device.
    addBoard(1, 39, 0, 0, {0, 0, 0}).Failures["GetConfig"] = 42;
    HWCard card;
    card.Type = hwCardAdvantech;
    card.Reference = 1;
    EXPECT_FALSE(GetNumberHardwareLines(card, false));
    EXPECT_EQ(card.NumberLines, 32);
    EXPECT_EQ(dio->OpenHandles(), 0);
    ASSERT_EQ(TestEnvironment::shownMessages().size(), 1);
    EXPECT_TRUE(TestEnvironment::shownMessages()[0].text.startsWith(
        "There was a problem getting information about the Advantech Card, and the error "
        "message was:"));
    EXPECT_TRUE(TestEnvironment::shownMessages()[0].text.contains("Simulated failure 42"));

    // With no driver at all and the silent flag, the count fails without adding a second box.
    HardwareDrivers::SetDio(nullptr);
    EXPECT_FALSE(GetNumberHardwareLines(card, true));
    EXPECT_EQ(TestEnvironment::shownMessages().size(), 1) << "silent: no box";
}

TEST_F(HardwareTableTest, AProfileWithoutKeysReadsAsThreeDisabledCards) {
    // Set before reading, so the test can see that lines above each card's count are cleared; a
    // disabled card's count is 0.
    line(1, 1).Action = 5;
    EXPECT_TRUE(ReadHardwareSettings(kKey, true));
    for (int n = 1; n <= 3; ++n) {
        EXPECT_EQ(card(n).Type, hwCardDisabled);
        EXPECT_EQ(card(n).NumberLines, 0);
    }
    EXPECT_EQ(line(1, 1).Action, 0) << "lines above the count are cleared";
}

TEST_F(HardwareTableTest, AnEmptyRegistryKeyReadsAndWritesNothing) {
    // An empty key must leave both the table and the store alone: card 1 keeps its type and
    // nothing appears under kKey.
    makeCard(1, hwCardSerial, 2);
    EXPECT_FALSE(ReadHardwareSettings(QString(), true));
    EXPECT_FALSE(WriteHardwareSettings(QString()));
    EXPECT_EQ(card(1).Type, hwCardSerial);
    EXPECT_FALSE(stored(kKey + "\\Card1", "Type"));
}

TEST_F(HardwareTableTest, TheTableSurvivesARoundTripThroughTheRegistry) {
    // Board 0 has 8 inputs and 8 outputs; card 2 with reference 0 uses it, which gives that card
    // 16 lines.
    addBoard(0, 0, 8, 8);
    makeCard(1, hwCardSerial, 3);
    HWLine& in = line(1, 2);
    in.LineType = hwLineInput;
    in.Description = QStringLiteral("Play button");
    in.ActiveLow = true;
    in.Colour = 0x00FF00;
    in.Action = 5;
    in.ActionData = {0, 1, -2, 3, 40000};
    in.StringData = {QString(), "one", "two", "", "four"};
    makeCard(2, hwCardAdvantech, 0);
    for (int m = 1; m <= 16; ++m)
        line(2, m).ActiveLow = true; // the I/O card's default
    line(2, 9).Description = QStringLiteral("Lamp");
    line(2, 9).ActiveLow = false; // not the I/O card's default
    makeCard(3, hwCardJoystick, 0);
    line(3, 1).LineType = hwLineInput;
    line(3, 1).Action = 272;

    ASSERT_TRUE(WriteHardwareSettings(kKey));
    // Copied before ResetHardwareCards, so the read-back can be compared field by field with what
    // was written.
    const HWLine written = line(1, 2);
    ResetHardwareCards();
    ASSERT_TRUE(ReadHardwareSettings(kKey, true));

    EXPECT_EQ(card(1).Type, hwCardSerial);
    EXPECT_EQ(card(1).Reference, 3);
    const HWLine& back = line(1, 2);
    EXPECT_EQ(back.LineType, hwLineInput);
    EXPECT_EQ(back.Description, written.Description);
    EXPECT_TRUE(back.ActiveLow);
    EXPECT_EQ(back.Colour, written.Colour);
    EXPECT_EQ(back.Action, 5);
    EXPECT_EQ(back.ActionData, written.ActionData);
    EXPECT_EQ(back.StringData, written.StringData);
    // Lines without keys take the defaults of their card.
    EXPECT_EQ(line(1, 1).LineType, hwLineOutput);
    EXPECT_FALSE(line(1, 1).ActiveLow);
    EXPECT_EQ(card(2).NumberLines, 16);
    EXPECT_EQ(line(2, 1).LineType, hwLineInput);
    EXPECT_TRUE(line(2, 1).ActiveLow);
    EXPECT_EQ(line(2, 9).LineType, hwLineOutput);
    EXPECT_FALSE(line(2, 9).ActiveLow);
    EXPECT_EQ(line(2, 9).Description, QStringLiteral("Lamp"));
    EXPECT_EQ(line(3, 1).Action, 272);
}

TEST_F(HardwareTableTest, ALineDifferingOnlyInItsTypeOrParametersIsStillStored) {
    makeCard(1, hwCardSerial, 1);
    line(1, 1).LineType = hwLineInput; // nothing else set
    line(1, 2).ActionData[2] = 7;
    line(1, 3).StringData[1] = QStringLiteral("x");
    line(1, 4).Description = QStringLiteral("   "); // blank: counts as empty
    ASSERT_TRUE(WriteHardwareSettings(kKey));
    EXPECT_TRUE(stored(lineKey(1, 1), "Type"));
    EXPECT_TRUE(stored(lineKey(1, 2), "ActionData2"));
    EXPECT_TRUE(stored(lineKey(1, 3), "StringData1"));
    EXPECT_FALSE(stored(lineKey(1, 4), "Type"));
    ResetHardwareCards();
    ASSERT_TRUE(ReadHardwareSettings(kKey, true));
    EXPECT_EQ(line(1, 1).LineType, hwLineInput);
    EXPECT_EQ(line(1, 2).ActionData[2], 7);
    EXPECT_EQ(line(1, 3).StringData[1], QStringLiteral("x"));
}

TEST_F(HardwareTableTest, WritingDeletesLinesAboveTheCountAndWholeDisabledCards) {
    makeCard(1, hwCardSerial, 1);
    line(1, 8).Action = 5;
    makeCard(2, hwCardSerial, 2);
    line(2, 1).Action = 5;
    ASSERT_TRUE(WriteHardwareSettings(kKey));
    ASSERT_TRUE(stored(lineKey(2, 1), "Action"));
    // Stale keys from an older table: a line beyond the box's eight.
    RegistryStore::machine().writeInt(lineKey(1, 9), "Action", 5);
    card(2).Type = hwCardDisabled;
    ASSERT_TRUE(WriteHardwareSettings(kKey));
    EXPECT_FALSE(stored(lineKey(1, 9), "Action"));
    EXPECT_TRUE(stored(lineKey(1, 8), "Action"));
    EXPECT_FALSE(stored(kKey + "\\Card2", "Type"));
    EXPECT_FALSE(stored(lineKey(2, 1), "Action"));
}

// One value a line: a text with a line break cannot be stored, and a save without it would
// leave a table the user never made.
TEST_F(HardwareTableTest, ATextTheStoreCannotHoldWritesNothingAndIsFound) {
    makeCard(1, hwCardSerial, 1);
    line(1, 1).Description = QStringLiteral("Old");
    ASSERT_TRUE(WriteHardwareSettings(kKey));
    // The store file's bytes are kept, so a refused write can be shown to leave the whole file
    // unchanged, not just the values checked.
    QFile store(RegistryStore::machine().filePath());
    ASSERT_TRUE(store.open(QIODevice::ReadOnly));
    const QByteArray before = store.readAll();
    store.close();

    line(1, 1).Description = QStringLiteral("New");
    line(1, 6).Action = 5;
    line(1, 6).StringData[2] = QStringLiteral("Studio\r\nB");
    EXPECT_FALSE(WriteHardwareSettings(kKey));
    ASSERT_TRUE(store.open(QIODevice::ReadOnly));
    EXPECT_EQ(store.readAll(), before);

    const auto found = FindRefusedText(card(1), 8);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->Line, 6);
    EXPECT_EQ(found->Field, 2);
    EXPECT_EQ(found->Reason, QStringLiteral("it holds a line break"));
    EXPECT_FALSE(FindRefusedText(card(1), 5)) << "only the lines asked for";
    // A line whose only text is a break holds nothing to store: it is deleted, not refused.
    line(1, 6) = HWLine();
    line(1, 6).Description = QStringLiteral("\n");
    EXPECT_FALSE(FindRefusedText(card(1), 8));
}

TEST_F(HardwareTableTest, ReadingKeepsLiveStatesAndReadsAnyNonzeroActiveLowAsTrue) {
    makeCard(1, hwCardSerial, 1);
    ASSERT_TRUE(WriteHardwareSettings(kKey));
    // Written straight into the store, bypassing the table: 5 is not 1, yet it must read as true.
    // State, Flash and PulseEnd are set here to show that reading leaves them as they are.
    RegistryStore::machine().writeInt(lineKey(1, 3), "ActiveLow", 5);
    line(1, 3).State = true;
    line(1, 3).Flash = true;
    line(1, 4).PulseEnd = {40000, 10.0f};
    ASSERT_TRUE(ReadHardwareSettings(kKey, true));
    EXPECT_TRUE(line(1, 3).ActiveLow);
    EXPECT_TRUE(line(1, 3).State);
    EXPECT_TRUE(line(1, 3).Flash);
    EXPECT_EQ(line(1, 4).PulseEnd.Day, 40000);
}

TEST_F(HardwareTableTest, AnIOCardDeclaringMoreThanTheTableHoldsIsCutToItAndSaysSo) {
    const struct {
        std::int16_t inputs, outputs;
        int keptInputs, keptOutputs;
    } cases[] = {{120, 60, 100, 0}, {40, 80, 40, 48}, {16, 16, 16, 16}};
    // A board that declares more lines than the table takes is cut to fit, and the non-silent call
    // shows one box with the kept counts. 120/60 keeps 100 inputs and no outputs, 40/80 keeps 40
    // and 48, and 16/16 fits and shows nothing.
    for (const auto& c : cases) {
        addBoard(4, 0, c.inputs, c.outputs);
        HWCard& io = makeCard(1, hwCardAdvantech, 4);
        // Counted before the call, so each case checks only the boxes it added.
        const qsizetype shown = TestEnvironment::shownMessages().size();
        ASSERT_TRUE(GetNumberHardwareLines(io, false));
        EXPECT_EQ(io.NumberInputs, c.keptInputs);
        EXPECT_EQ(io.NumberOutputs, c.keptOutputs);
        EXPECT_EQ(io.NumberLines, c.keptInputs + c.keptOutputs);
        const bool cut = c.keptInputs != c.inputs || c.keptOutputs != c.outputs;
        ASSERT_EQ(TestEnvironment::shownMessages().size(), shown + (cut ? 1 : 0)) << c.inputs;
        if (cut) {
            EXPECT_TRUE(TestEnvironment::shownMessages().last().text.contains(
                QStringLiteral("only %1 inputs and %2 outputs are used")
                    .arg(c.keptInputs)
                    .arg(c.keptOutputs)));
        }
    }
}

TEST_F(HardwareTableTest, StoredNumbersOutsideTheirRangeReadAsTheirDefaultsOrNameNoDevice) {
    struct Case {
        std::int32_t type;
        const char* reference;
        std::int32_t read;
    };
    // A serial reference keeps 0 to 16 and reads as 0 otherwise, even when the value is too large
    // for 32 bits. An I/O card keeps 255 and 256, but INT_MIN reads as -1, the no-driver
    // reference. A joystick turns -1 into 0.
    const Case cases[] = {
        {hwCardSerial, "-2147483648", 0}, {hwCardSerial, "17", 0},
        {hwCardSerial, "16", 16},         {hwCardSerial, "99999999999", 0},
        {hwCardAdvantech, "256", 256},    {hwCardAdvantech, "-2147483648", -1},
        {hwCardAdvantech, "255", 255},    {hwCardJoystick, "-1", 0},
        {hwCardJoystick, "2", 2},
    };
    const QString cardKey = kKey + QStringLiteral("\\Card1");
    for (const Case& c : cases) {
        RegistryStore::machine().writeInt(cardKey, "Type", c.type);
        // Written as a string, so that values outside the int range, such as 99999999999, reach
        // the reader as stored.
        RegistryStore::machine().writeString(cardKey, "Reference", c.reference);
        ASSERT_TRUE(ReadHardwareSettings(kKey, true));
        EXPECT_EQ(card(1).Reference, c.read) << c.type << " " << c.reference;
    }
    // A serial line's direction is an input or an output.
    RegistryStore::machine().writeInt(cardKey, "Type", hwCardSerial);
    // An out-of-range line type reads as an output, while a stored input stays an input.
    RegistryStore::machine().writeString(lineKey(1, 2), "Type", "-2147483648");
    RegistryStore::machine().writeInt(lineKey(1, 3), "Type", hwLineInput);
    ASSERT_TRUE(ReadHardwareSettings(kKey, true));
    EXPECT_EQ(line(1, 2).LineType, hwLineOutput);
    EXPECT_EQ(line(1, 3).LineType, hwLineInput);
}

// A stored card number that names no device: the count and the manager report "No device",
// and device 0 is never opened in its place.
TEST_F(HardwareTableTest, ACardNumberWithNoDeviceIsNoDeviceAndNoOtherCardOpens) {
    // Device 0 exists, so any attempt to open it in place of the unknown number would show as
    // "Open 0" in dio->Calls.
    addBoard(0, 0, 8, 8);
    const QString cardKey = kKey + QStringLiteral("\\Card1");
    for (const char* number : {"256", "2147483647"}) {
        SCOPED_TRACE(number);
        const qsizetype before = TestEnvironment::shownMessages().size();
        dio->Calls.clear();
        RegistryStore::machine().writeInt(cardKey, "Type", hwCardAdvantech);
        RegistryStore::machine().writeString(cardKey, "Reference", number);
        ASSERT_TRUE(ReadHardwareSettings(kKey, false));
        // Reading with false lets the count show its box. The manager then loads the table and
        // adds its own box for the same card, so two are expected.
        cHardwareManager manager;
        manager.SetPollInterval(0);
        manager.LoadSettings(true);

        // The reference is kept exactly as stored, so 2147483647 must survive reading unclamped.
        EXPECT_EQ(QString::number(card(1).Reference), QString::fromLatin1(number));
        EXPECT_FALSE(dio->Calls.contains("Open 0")) << dio->Calls.join(", ").toStdString();
        EXPECT_EQ(dio->OpenHandles(), 0);
        EXPECT_FALSE(manager.CardNeedsPolling(1));
        const QList<MessageBox::Request> shown = TestEnvironment::shownMessages().mid(before);
        ASSERT_EQ(shown.size(), 2) << "the count's and the manager's";
        EXPECT_TRUE(shown[0].text.startsWith("There was a problem connecting to the Advantech "
                                             "Card, and the error message was:"));
        EXPECT_TRUE(shown[1].text.startsWith(
            "There was a problem connecting to the Advantech Card for Hardware Card 1"));
        for (const MessageBox::Request& message : shown)
            EXPECT_TRUE(message.text.contains("No device")) << message.text.toStdString();
    }
}

// A profile name may hold what a key path of the store cannot carry as it stands, and a
// description any text: the table reads back whole.
TEST_F(HardwareTableTest, TheTableOfAnyProfileNameReadsBackWhole) {
    // Names holding brackets, '=', '%' and non-ASCII letters. Each table is written, cleared and
    // read back under its own key.
    const QString names[] = {"Studio [A]", "]", "Mix=1", "100% Live", "Łódź [1]"};
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        ResetHardwareCards();
        makeCard(2, hwCardSerial, 3);
        line(2, 4).Description = QString::fromUtf8("Łódź studio");
        line(2, 4).Action = 151;
        const QString key = HardwareRegistryKey(name);
        ASSERT_TRUE(WriteHardwareSettings(key));
        ResetHardwareCards();
        ASSERT_TRUE(ReadHardwareSettings(key, true));
        EXPECT_EQ(card(2).Type, hwCardSerial);
        EXPECT_EQ(card(2).Reference, 3);
        EXPECT_EQ(line(2, 4).Description, QString::fromUtf8("Łódź studio"));
        EXPECT_EQ(line(2, 4).Action, 151);
    }
}
