/*
 * Opens the configured cards and polls them on a timer, moving levels between the hardware and the
 * shared card records reached through Card. LoadSettings must run first: it resets every line,
 * reopens each card by its type and then enables checking, without which UpdateHardware does
 * nothing; the serial message gate reads the same flag. Each poll sets the flash phase, reads
 * inputs through applyInput, which reports each change to gHardwareCallback, and writes an output
 * byte only when it differs from the last one written. Serial cards answer later, so their inputs
 * arrive in onSerialMessage; errors are shown once per card and direction until a clean poll
 * clears the flag.
 */
#include "cHardwareManager.h"

#include "Clock.h"
#include "HardwareDrivers.h"
#include "IDioDriver.h"
#include "IHardware3Callback.h"
#include "IJoystickDriver.h"
#include "bwGeneral.h"
#include "cDebugTrace.h"
#include "cSerialIOBox.h"

#include <cmath>

namespace {

using Hardware3_FN::Card;
using Hardware3_FN::kNumberCards;

// A serial card has eight lines, line n being bit n - 1 of the bytes sent with "!C" and "!W" and
// read from "!I".
constexpr int kSerialLines = 8;

QString cardText(int card) {
    return QString::number(card);
}

} // namespace

cHardwareManager::cHardwareManager(QObject* parent) : QObject(parent) {
    // A coarse timer may run a poll late by a twentieth of its period.
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(m_pollInterval);
    // Each timer tick polls in both directions.
    connect(&m_timer, &QTimer::timeout, this,
            [this] { UpdateHardware(kReadInputs | kWriteOutputs); });
    // -1 matches no byte a poll builds (0 to 255), so the first poll after a reset writes every
    // port.
    for (auto& bytes : m_lastOutputByte)
        bytes.fill(-1);
}

cHardwareManager::~cHardwareManager() {
    CloseCards();
}

// Zero or less stops the timer; a positive value only changes the interval, and LoadSettings
// starts the timer when some card needs polling.
void cHardwareManager::SetPollInterval(int milliseconds) {
    m_pollInterval = milliseconds;
    if (milliseconds <= 0) {
        m_timer.stop();
        return;
    }
    m_timer.setInterval(milliseconds);
}

cSerialIOBox* cHardwareManager::SerialBox(int card) const {
    // Cards are numbered from 1; a number outside 1 to kNumberCards gives null.
    return card >= 1 && card <= kNumberCards ? m_boxes[card].get() : nullptr;
}

// Rounds to hundredths and keeps the hundredths within the second (0 to 99); four on-windows of 13
// hundredths give four flashes a second. Example: 12.30 s gives 30, on; 12.20 s gives 20, off.
bool cHardwareManager::FlashOnAt(double secondsSinceMidnight) {
    const int p =
        static_cast<int>(std::llround(std::nearbyint(secondsSinceMidnight * 100.0)) % 100);
    return p <= 12 || (p >= 25 && p <= 37) || (p >= 50 && p <= 62) || (p >= 75 && p <= 87);
}

// The flag stays set until a poll passes without that failure, so a lasting fault gives one
// message, not one per poll.
void cHardwareManager::reportOnce(bool& failing, const QString& action,
                                  const QString& description) {
    if (failing)
        return;
    failing = true;
    bwGeneral::ShowErrorMessage(action, description, m_silent);
}

void cHardwareManager::LoadSettings(bool enableChecking) {
    cDebugTrace trace(QStringLiteral("LoadSettings"), QString(), 5);
    // Checking stays off while cards reopen, so a poll or serial answer cannot act on half-loaded
    // records.
    m_checkingEnabled = false;
    m_needsPolling.fill(false);
    for (int card = 1; card <= kNumberCards; ++card) {
        HWCard& record = Card(card);
        for (int line = 1; line <= record.NumberLines && line <= HWCard::kMaxLines; ++line) {
            record.Line(line).State = false;
            record.Line(line).PreviousState = false;
        }
        // Forgets the bytes written and the failure flags, so the reopened card gets every port
        // rewritten and a fresh error message.
        m_lastOutputByte[card].fill(-1);
        m_failing[card] = FailureFlags{};
        if (m_boxes[card])
            m_boxes[card]->Close();
        // A handle left open by an earlier load is closed before the card opens again.
        closeIOCard(card);
        switch (record.Type) {
        case hwCardSerial:
            openSerial(card);
            break;
        case hwCardAdvantech:
            openIOCard(card);
            break;
        case hwCardJoystick: {
            IJoystickDriver* joystick = HardwareDrivers::Joystick();
            // A joystick card is polled only when the driver reports devices.
            m_needsPolling[card] = joystick && joystick->NumDevs() > 0;
            break;
        }
        default:
            break;
        }
    }
    m_checkingEnabled = enableChecking;
    const bool anyPolling = m_needsPolling[1] || m_needsPolling[2] || m_needsPolling[3];
    if (anyPolling && m_pollInterval > 0)
        m_timer.start(m_pollInterval);
    emit CardsReloaded();
}

