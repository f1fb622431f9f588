#pragma once

#include "Hardware3_FN.h"
#include "cIOCardPorts.h"

#include <QObject>
#include <QTimer>

#include <array>
#include <memory>

class cSerialIOBox;

// Opens the cards of the line table, polls them every 100 ms, reports every change of an input
// line to the hardware callback and drives the outputs: steady, flashing at 4 Hz in step with
// the clock, or a one-second pulse that the poll ends. Bytes go to a card only when they change.
class cHardwareManager : public QObject {
    Q_OBJECT
public:
    // Bit values of UpdateHardware's argument.
    static constexpr int kReadInputs = 1;
    static constexpr int kWriteOutputs = 2;
    static constexpr int kPollIntervalMs = 100;

    explicit cHardwareManager(QObject* parent = nullptr);
    ~cHardwareManager() override;

    // Closes and reopens every card, clears the line states and forces every output port to be
    // written on the next poll; polling resumes with checking set as given.
    void LoadSettings(bool enableChecking);
    // The same once the table has changed while the program runs: every output line then shows
    // again what the program had set it to, not what reopening the card found.
    void Reload(bool enableChecking);
    // One poll of all cards.
    void UpdateHardware(int doHardware);
    // Ends every pulse and flash, writes the outputs as they then stand, and closes every card.
    void CloseCards();

    // While false no card is read or written, no pulse ends and no serial message is taken.
    bool CheckingEnabled() const { return m_checkingEnabled; }
    void SetCheckingEnabled(bool value) { m_checkingEnabled = value; }
    // True keeps errors out of message boxes; the debug log gets them either way.
    bool Silent() const { return m_silent; }
    void SetSilent(bool value) { m_silent = value; }

    // The poll timer runs once a card needs polling; 0 stops it (tests drive the polls).
    void SetPollInterval(int milliseconds);
    bool Polling() const { return m_timer.isActive(); }
    bool CardNeedsPolling(int card) const { return m_needsPolling[card]; }

    // The flash phase at a time of day: on in the hundredths 0-12, 25-37, 50-62 and 75-87.
    static bool FlashOnAt(double secondsSinceMidnight);
    bool FlashOn() const { return m_flashOn; }
    // The level the line shows this poll, before ActiveLow; ends a pulse that is due.
    bool OutputDriveValue(int card, int line);

    // The box of a serial card, when one is open.
    cSerialIOBox* SerialBox(int card) const;

signals:
    // After every poll that ran.
    void Polled();
    // Line states may have changed (a poll or a serial message).
    void LinesChanged();
    // The cards were reopened; the line list is built again.
    void CardsReloaded();

private:
    void openSerial(int card);
    void openIOCard(int card);
    void closeIOCard(int card);
    void endPulsesAndFlashes();
    void pollCards(int doHardware);
    void pollSerial(int card, int doHardware);
    void pollIOCard(int card, int doHardware);
    void pollJoystick(int card);
    void applyInput(int card, int line, bool level);
    void onSerialMessage(int card, const QString& message);
    // Where the lines of an open I/O card sit; false (reported) when the board cannot say.
    bool readPorts(int card);
    void readBackOutputs(int card);
    // Reports a failure once until the same thing works again.
    void reportOnce(bool& failing, const QString& action, const QString& description);

    struct FailureFlags {
        bool Read = false;
        bool Write = false;
    };

    bool m_checkingEnabled = false;
    bool m_silent = false;
    bool m_flashOn = false;
    int m_pollInterval = kPollIntervalMs;
    QTimer m_timer;
    std::array<bool, Hardware3_FN::kNumberCards + 1> m_needsPolling{};
    std::array<std::array<std::int16_t, HWCard::kMaxOutputPorts>, Hardware3_FN::kNumberCards + 1>
        m_lastOutputByte{};
    std::array<FailureFlags, Hardware3_FN::kNumberCards + 1> m_failing{};
    std::array<cIOCardPorts, Hardware3_FN::kNumberCards + 1> m_ports{};
    std::array<std::unique_ptr<cSerialIOBox>, Hardware3_FN::kNumberCards + 1> m_boxes;
};
