#pragma once

#include "SDDateTime.h"

#include <QString>
#include <QtGlobal>

#include <array>
#include <cstdint>
#include <optional>

// Card types.
enum HWCardType : std::int32_t {
    hwCardDisabled = 0,
    hwCardSerial = 3,    // serial I/O box, 8 lines
    hwCardAdvantech = 4, // digital I/O card: inputs first, then outputs
    hwCardJoystick = 5,  // buttons, then four point-of-view lines
};

// Line types.
enum HWLineType : std::int32_t {
    hwLineUnused = 0,
    hwLineInput = 1,
    hwLineOutput = 2,
};

struct HWLine {
    std::int32_t LineType = hwLineUnused;
    // Inputs: the level read, inverted by ActiveLow. Outputs: whether the output is on.
    bool State = false;
    // Inputs: the state last reported.
    bool PreviousState = false;
    bool ActiveLow = false;
    bool Flash = false;
    // When a pulse ends; Day below 1 when no pulse runs. The poll ends a pulse by the
    // monotonic PulseEndMs, so setting the wall clock never holds an output on.
    SDDateTime PulseEnd{0, 0.0f};
    qint64 PulseEndMs = 0;
    QString Description;
    std::int32_t Colour = 0;
    std::int32_t Action = 0;                  // HWAction
    std::array<std::int32_t, 5> ActionData{}; // 1 to 4
    std::array<QString, 5> StringData;        // 1 to 4

    bool PulseRunning() const { return PulseEnd.Day >= 1; }
    // The live state of the other line (off, on, flashing or pulsing), its settings left alone.
    void TakeStateOf(const HWLine& other) {
        State = other.State;
        PreviousState = other.PreviousState;
        Flash = other.Flash;
        PulseEnd = other.PulseEnd;
        PulseEndMs = other.PulseEndMs;
    }
    // Whether the other line is used alike: the same direction, usage and parameters.
    bool SameUsageAs(const HWLine& other) const {
        return LineType == other.LineType && Action == other.Action &&
               ActionData == other.ActionData && StringData == other.StringData;
    }
};

struct HWCard {
    static constexpr int kMaxLines = 100;
    static constexpr int kMaxOutputPorts = 6;

    std::int32_t Type = hwCardDisabled;
    // Serial box: COM port 1 to 16. I/O card: device number (negative: no driver asked).
    // Joystick: joystick identifier, 0 the first.
    std::int32_t Reference = 0;
    std::int32_t DriverHandle = 0; // the I/O card's handle while open
    std::int16_t BoardID = 0;
    std::array<HWLine, kMaxLines + 1> Lines; // 1 to 100
    std::int16_t NumberLines = 0;
    std::int16_t NumberInputs = 0;
    std::int16_t NumberPOVInputs = 0;
    std::int16_t NumberOutputs = 0;

    HWLine& Line(int line) { return Lines[line]; }
    const HWLine& Line(int line) const { return Lines[line]; }
};

// The hardware line table, its storage in the registry and the switching of lines.
namespace Hardware3_FN {

constexpr int kNumberCards = 3;
constexpr int kMaxHardwareNo = kNumberCards * HWCard::kMaxLines;

// Cards 1 to 3.
HWCard& Card(int card);
// Back to three disabled cards without lines.
void ResetHardwareCards();

// Lines are numbered across the cards: (card - 1) * 100 + line.
constexpr int HardwareNo(int card, int line) {
    return (card - 1) * HWCard::kMaxLines + line;
}
// False for numbers outside 1 to 300.
bool SplitHardwareNo(int hardwareNo, int& card, int& line);

// "SOFTWARE\Brackwell\Hardware\Profiles\<profile>".
QString HardwareRegistryKey(const QString& profileName);

bool ReadHardwareSettings(const QString& regKey, bool silent);
// Writes nothing when a text of a line cannot be stored (see FindRefusedText); why nothing was
// written goes to error when given.
bool WriteHardwareSettings(const QString& regKey, QString* error = nullptr);

// A text of a line that the registry cannot store as it stands: the line, the field (0 the
// description, 1 to 4 the text parameters) and why.
struct RefusedText {
    int Line = 0;
    int Field = 0;
    QString Reason;
};
// The first refused text among lines 1 to `lines` of the card that its save would write.
std::optional<RefusedText> FindRefusedText(const HWCard& card, int lines);
// Sets the four line counts of the card from its type (asking the drivers where needed).
bool GetNumberHardwareLines(HWCard& card, bool silent);
// A copy of the line; an empty record for numbers outside 1 to 300.
HWLine GetHardwareLine(int hardwareNo);
// Whether the line is read as an input: a serial box line of input type, an I/O card line
// among its inputs, any joystick line.
bool IsInputLine(const HWCard& card, int line);

// Switches one line (HWOutputState); true when it lies on an enabled card, the state is known
// and the callback did not cancel.
bool SetHardware(int hardwareNo, std::int32_t state);
// Switches every line of that usage whose parameters match (255 matches any); input lines are
// skipped when outputsOnly.
void SetHardwareItem(std::int32_t action, std::int32_t state, std::int32_t data1,
                     std::int32_t data2, std::int32_t data3, std::int32_t data4, bool outputsOnly);
// Every "Heartbeat pulse" line flashes: at start-up, and after the hardware settings are
// applied, for a line that has just been given that usage.
void StartHeartbeat();

} // namespace Hardware3_FN