// Keeps a copy of every card record, reloads (which zeroes all states), then gives each non-input
// line of an enabled card the held record's state through TakeStateOf, so outputs keep what was
// set while inputs come fresh from the hardware.
void cHardwareManager::Reload(bool enableChecking) {
    std::array<HWCard, kNumberCards + 1> held;
    for (int card = 1; card <= kNumberCards; ++card)
        held[card] = Card(card);
    LoadSettings(enableChecking);
    for (int card = 1; card <= kNumberCards; ++card) {
        HWCard& record = Card(card);
        if (record.Type == hwCardDisabled)
            continue;
        for (int line = 1; line <= record.NumberLines && line <= HWCard::kMaxLines; ++line) {
            if (!Hardware3_FN::IsInputLine(record, line))
                record.Line(line).TakeStateOf(held[card].Line(line));
        }
    }
    emit LinesChanged();
}

void cHardwareManager::openSerial(int card) {
    const HWCard& record = Card(card);
    // Only references 1 to 16 are opened; any other leaves the card without an open box and
    // unpolled.
    if (record.Reference < 1 || record.Reference > 16)
        return;
    if (!m_boxes[card]) {
        m_boxes[card] = std::make_unique<cSerialIOBox>(card);
        m_boxes[card]->SetMessageGate([this] { return m_checkingEnabled; });
        connect(m_boxes[card].get(), &cSerialIOBox::MessageReceived, this,
                &cHardwareManager::onSerialMessage);
    }
    QString error;
    if (!m_boxes[card]->Open(record.Reference, error)) {
        bwGeneral::ShowErrorMessage(
            QStringLiteral("opening Serial Port %1 ('%2') for serial I/O card")
                .arg(record.Reference)
                .arg(cSerialIOBox::DevicePath(record.Reference)),
            error, m_silent);
    } else {
        int mask = 0;
        for (int line = 1; line <= kSerialLines; ++line) {
            if (record.Line(line).LineType == hwLineInput)
                mask |= 1 << (line - 1);
        }
        m_boxes[card]->Send(QStringLiteral("!C%1").arg(mask));
    }
    // Marked for polling even when opening failed; pollSerial skips a box that is not open.
    m_needsPolling[card] = true;
}

void cHardwareManager::openIOCard(int card) {
    HWCard& record = Card(card);
    // DriverHandle 0 marks the card closed and the port layout is emptied, so an open that fails
    // below leaves nothing for pollIOCard to use.
    record.DriverHandle = 0;
    m_ports[card] = cIOCardPorts();
    IDioDriver* driver = HardwareDrivers::Dio();
    if (!driver) {
        bwGeneral::ShowErrorMessage(
            QStringLiteral(
                "trying to load the Advantech Driver to 'open' the hardware card %1 to use")
                .arg(card),
            QStringLiteral("No digital I/O driver is available"), m_silent);
        return;
    }
    std::int32_t handle = 0;
    std::int32_t rc = driver->DeviceOpen(record.Reference, handle);
    if (rc != 0) {
        bwGeneral::ShowErrorMessage(
            QStringLiteral("connecting to the Advantech Card for Hardware Card ") + cardText(card),
            driver->GetErrorMessage(rc), m_silent);
        return;
    }
    record.DriverHandle = handle;
    IDioDriver::Features features;
    rc = driver->DeviceGetFeatures(handle, features);
    if (rc != 0) {
        bwGeneral::ShowErrorMessage(
            QStringLiteral("getting information about the Advantech Card for Hardware Card ") +
                cardText(card),
            driver->GetErrorMessage(rc), m_silent);
        closeIOCard(card);
        return;
    }
    // HasProgrammablePorts on this identifier decides in readPorts whether the port layout is
    // asked of the card.
    record.BoardID = static_cast<std::int16_t>(features.BoardID);
    if (!readPorts(card)) {
        closeIOCard(card);
        return;
    }
    m_needsPolling[card] = true;
    // Output states start as the card has them, rather than as cleared by LoadSettings.
    readBackOutputs(card);
}

