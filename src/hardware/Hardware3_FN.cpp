/*
 * Keeps a table of three hardware cards of up to 100 lines each, loads it from a registry profile,
 * saves it back, and switches lines on request. ReadHardwareSettings first reads each card's type
 * and reference. It then asks GetNumberHardwareLines how many lines the card has, which may open
 * the digital I/O driver or query the joystick, and reads only those lines. WriteHardwareSettings
 * recounts the lines the same way and deletes disabled cards and default-only lines. It then saves
 * the whole store in one locked pass, so a single refused text saves nothing. SetHardware and
 * SetHardwareItem change a line's live state through the optional global callback, which may
 * cancel the change or rewrite the state before it is applied.
 */
#include "Hardware3_FN.h"

#include "Clock.h"
#include "FileReplacement.h"
#include "HWAction.h"
#include "HardwareDrivers.h"
#include "IDateTimeUtility.h"
#include "IDioDriver.h"
#include "IHardware3Callback.h"
#include "IJoystickDriver.h"
#include "IniFile.h"
#include "RegistryStore.h"
#include "ValueText.h"
#include "bwGeneral.h"
#include "cDebugTrace.h"

#include <QCursor>
#include <QGuiApplication>

#include <algorithm>
#include <cmath>
#include <optional>

// While this is null, callPre and SetHardware make no callback calls at all, and lines switch
// without notification.
IHardware3Callback* gHardwareCallback = nullptr;

namespace Hardware3_FN {

namespace {

// Slot 0 is left unused so that a card number is its own index.
std::array<HWCard, kNumberCards + 1> g_cards; // 1 to 3

// Every trace in this file goes to the debug log at level 5, the same level its cDebugTrace calls
// use.
void log(const QString& text) {
    bwGeneral::WriteDebugLog(text, 5);
}

// The registry store read and written as one document, so a table of 300 lines costs one load
// and one save rather than one per value. One to be written holds the store's change lock from
// its load to its save, so that a value the other program writes meanwhile is not lost; what
// stops its save is kept in words.
class RegistryDocument {
public:
    // A read-only document only loads. A document opened for change first creates the replacement
    // file that loadForChange ties to the change lock and that save later commits into, and it
    // logs why when that load fails.
    explicit RegistryDocument(bool forChange = false) : m_ini(RegistryStore::machine().document()) {
        if (!forChange) {
            m_loaded = m_ini.load();
            return;
        }
        m_replacement.emplace();
        m_loaded = m_ini.loadForChange(*m_replacement, &m_why);
        if (!m_loaded)
            bwGeneral::WriteDebugLog(m_why);
    }
    bool loaded() const { return m_loaded; }
    // Writes the store whole; false, with why, when any value was refused or the file could not
    // take its place.
    bool save() {
        // Nothing is written after a failed load; why then still holds the load's reason.
        if (!m_loaded)
            return false;
        // An earlier write the IniFile refused fails the whole save before the file is touched, so
        // the store never holds the other values without the refused one.
        if (m_ini.refusedWrite())
            return fail(QStringLiteral("a value holds text that the registry store cannot hold"));
        if (!m_ini.saveInto(*m_replacement) || !m_replacement->commit())
            return fail(m_replacement->errorString());
        return true;
    }
    const QString& why() const { return m_why; }

