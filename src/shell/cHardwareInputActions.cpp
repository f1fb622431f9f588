/*
 * Turns hardware input line changes into actions on the splits, their network control and the
 * optional target callbacks. ProcessHardware checks the card and line numbers, ignores lines that
 * are not inputs, and sends a line whose State is set to activated and a cleared one to released.
 * Both read the line's Action, ActionData and StringData from Hardware3_FN. Most actions fire on
 * activation; set-time picks its edge by ActionData[2], the log-file and serial-ignore switches
 * turn on at activation and off at release, and BCD master selection is requested on both edges.
 */
#include "cHardwareInputActions.h"

#include "HWAction.h"
#include "Hardware3_FN.h"
#include "bwGeneral.h"
#include "cNetworkControl.h"
#include "cSettings.h"
#include "cSplits.h"

namespace {

void log(const QString& text) {
    bwGeneral::WriteDebugLog(text, 5);
}

} // namespace

cHardwareInputActions::cHardwareInputActions(QObject* parent) : QObject(parent) {
    // The settled BCD selection calls back here; the check goes through the current splits at that
    // time and does nothing when none are set.
    m_bcdSelection.SetSelect([this] {
        if (m_targets.Splits)
            m_targets.Splits->Settings().NetworkControl().CheckHardwareNMBCD();
    });
}

QString cHardwareInputActions::CallingReference(int card, int line) {
    return QStringLiteral("HW:Card=%1,Line=%2").arg(card).arg(line);
}

void cHardwareInputActions::WatchPolls(cHardwareManager* manager) {
    m_bcdSelection.WatchPolls(manager);
}

bool cHardwareInputActions::sendPlayFromHardware() const {
    return m_targets.Splits && m_targets.Splits->Settings().NetworkControl().SendPlayFromHardware();
}

void cHardwareInputActions::ProcessHardware(std::int16_t CardNumber, std::int16_t LineNumber) {
    // Card and line numbers are 1-based; values out of range are dropped before Card and Line
    // index the tables.
    if (CardNumber < 1 || CardNumber > Hardware3_FN::kNumberCards || LineNumber < 1 ||
        LineNumber > HWCard::kMaxLines)
        return;
    if (!Hardware3_FN::IsInputLine(Hardware3_FN::Card(CardNumber), LineNumber))
        return;
    if (Hardware3_FN::Card(CardNumber).Line(LineNumber).State)
        activated(CardNumber, LineNumber);
    else
        released(CardNumber, LineNumber);
}

void cHardwareInputActions::activated(int card, int line) {
    // A copy: an action may switch lines, and so change the table under us.
    const HWLine info = Hardware3_FN::Card(card).Line(line);
    cSplits* splits = m_targets.Splits;
    switch (info.Action) {
    case hwaLogOther:
        // Only a log-other line whose ActionData[1] is 1 plays the break, telling the network only
        // when the settings ask to send play from hardware.
        if (info.ActionData[1] == 1 && splits)
            splits->BreakPlay(sendPlayFromHardware(), 0);
        break;
    case hwaSetTime:
        // ActionData[2] of 0 sets the time on activation; any other value makes released set it
        // instead.
        if (info.ActionData[2] == 0)
            setTime(info.ActionData[1]);
        break;
    case hwaCommand:
        if (!info.StringData[1].isEmpty() && m_targets.PerformCommand)
            m_targets.PerformCommand(info.StringData[1], CallingReference(card, line), true);
        break;
    case hwaMiscInput:
        switch (info.ActionData[1]) {
        case hwmGenerateRecLogs:
            // The logging caption is refreshed even when no splits are set, and released mirrors
            // this with false.
            if (splits)
                splits->Settings().SetGenerateLogFiles(true);
            if (m_targets.UpdateLoggingCaption)
                m_targets.UpdateLoggingCaption();
            break;
        case hwmIgnoreRS232Commands:
            if (splits)
                splits->Settings().NetworkControl().SetSerialIgnoreCommands(true);
            break;
        case hwmTagAllPlayingAudio:
            if (m_targets.ProcessMacro)
                m_targets.ProcessMacro(QStringLiteral("[Hardware]"),
                                       QStringLiteral("PLAYER TAGPLAYINGAUDIO ALL"), true);
            break;
        default:
            break; // the engine's players do not loop, so no loop is ended
        }
        break;
    case hwaTavrinMaster:
        selectTavrinMaster();
        break;
    case hwaSelectMaster:
        selectMasterByName(info.StringData[1]);
        break;
    case hwaSelectMasterBCD:
        requestBCDSelection();
        break;
    case hwaPlayGroup:
        // The cart group plays only when splits are also set; the group number comes from
        // ActionData[1], narrowed to 16 bits.
        if (splits && m_targets.CartGroupPlay)
            m_targets.CartGroupPlay(static_cast<std::int16_t>(info.ActionData[1]),
                                    sendPlayFromHardware(), 0);
        break;
    case hwaKillAllAudio:
        if (splits)
            splits->KillAllOutput(false, 0);
        break;
    default:
        break;
    }
}