bool cHardwareManager::readPorts(int card) {
    const HWCard& record = Card(card);
    if (!IDioDriver::HasProgrammablePorts(record.BoardID)) {
        m_ports[card] = cIOCardPorts::Plain(record);
        return true;
    }
    IDioDriver* driver = HardwareDrivers::Dio();
    std::vector<std::int16_t> config;
    const std::int32_t rc = driver->DioGetConfig(record.DriverHandle, config);
    if (rc != 0) {
        bwGeneral::ShowErrorMessage(
            QStringLiteral("getting information about the Advantech Card for Hardware Card ") +
                cardText(card),
            driver->GetErrorMessage(rc), m_silent);
        return false;
    }
    m_ports[card] = cIOCardPorts::Programmable(record, config);
    return true;
}

void cHardwareManager::readBackOutputs(int card) {
    HWCard& record = Card(card);
    IDioDriver* driver = HardwareDrivers::Dio();
    for (const cIOCardPorts::Port& port : m_ports[card].Outputs()) {
        std::uint16_t value = 0;
        const std::int32_t rc =
            driver->DioGetCurrentDOByte(record.DriverHandle, port.Number, value);
        if (rc != 0) {
            bwGeneral::ShowErrorMessage(
                QStringLiteral("reading data from the Advantech Card for Hardware Card ") +
                    cardText(card),
                driver->GetErrorMessage(rc), m_silent);
            continue;
        }
        // Bit b of the port byte belongs to line port.Lines[b], and 0 there means no line.
        // ActiveLow inverts: an active-low line reading bit 0 gets State true.
        for (std::size_t b = 0; b < port.Lines.size(); ++b) {
            if (port.Lines[b] == 0)
                continue;
            HWLine& output = record.Line(port.Lines[b]);
            output.State = (((value >> b) & 1) != 0) != output.ActiveLow;
            output.PreviousState = output.State;
        }
    }
}

void cHardwareManager::closeIOCard(int card) {
    HWCard& record = Card(card);
    // With no handle there is nothing to close; with no driver the handle is just forgotten.
    if (record.DriverHandle == 0)
        return;
    IDioDriver* driver = HardwareDrivers::Dio();
    const std::int32_t rc = driver ? driver->DeviceClose(record.DriverHandle) : 0;
    if (rc != 0)
        bwGeneral::ShowErrorMessage(
            QStringLiteral("disconnecting from the Advantech Card for Hardware Card ") +
                cardText(card),
            driver->GetErrorMessage(rc), m_silent);
    record.DriverHandle = 0;
}

// The timer stops first so no tick runs between the last write and closing.
void cHardwareManager::CloseCards() {
    m_timer.stop();
    endPulsesAndFlashes();
    // What was switched since the last poll (the program's end switches its lines off just
    // before) reaches the cards before they close.
    if (m_checkingEnabled)
        pollCards(kWriteOutputs);
    for (int card = 1; card <= kNumberCards; ++card) {
        if (m_boxes[card])
            m_boxes[card]->Close();
        closeIOCard(card);
    }
}

// Nothing pulses or flashes once the program has gone, and no poll is left to end a pulse or
// to turn a flash: a pulse begun (the audio run that the end's dump reports ended) would stay on
// as a steady level until the next start, and a flashing line (the heartbeat) in whatever phase
// the last poll gave it. Both go off, as a pulse ends, before the cards close.
void cHardwareManager::endPulsesAndFlashes() {
    for (int card = 1; card <= kNumberCards; ++card) {
        for (int line = 1; line <= Card(card).NumberLines; ++line) {
            const HWLine& record = Card(card).Line(line);
            if (record.LineType == hwLineOutput && record.State &&
                (record.Flash || record.PulseRunning()))
                Hardware3_FN::SetHardware(Hardware3_FN::HardwareNo(card, line), hwOff);
        }
    }
}