    int readNumber(const QString& key, const QString& name, int defaultValue) const {
        return m_ini.readInt(section(key), name, defaultValue);
    }
    QString readText(const QString& key, const QString& name) const {
        return m_ini.readString(section(key), name, QString());
    }
    void writeNumber(const QString& key, const QString& name, int value) {
        m_ini.writeString(section(key), name, QString::number(value));
    }
    void writeText(const QString& key, const QString& name, const QString& value) {
        m_ini.writeString(section(key), name, value);
    }
    // The key and every key below it.
    void deleteKey(const QString& key) {
        // Names are compared case-insensitively, and the trailing backslash keeps siblings apart:
        // deleting "…\Line1" removes "…\Line1" and "…\Line1\x" but not "…\Line10".
        const QString path = section(key);
        const QString below = path + QLatin1Char('\\');
        for (const QString& name : m_ini.sectionNames()) {
            if (name.compare(path, Qt::CaseInsensitive) == 0 ||
                name.startsWith(below, Qt::CaseInsensitive))
                m_ini.deleteSection(name);
        }
    }

private:
    static QString section(const QString& key) { return RegistryStore::normalisedKeyPath(key); }
    bool fail(const QString& why) {
        m_why = why;
        return false;
    }
    // Engaged only for a document opened for change; save commits the written store through it.
    std::optional<FileReplacement> m_replacement;
    IniFile m_ini;
    bool m_loaded = false;
    QString m_why;
};

QString cardKey(const QString& regKey, int card) {
    return regKey + QStringLiteral("\\Card") + QString::number(card);
}
QString lineKey(const QString& regKey, int card, int line) {
    return cardKey(regKey, card) + QStringLiteral("\\Line") + QString::number(line);
}

// Both readLine, when the key is missing, and holdsOnlyDefaults use this, so a line deleted for
// holding defaults reads back the same.
bool defaultActiveLow(const HWCard& card) {
    return card.Type == hwCardAdvantech;
}
std::int32_t defaultLineType(const HWCard& card, int line) {
    if (card.Type == hwCardAdvantech)
        return line <= card.NumberInputs ? hwLineInput : hwLineOutput;
    return hwLineOutput;
}

// Everything but the live states back to zero.
void clearLineSettings(HWLine& line) {
    line.LineType = hwLineUnused;
    line.ActiveLow = false;
    line.Colour = 0;
    line.Description.clear();
    line.Action = 0;
    line.ActionData.fill(0);
    line.StringData.fill(QString());
}

// A line that differs from what reading a missing key gives is stored; the rest are deleted.
bool holdsOnlyDefaults(const HWCard& card, int index) {
    // Each test mirrors a default in readLine. An I/O card's line type is never read back, so only
    // other cards compare their type.
    const HWLine& line = card.Line(index);
    // A line never given a type reads back as the default type.
    if (card.Type != hwCardAdvantech && line.LineType != hwLineUnused &&
        line.LineType != defaultLineType(card, index))
        return false;
    // The description is trimmed, so a description of spaces only counts as empty and is dropped
    // on save.
    if (!line.Description.trimmed().isEmpty() || line.Action != 0 || line.Colour != 0 ||
        line.ActiveLow != defaultActiveLow(card))
        return false;
    // Only parameters 1 to 4 count; index 0 of ActionData and StringData is never read or written.
    for (int i = 1; i <= 4; ++i) {
        if (line.ActionData[i] != 0 || !line.StringData[i].isEmpty())
            return false;
    }
    return true;
}

// A stored number outside what its field can be reads as the field's default, so that a damaged
// or hand-edited registry can neither overflow a later sum nor open a device nobody chose.
std::int32_t inRange(std::int32_t value, std::int32_t low, std::int32_t high,
                     std::int32_t defaultValue, const QString& what) {
    // Both bounds are inclusive: a serial Reference of 17 is logged and read as 0.
    if (value >= low && value <= high)
        return value;
    log(QStringLiteral("%1 %2 is out of range: read as %3").arg(what).arg(value).arg(defaultValue));
    return defaultValue;
}

// A serial box's COM port (0: none chosen), an I/O card's device number (any negative asks no
// driver, and reads as -1; one above the device numbers is kept, so that the driver finds no
// such device rather than device 0 opening in its place), a joystick's number.
std::int32_t checkedReference(const HWCard& card, int n) {
    const QString what = QStringLiteral("HWCard %1: Reference").arg(n);
    switch (card.Type) {
    case hwCardSerial:
        return inRange(card.Reference, 1, 16, 0, what);
    case hwCardAdvantech:
        // There is no upper bound here, and every negative value becomes -1, which ioCardLines
        // treats as no driver asked.
        return card.Reference < 0 ? -1 : card.Reference;
    case hwCardJoystick:
        // An identifier outside 0 to 15 falls back to joystick 0.
        return inRange(card.Reference, 0, 15, 0, what);
    default:
        // Disabled and unknown types accept 0 to 255.
        return inRange(card.Reference, 0, 255, 0, what);
    }
}

void readLine(const RegistryDocument& registry, const QString& key, HWCard& card, int index) {
    HWLine& line = card.Line(index);
    // An I/O card's line type is derived from the line's position, never read. Other cards read
    // Type, and a stored value outside input and output, unused 0 included, reads as output.
    line.LineType =
        card.Type == hwCardAdvantech
            ? defaultLineType(card, index)
            : inRange(registry.readNumber(key, QStringLiteral("Type"), hwLineOutput), hwLineInput,
                      hwLineOutput, hwLineOutput, key + QStringLiteral("\\Type"));
    line.Description = registry.readText(key, QStringLiteral("Description"));
    // A missing value takes the card type's default, matching holdsOnlyDefaults. Colour, Action
    // and the parameters are read without range checks.
    line.ActiveLow =
        registry.readNumber(key, QStringLiteral("ActiveLow"), defaultActiveLow(card) ? 1 : 0) != 0;
    line.Colour = registry.readNumber(key, QStringLiteral("Colour"), 0);
    line.Action = registry.readNumber(key, QStringLiteral("Action"), 0);
    for (int i = 1; i <= 4; ++i) {
        line.ActionData[i] = registry.readNumber(key, QStringLiteral("ActionData%1").arg(i), 0);
        line.StringData[i] = registry.readText(key, QStringLiteral("StringData%1").arg(i));
    }
}

void writeLine(RegistryDocument& registry, const QString& key, const HWLine& line) {
    // Every field is written, even those still at their default, because the line as a whole was
    // judged non-default. Type is written for I/O card lines too, though readLine ignores it.
    registry.writeNumber(key, QStringLiteral("Type"), line.LineType);
    registry.writeText(key, QStringLiteral("Description"), line.Description);
    registry.writeNumber(key, QStringLiteral("ActiveLow"), line.ActiveLow ? 1 : 0);
    registry.writeNumber(key, QStringLiteral("Colour"), line.Colour);
    registry.writeNumber(key, QStringLiteral("Action"), line.Action);
    for (int i = 1; i <= 4; ++i) {
        registry.writeNumber(key, QStringLiteral("ActionData%1").arg(i), line.ActionData[i]);
        registry.writeText(key, QStringLiteral("StringData%1").arg(i), line.StringData[i]);
    }
}

// The driver's own text for the code is appended; with no driver the message ends in an empty
// text.
void reportDriverFailure(const QString& action, std::int32_t code, bool silent) {
    const IDioDriver* driver = HardwareDrivers::Dio();
    const QString text = driver ? driver->GetErrorMessage(code) : QString();
    bwGeneral::ShowErrorMessage(action + QStringLiteral(", and the error message was:\n\n") + text,
                                QString(), silent);
}

// The card's inputs and outputs kept within 100 lines, of which at most 6 ports of outputs;
// a card that declares more is told of, as its further lines are never used.
void clampCounts(HWCard& card, bool silent) {
    const int declaredInputs = card.NumberInputs;
    const int declaredOutputs = card.NumberOutputs;
    // Inputs are clamped first and outputs get what remains, at most 48. Declared 90 inputs and 64
    // outputs become 90 and min(48, 10) = 10, which makes 100 lines and shows the message.
    const int inputs = std::clamp(declaredInputs, 0, HWCard::kMaxLines);
    const int outputs = std::clamp(
        declaredOutputs, 0, std::min(HWCard::kMaxOutputPorts * 8, HWCard::kMaxLines - inputs));
    card.NumberInputs = static_cast<std::int16_t>(inputs);
    card.NumberOutputs = static_cast<std::int16_t>(outputs);
    card.NumberLines = static_cast<std::int16_t>(inputs + outputs);
    // Only a cut from the declared counts is reported, and silent is passed through to
    // ShowErrorMessage.
    if (inputs == declaredInputs && outputs == declaredOutputs)
        return;
    bwGeneral::ShowErrorMessage(
        QStringLiteral("counting the lines of the Advantech Card"),
        QStringLiteral("The card has %1 inputs and %2 outputs, but a hardware card holds at most "
                       "%3 lines with %4 ports of outputs: only %5 inputs and %6 outputs are used.")
            .arg(declaredInputs)
            .arg(declaredOutputs)
            .arg(HWCard::kMaxLines)
            .arg(HWCard::kMaxOutputPorts)
            .arg(inputs)
            .arg(outputs),
        silent);
}

bool ioCardLines(HWCard& card, bool silent) {
    // Starts from 16 inputs and 16 outputs. These stand when no driver is asked (negative
    // Reference), when the open fails, or when a query fails before counting.
    card.NumberLines = 32;
    card.NumberInputs = 16;
    card.NumberOutputs = 16;
    if (card.Reference < 0)
        return true;
    IDioDriver* driver = HardwareDrivers::Dio();
    if (!driver) {
        bwGeneral::ShowErrorMessage(QStringLiteral("Calling the Advantech Driver"),
                                    QStringLiteral("No digital I/O driver is available"), silent);
        return false;
    }
    // Once the open succeeds, the device is closed again on every path, even when counting failed;
    // it is opened only to count lines.
    std::int32_t handle = 0;
    std::int32_t rc = driver->DeviceOpen(card.Reference, handle);
    if (rc != 0) {
        reportDriverFailure(QStringLiteral("connecting to the Advantech Card"), rc, silent);
        return false;
    }
    bool result = true;
    IDioDriver::Features features;
    rc = driver->DeviceGetFeatures(handle, features);
    if (rc != 0) {
        reportDriverFailure(QStringLiteral("getting information about the Advantech Card"), rc,
                            silent);
        result = false;
    } else if (IDioDriver::HasProgrammablePorts(features.BoardID)) {
        std::vector<std::int16_t> ports;
        rc = driver->DioGetConfig(handle, ports);
        if (rc != 0) {
            reportDriverFailure(QStringLiteral("getting information about the Advantech Card"), rc,
                                silent);
            result = false;
        } else {
            int lines = 0, inputs = 0, outputs = 0;
            for (std::size_t p = 0; p < 3 && p < ports.size(); ++p) {
                lines += 8;
                switch (ports[p]) {
                case IDioDriver::kPortInput:
                    inputs += 8;
                    break;
                case IDioDriver::kPortOutput:
                    outputs += 8;
                    break;
                case IDioDriver::kPortSplitA:
                case IDioDriver::kPortSplitB:
                    inputs += 4;
                    outputs += 4;
                    break;
                default:
                    break;
                }
            }
            card.NumberLines = static_cast<std::int16_t>(lines);
            card.NumberInputs = static_cast<std::int16_t>(inputs);
            card.NumberOutputs = static_cast<std::int16_t>(outputs);
        }
    } else {
        // Fixed-port boards report channel counts directly, which may exceed the table, so
        // clampCounts bounds them.
        card.NumberInputs = features.DigitalInputChannels;
        card.NumberOutputs = features.DigitalOutputChannels;
        clampCounts(card, silent);
    }
    rc = driver->DeviceClose(handle);
    if (rc != 0) {
        reportDriverFailure(QStringLiteral("disconnecting from the Advantech Card"), rc, silent);
        result = false;
    }
    return result;
}

void joystickLines(HWCard& card) {
    // Four button lines with no point-of-view lines stand when there is no driver or the device
    // cannot be queried.
    card.NumberLines = 4;
    card.NumberInputs = 4;
    card.NumberPOVInputs = 0;
    card.NumberOutputs = 0;
    IJoystickDriver* driver = HardwareDrivers::Joystick();
    IJoystickDriver::Capabilities caps;
    if (!driver || !driver->GetDevCaps(card.Reference, caps))
        return;
    // With a four-direction point of view, its four lines follow the buttons, which are clamped to
    // leave them room: 120 buttons give 96 buttons plus 4 = 100 lines.
    card.NumberPOVInputs = caps.FourDirectionPOV ? 4 : 0;
    card.NumberInputs = static_cast<std::int16_t>(
        std::clamp(caps.Buttons, 0, HWCard::kMaxLines - card.NumberPOVInputs));
    card.NumberLines = static_cast<std::int16_t>(card.NumberInputs + card.NumberPOVInputs);
}

// The callback may rewrite state and set cancel; card and line are narrowed to 16 bits for its
// interface.
void callPre(int card, int line, std::int32_t& state, bool& cancel) {
    if (!gHardwareCallback)
        return;
    log(QStringLiteral("HWCallBack - PreSetHardware"));
    gHardwareCallback->PreSetHardware(static_cast<std::int16_t>(card),
                                      static_cast<std::int16_t>(line), state, cancel);
}

// Accepts any value from hwOff to hwPulse inclusive.
bool knownState(std::int32_t state) {
    return state >= hwOff && state <= hwPulse;
}

void applyState(HWLine& line, std::int32_t state) {
    // Every state but pulse sets PulseEnd.Day to 0, which ends a running pulse.
    switch (state) {
    case hwOff:
        line.State = false;
        line.Flash = false;
        line.PulseEnd.Day = 0;
        break;
    case hwOn:
        line.State = true;
        line.Flash = false;
        line.PulseEnd.Day = 0;
        break;
    case hwFlash:
        line.State = true;
        line.Flash = true;
        line.PulseEnd.Day = 0;
        break;
    case hwPulse:
        line.State = true;
        line.Flash = false;
        // A pulse ends one second ahead on both clocks. Day is raised to at least 1 so that
        // PulseRunning reports it even when the added date falls on day 0.
        line.PulseEnd = IDateTimeUtility::AddSeconds(IDateTimeUtility::NowSD(), 1.0);
        line.PulseEnd.Day = std::max(line.PulseEnd.Day, 1);
        line.PulseEndMs = Clock::monotonicMs() + 1000;
        break;
    default:
        break;
    }
}

// Upper-case hexadecimal with no prefix; the trace writes '&' before it.
QString hex(std::int32_t value) {
    return QString::number(value, 16).toUpper();
}

} // namespace

HWCard& Card(int card) {
    Q_ASSERT(card >= 1 && card <= kNumberCards);
    // Outside debug builds the assertion is gone, and a number outside 1 to 3 clamps to card 1 or
    // 3 instead of indexing past the array.
    return g_cards[static_cast<std::size_t>(std::clamp(card, 1, kNumberCards))];
}

void ResetHardwareCards() {
    // Every card returns to a default HWCard: disabled, reference 0 and no lines.
    g_cards.fill(HWCard{});
}

bool SplitHardwareNo(int hardwareNo, int& card, int& line) {
    if (hardwareNo < 1 || hardwareNo > kMaxHardwareNo)
        return false;
    card = (hardwareNo - 1) / HWCard::kMaxLines + 1;
    line = hardwareNo % HWCard::kMaxLines;
    if (line == 0)
        line = HWCard::kMaxLines;
    return true;
}

QString HardwareRegistryKey(const QString& profileName) {
    return QStringLiteral("SOFTWARE\\Brackwell\\Hardware\\Profiles\\") + profileName;
}

bool ReadHardwareSettings(const QString& regKey, bool silent) {
    cDebugTrace trace(QStringLiteral("ReadHardwareSettings"),
                      QStringLiteral(": ") + regKey + QLatin1Char(',') + TrueFalseText(silent), 5);
    if (regKey.isEmpty()) {
        trace.Exit(QStringLiteral("Exit ReadHardwareSettings : No RegistryKey"));
        return false;
    }
    // One loaded snapshot serves all three cards. The function returns false only for an empty
    // key: the load and the line-count results do not change its answer.
    const RegistryDocument registry;
    for (int n = 1; n <= kNumberCards; ++n) {
        HWCard& card = Card(n);
        const QString key = cardKey(regKey, n);
        card.Type = registry.readNumber(key, QStringLiteral("Type"), hwCardDisabled);
        card.Reference = registry.readNumber(key, QStringLiteral("Reference"), 0);
        // The reference is checked after Type is set because its range depends on the type. The
        // count that follows must come before the lines, since it decides which lines are read.
        card.Reference = checkedReference(card, n);
        log(QStringLiteral("HWCard %1: %2,%3").arg(n).arg(card.Type).arg(card.Reference));
        GetNumberHardwareLines(card, silent);
        for (int m = 1; m <= HWCard::kMaxLines; ++m) {
            // Lines past the count are cleared so that settings from an earlier, longer read do
            // not linger on them.
            if (m > card.NumberLines)
                clearLineSettings(card.Line(m));
            else
                readLine(registry, lineKey(regKey, n, m), card, m);
        }
    }
    return true;
}

bool WriteHardwareSettings(const QString& regKey, QString* error) {
    cDebugTrace trace(QStringLiteral("WriteHardwareSettings"), QStringLiteral(": ") + regKey, 5);
    if (regKey.isEmpty()) {
        trace.Exit(QStringLiteral("Exit WriteHardwareSettings : No RegistryKey"));
        return false;
    }
    // The wait cursor covers the driver queries and the save, and it is restored before any
    // message is shown.
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    RegistryDocument registry(true);
    for (int n = 1; n <= kNumberCards; ++n) {
        HWCard& card = Card(n);
        const QString key = cardKey(regKey, n);
        if (card.Type == hwCardDisabled) {
            log(QStringLiteral("HWCard %1: Disabled").arg(n));
            // The whole subtree goes, lines included, so the card reads back with the disabled
            // default type.
            registry.deleteKey(key);
            continue;
        }
        log(QStringLiteral("HWCard %1: %2,%3").arg(n).arg(card.Type).arg(card.Reference));
        registry.writeNumber(key, QStringLiteral("Type"), card.Type);
        registry.writeNumber(key, QStringLiteral("Reference"), card.Reference);
        // Counts are recomputed with messages shown, so a changed type or reference decides which
        // lines are kept.
        GetNumberHardwareLines(card, false);
        for (int m = 1; m <= HWCard::kMaxLines; ++m) {
            const QString key = lineKey(regKey, n, m);
            // Only what differs from reading a missing key is stored; everything else is deleted.
            if (m > card.NumberLines || holdsOnlyDefaults(card, m))
                registry.deleteKey(key);
            else
                writeLine(registry, key, card.Line(m));
        }
    }
    // A text the store refuses would leave the others written without it: nothing is saved.
    const bool saved = registry.save();
    QGuiApplication::restoreOverrideCursor();
    // The reason, the load's or the save's, goes to ShowErrorMessage with silent set and to error
    // when given.
    if (!saved) {
        bwGeneral::ShowErrorMessage(QStringLiteral("saving the hardware card settings"),
                                    registry.why(), true);
        if (error)
            *error = registry.why();
        trace.Exit(QStringLiteral("Exit WriteHardwareSettings : Not saved"));
        return false;
    }
    return true;
}

std::optional<RefusedText> FindRefusedText(const HWCard& card, int lines) {
    const IniFile store = RegistryStore::machine().document(); // what it takes, not what it holds
    for (int m = 1; m <= std::min(lines, int(HWCard::kMaxLines)); ++m) {
        if (holdsOnlyDefaults(card, m))
            continue; // deleted, not written
        const HWLine& line = card.Line(m);
        // The parameters first: a description may be made from them.
        for (const int field : {1, 2, 3, 4, 0}) {
            const QString reason =
                store.refusalOf(field == 0 ? line.Description : line.StringData[field]);
            if (!reason.isEmpty())
                return RefusedText{m, field, reason};
        }
    }
    return std::nullopt;
}

bool GetNumberHardwareLines(HWCard& card, bool silent) {
    cDebugTrace trace(QStringLiteral("GetNumberHardwareLines"), QString(), 5);
    bool result = true;
    switch (card.Type) {
    case hwCardDisabled:
        log(QStringLiteral("Hardware Card Type : Disabled"));
        // A serial box gets 8 lines, each counted as both input and output because its stored type
        // picks the direction. Unknown types return false and keep their counts.
        card.NumberLines = card.NumberInputs = card.NumberPOVInputs = card.NumberOutputs = 0;
        break;
    case hwCardSerial:
        log(QStringLiteral("Hardware Card Type : Serial"));
        card.NumberLines = card.NumberInputs = card.NumberOutputs = 8;
        break;
    case hwCardAdvantech:
        log(QStringLiteral("Hardware Card Type : Advantech"));
        result = ioCardLines(card, silent);
        break;
    case hwCardJoystick:
        log(QStringLiteral("Hardware Card Type : Joystick"));
        joystickLines(card);
        break;
    default:
        result = false;
        break;
    }
    return result;
}

HWLine GetHardwareLine(int hardwareNo) {
    int card = 0, line = 0;
    if (!SplitHardwareNo(hardwareNo, card, line))
        return HWLine{};
    // Returns a copy, so changing it leaves the table as it was.
    return Card(card).Line(line);
}

bool IsInputLine(const HWCard& card, int line) {
    // Lines beyond NumberLines are never inputs. A serial line's direction is its stored type, an
    // I/O card's follows its position, and every joystick line, point of view included, is an
    // input.
    if (line < 1 || line > card.NumberLines)
        return false;
    switch (card.Type) {
    case hwCardSerial:
        return card.Line(line).LineType == hwLineInput;
    case hwCardAdvantech:
        return line <= card.NumberInputs;
    case hwCardJoystick:
        return true;
    default:
        return false;
    }
}

bool SetHardware(int hardwareNo, std::int32_t state) {
    cDebugTrace trace(QStringLiteral("SetHardware"),
                      QStringLiteral(": %1,%2").arg(hardwareNo).arg(state), 5);
    int card = 0, line = 0;
    if (!SplitHardwareNo(hardwareNo, card, line)) {
        trace.Exit(QStringLiteral("Exit SetHardware : Invalid HardwareNo"));
        return false;
    }
    // The state is checked before the callback and again after it, since the callback may rewrite
    // it to an unknown value.
    if (!knownState(state)) {
        trace.Exit(QStringLiteral("Exit SetHardware : Invalid State"));
        return false;
    }
    bool cancel = false;
    callPre(card, line, state, cancel);
    if (cancel) {
        trace.Exit(QStringLiteral("Exit SetHardware : Cancelled by HWCallback"));
        return false;
    }
    if (!knownState(state)) {
        trace.Exit(QStringLiteral("Exit SetHardware : Invalid State"));
        return false;
    }
    // The disabled-card test comes after the callback, so the callback is asked even about a line
    // that will not switch.
    if (Card(card).Type == hwCardDisabled)
        return false;
    applyState(Card(card).Line(line), state);
    // Post and Process are called only after the new state is stored in the table.
    if (gHardwareCallback) {
        log(QStringLiteral("HWCallBack - PostSetHardware"));
        gHardwareCallback->PostSetHardware(static_cast<std::int16_t>(card),
                                           static_cast<std::int16_t>(line), state);
        log(QStringLiteral("HWCallBack - ProcessHardware"));
        gHardwareCallback->ProcessHardware(static_cast<std::int16_t>(card),
                                           static_cast<std::int16_t>(line));
    }
    return true;
}

void SetHardwareItem(std::int32_t action, std::int32_t state, std::int32_t data1,
                     std::int32_t data2, std::int32_t data3, std::int32_t data4, bool outputsOnly) {
    cDebugTrace trace(
        QStringLiteral("SetHardwareItem"),
        QStringLiteral(": %1,%2, &%3, &%4, &%5, &%6, %7")
            .arg(action)
            .arg(state)
            .arg(hex(data1), hex(data2), hex(data3), hex(data4), TrueFalseText(outputsOnly)),
        5);
    constexpr std::int32_t kAny = 255;
    // Index 0 is padding so that wanted[i] lines up with ActionData[i].
    const std::array<std::int32_t, 5> wanted{0, data1, data2, data3, data4};
    for (int n = 1; n <= kNumberCards; ++n) {
        for (int m = 1; m <= HWCard::kMaxLines; ++m) {
            // Read afresh each time: a callback may have changed the table.
            const HWCard& card = Card(n);
            // A disabled card ends its scan. Lines past NumberLines are scanned too, and after
            // ReadHardwareSettings their Action is 0.
            if (card.Type == hwCardDisabled)
                break;
            const HWLine& line = card.Line(m);
            if (line.Action != action)
                continue;
            log(QStringLiteral("Found Line (Check Params): %1-%2")
                    .arg(n)
                    .arg(m, 3, 10, QLatin1Char('0')));
            // With outputsOnly set, only lines typed input are skipped. Parameters 1, 255, 255,
            // 255 match any line whose first parameter is 1.
            bool match = !(outputsOnly && line.LineType == hwLineInput);
            for (int i = 1; i <= 4 && match; ++i)
                match = wanted[i] == kAny || wanted[i] == line.ActionData[i];
            if (!match)
                continue;
            log(QStringLiteral("Found Line: OK"));
            // Each match goes through SetHardware, so every line gets its own callbacks and may be
            // cancelled on its own.
            SetHardware(HardwareNo(n, m), state);
        }
    }
}

void StartHeartbeat() {
    constexpr std::int32_t kAny = 255;
    // Matches every heartbeat line whatever its other three parameters, inputs included, since
    // outputsOnly is false.
    SetHardwareItem(hwaMiscOutput, hwFlash, hwmHeartbeatPulse, kAny, kAny, kAny, false);
}

} // namespace Hardware3_FN