void cHardwareInputActions::released(int card, int line) {
    const HWLine info = Hardware3_FN::Card(card).Line(line);
    cSplits* splits = m_targets.Splits;
    switch (info.Action) {
    case hwaSetTime:
        if (info.ActionData[2] != 0)
            setTime(info.ActionData[1]);
        break;
    case hwaMiscInput:
        if (info.ActionData[1] == hwmGenerateRecLogs) {
            if (splits)
                splits->Settings().SetGenerateLogFiles(false);
            if (m_targets.UpdateLoggingCaption)
                m_targets.UpdateLoggingCaption();
        } else if (info.ActionData[1] == hwmIgnoreRS232Commands && splits) {
            splits->Settings().NetworkControl().SetSerialIgnoreCommands(false);
        }
        break;
    case hwaSelectMasterBCD:
        requestBCDSelection();
        break;
    default:
        break;
    }
}

void cHardwareInputActions::setTime(std::int32_t offset) {
    const auto value = static_cast<std::int16_t>(offset);
    // Both SetClock and the log message take the 16-bit value, not the original offset.
    if (m_targets.SetClock) {
        m_targets.SetClock(value);
        return;
    }
    // Without a SetClock target the request only reaches the debug log, and nothing else happens.
    log(QStringLiteral("Set Time %1 from a hardware line not carried out: setting the system "
                       "clock is not configured")
            .arg(value));
}

void cHardwareInputActions::selectTavrinMaster() {
    if (!m_targets.Splits)
        return;
    cNetworkControl& network = m_targets.Splits->Settings().NetworkControl();
    // Tavrin mode takes no address, so the address is cleared before the selection is saved and
    // described.
    network.SetMasterMode(nmTavrin);
    network.SetMasterAddress(QString());
    network.SaveMasterSelection(QStringLiteral("the play-out system"));
    if (m_targets.RestartNetworkLinks)
        m_targets.RestartNetworkLinks();
}

void cHardwareInputActions::selectMasterByName(const QString& name) {
    if (!m_targets.Splits)
        return;
    cNetworkControl& network = m_targets.Splits->Settings().NetworkControl();
    // An empty name, or one SetMasterByName does not find, is stored directly: empty means no
    // master, and any other name becomes the address in network mode. The links restart in every
    // case where splits are set.
    if (name.isEmpty() || !network.SetMasterByName(name)) {
        network.SetMasterMode(name.isEmpty() ? nmNone : nmTavrinNetwork);
        network.SetMasterAddress(name);
        network.SaveMasterSelection(name.isEmpty() ? QStringLiteral("none")
                                                   : QStringLiteral("'%1'").arg(name));
    }
    if (m_targets.RestartNetworkLinks)
        m_targets.RestartNetworkLinks();
}

void cHardwareInputActions::requestBCDSelection() {
    // Without splits no BCD request is made, so no settled selection follows from this edge.
    if (m_targets.Splits)
        m_bcdSelection.Request();
}