// Gives the logical level before ActiveLow is applied. A flashing line follows the phase set by
// the latest pollCards; a pulse whose end time has passed is switched off here through SetHardware
// and drives low from this poll on.
bool cHardwareManager::OutputDriveValue(int card, int line) {
    const HWLine& record = Card(card).Line(line);
    if (!record.State)
        return false;
    if (record.Flash)
        return m_flashOn;
    if (!record.PulseRunning())
        return true;
    if (Clock::monotonicMs() >= record.PulseEndMs) {
        Hardware3_FN::SetHardware(Hardware3_FN::HardwareNo(card, line), hwOff);
        return false;
    }
    return true;
}

// The physical level is inverted for an active-low line; the callback runs only when State differs
// from the previous poll's.
void cHardwareManager::applyInput(int card, int line, bool level) {
    HWLine& record = Card(card).Line(line);
    record.State = level != record.ActiveLow;
    const bool changed = record.State != record.PreviousState;
    record.PreviousState = record.State;
    if (changed && gHardwareCallback)
        gHardwareCallback->ProcessHardware(static_cast<std::int16_t>(card),
                                           static_cast<std::int16_t>(line));
}

// Does nothing until LoadSettings has enabled checking; both signals follow each poll.
void cHardwareManager::UpdateHardware(int doHardware) {
    if (!m_checkingEnabled)
        return;
    pollCards(doHardware);
    emit LinesChanged();
    emit Polled();
}

void cHardwareManager::pollCards(int doHardware) {
    // Set once per poll so every flashing line on every card shares one phase.
    m_flashOn = FlashOnAt(Clock::now().time().msecsSinceStartOfDay() / 1000.0);
    for (int card = 1; card <= kNumberCards; ++card) {
        switch (Card(card).Type) {
        case hwCardSerial:
            pollSerial(card, doHardware);
            break;
        case hwCardAdvantech:
            pollIOCard(card, doHardware);
            break;
        case hwCardJoystick:
            if (doHardware & kReadInputs)
                pollJoystick(card);
            break;
        default:
            break;
        }
    }
}

// Writes the output byte only when it differs from the last one sent, kept in slot 0. Inputs are
// only requested here with "!R"; the answer arrives later in onSerialMessage.
void cHardwareManager::pollSerial(int card, int doHardware) {
    cSerialIOBox* box = m_boxes[card].get();
    if (!box || !box->IsOpen() || Card(card).Reference <= 0)
        return;
    bool inputsWanted = false;
    int byte = 0;
    for (int line = 1; line <= kSerialLines; ++line) {
        const HWLine& record = Card(card).Line(line);
        if (record.LineType == hwLineInput && (doHardware & kReadInputs))
            inputsWanted = true;
        if (record.LineType == hwLineOutput && (doHardware & kWriteOutputs)) {
            // A bit is set when the driven level differs from ActiveLow, so an active-low output
            // that is on sends 0.
            const bool drive = OutputDriveValue(card, line) != record.ActiveLow;
            if (drive)
                byte |= 1 << (line - 1);
        }
    }
    if ((doHardware & kWriteOutputs) && byte != m_lastOutputByte[card][0]) {
        // Kept as not sent when the port refuses it, so the next poll tries again.
        if (box->Send(QStringLiteral("!W%1").arg(byte))) {
            m_lastOutputByte[card][0] = static_cast<std::int16_t>(byte);
            m_failing[card].Write = false;
        } else {
            reportOnce(m_failing[card].Write,
                       QStringLiteral("updating the outputs on the serial I/O card %1").arg(card),
                       QString());
        }
    }
    if (inputsWanted)
        box->Send(QStringLiteral("!R"));
}

// Each port failure is reported once and the other ports still run; a failure flag clears only
// after a pass with every port done.
void cHardwareManager::pollIOCard(int card, int doHardware) {
    HWCard& record = Card(card);
    IDioDriver* driver = HardwareDrivers::Dio();
    if (record.DriverHandle == 0 || !driver)
        return;
    if (doHardware & kReadInputs) {
        bool failed = false;
        for (const cIOCardPorts::Port& port : m_ports[card].Inputs()) {
            std::uint16_t value = 0;
            const std::int32_t rc =
                driver->DioReadPortByte(record.DriverHandle, port.Number, value);
            if (rc != 0) {
                failed = true;
                reportOnce(
                    m_failing[card].Read,
                    QStringLiteral("reading data from the Advantech Card for Hardware Card ") +
                        cardText(card),
                    driver->GetErrorMessage(rc));
                continue;
            }
            for (std::size_t b = 0; b < port.Lines.size(); ++b) {
                if (port.Lines[b] != 0)
                    applyInput(card, port.Lines[b], ((value >> b) & 1) != 0);
            }
        }
        if (!failed)
            m_failing[card].Read = false;
    }
    if (doHardware & kWriteOutputs) {
        bool failed = false;
        for (const cIOCardPorts::Port& port : m_ports[card].Outputs()) {
            int byte = 0;
            for (std::size_t b = 0; b < port.Lines.size(); ++b) {
                const int line = port.Lines[b];
                if (line != 0 && OutputDriveValue(card, line) != record.Line(line).ActiveLow)
                    byte |= 1 << b;
            }
            // Last bytes are kept per port number, so each output port is compared with its own
            // last write.
            std::int16_t& last = m_lastOutputByte[card][static_cast<std::size_t>(port.Number)];
            if (byte == last)
                continue;
            // Only the port's output bits: the inputs of a half-and-half port stay inputs.
            const std::int32_t rc = driver->DioWritePortByte(
                record.DriverHandle, port.Number, port.Mask(), static_cast<std::uint16_t>(byte));
            if (rc != 0) {
                // The old byte stays as last written, so the next poll tries again.
                failed = true;
                reportOnce(m_failing[card].Write,
                           QStringLiteral(
                               "updating the outputs on the Advantech Card for Hardware Card ") +
                               cardText(card),
                           driver->GetErrorMessage(rc));
                continue;
            }
            last = static_cast<std::int16_t>(byte);
        }
        if (!failed)
            m_failing[card].Write = false;
    }
}

void cHardwareManager::pollJoystick(int card) {
    IJoystickDriver* driver = HardwareDrivers::Joystick();
    const HWCard& record = Card(card);
    IJoystickDriver::Position position;
    if (!driver || !driver->GetPosition(record.Reference, position))
        return;
    // Each button is applied in turn, so a change reaches the callback at once.
    for (int button = 1; button <= record.NumberInputs; ++button)
        applyInput(card, button, button <= 32 && ((position.Buttons >> (button - 1)) & 1) != 0);
    static constexpr std::uint32_t kDirections[] = {
        IJoystickDriver::kPOVForward, IJoystickDriver::kPOVBackward, IJoystickDriver::kPOVLeft,
        IJoystickDriver::kPOVRight};
    for (int p = 1; p <= record.NumberPOVInputs && p <= 4; ++p)
        applyInput(card, record.NumberInputs + p, position.POV == kDirections[p - 1]);
}

// Sets the State of every input line from the byte first, then reports edges, so each callback
// sees all eight lines already updated.
void cHardwareManager::onSerialMessage(int card, const QString& message) {
    if (!message.startsWith(QLatin1String("!I")))
        return; // "!A", "!N" and anything else: no effect
    const std::optional<int> read = cSerialIOBox::InputValue(message);
    if (!read)
        return;
    const int value = *read;
    HWCard& record = Card(card);
    for (int line = 1; line <= kSerialLines; ++line) {
        HWLine& input = record.Line(line);
        if (input.LineType == hwLineInput)
            input.State = (((value >> (line - 1)) & 1) != 0) != input.ActiveLow;
    }
    // Only inputs are reported: an output switched since the last answer is not an input edge.
    for (int line = 1; line <= kSerialLines; ++line) {
        HWLine& input = Card(card).Line(line);
        if (input.LineType != hwLineInput || input.State == input.PreviousState)
            continue;
        input.PreviousState = input.State;
        if (gHardwareCallback)
            gHardwareCallback->ProcessHardware(static_cast<std::int16_t>(card),
                                               static_cast<std::int16_t>(line));
    }
    emit LinesChanged();
}
