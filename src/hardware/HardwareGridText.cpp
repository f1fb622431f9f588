/*
 * Turns a hardware line into the texts the usage grid draws. CellTexts switches on the line's
 * usage code and fills the usage name and the texts of parameters 1 and 2 from ActionData or
 * StringData, looking up small value-to-name tables through named. The Offer decides which names
 * appear for the log and network usages, and the line's type decides the direction-specific ones.
 * DefaultDescription then builds a line's fallback description out of those same cells, so it
 * needs the Cells that CellTexts produced for the same line and offer.
 */
#include "HardwareGridText.h"

#include "HWAction.h"

namespace HardwareGridText {

namespace {

QString number(std::int32_t value) {
    return QString::number(value);
}

// The option text of a value, or the empty text for a value the table does not name.
QString named(std::int32_t value,
              std::initializer_list<std::pair<std::int32_t, const char*>> names) {
    // Linear search: the first pair with a matching code wins, and its text is read as Latin-1.
    for (const auto& [code, text] : names) {
        if (code == value)
            return QString::fromLatin1(text);
    }
    return QString();
}

QString playerCommand(std::int32_t value) {
    return named(value, {{hwpPlay, "Play"},
                         {hwpPause, "Pause"},
                         {hwpCue, "Cue"},
                         {hwpEject, "Eject"},
                         {hwpForward, "Forward"},
                         {hwpRewind, "Rewind"},
                         {hwpPreviewMode, "Preview Mode"}});
}

QString playerDisplayState(std::int32_t value) {
    return named(value, {{hwpdPlaying, "Playing"},
                         {hwpdCuedPaused, "Cued/Paused"},
                         {hwpdDuringIntro, "During Intro"},
                         {hwpdAfterExtro, "After Extro"},
                         {hwpdCuedPausedExtroFlashing, "Cued/Paused/Extro flashing"},
                         {hwpdPlayingExtroFlashing, "Playing/Extro flashing"}});
}

QString miscInput(std::int32_t value) {
    return named(value, {{hwmExitLoopingCarts, "Exit Looping Carts"},
                         {hwmGenerateRecLogs, "Generate Rec Logs"},
                         {hwmIgnoreRS232Commands, "TavNet:Ignore RS232 Cmds"},
                         {hwmTagAllPlayingAudio, "'Tag' all Playing Audio"}});
}

QString miscOutput(std::int32_t value) {
    return named(value, {{hwmHeartbeatPulse, "Heartbeat Pulse"},
                         {hwmAudioRunEnded, "Audio Run Ended"},
                         {hwmAudioRunning, "Audio Running"}});
}

// With play-out settings on, codes 1 to 3 name log commands. With only network settings on, only
// code 1 has a name. With neither, every code gives the empty text.
QString logCommand(std::int32_t value, const HardwareUsages::Offer& offer) {
    if (offer.EnableTavrinSettings)
        return named(value, {{1, "Log - Go"}, {2, "Log - SegEdit"}, {3, "Log - Jump Home"}});
    if (offer.EnableTavrinNetworkSettings && value == 1)
        return QStringLiteral("TavNet:Play Adverts");
    return QString();
}

QString logMode(std::int32_t value, bool input) {
    // hwlmUseLogMode is named by direction: an input sets "Use Log Mode" and an output shows
    // "Running". The other codes have the same name either way.
    if (value == hwlmUseLogMode)
        return input ? QStringLiteral("Use Log Mode") : QStringLiteral("Running");
    return named(value, {{hwlmStandby, "Standby"},
                         {hwlmLiveAssist, "Live Assist"},
                         {hwlmAutoMation, "Auto-Mation"},
                         {hwlmAutoFade, "Auto-Fade"}});
}

QString onAir(std::int32_t value, bool input) {
    // Code 1 names the input's "Take Control" or the output's "Has Control". Code 2 is named only
    // on an input, matching OptionList's one-entry output list.
    if (value == 1)
        return input ? QStringLiteral("Take Control") : QStringLiteral("Has Control");
    if (value == 2 && input)
        return QStringLiteral("Release Control");
    return QString();
}

} // namespace

Cells CellTexts(const HWLine& line, const HardwareUsages::Offer& offer) {
    // Input and output lines share action codes, so the line's type picks the direction-specific
    // texts.
    const bool input = line.LineType == hwLineInput;
    const auto& data = line.ActionData;
    Cells cells;
    // References into Info; slots 0, 3 and 4 stay empty for every usage.
    QString& info1 = cells.Info[1];
    QString& info2 = cells.Info[2];
    switch (line.Action) {
    case hwaICTrigger:
    case hwaICDisplay:
        cells.Action = line.Action == hwaICTrigger ? QStringLiteral("IC Trigger")
                                                   : QStringLiteral("IC Display");
        // Example: parameter 1 at 7 draws "Instant Cart 7". The number is drawn as stored, even
        // outside the option list's 1 to 10.
        info1 = QStringLiteral("Instant Cart ") + number(data[1]);
        break;
    case hwaPlayerControl:
    case hwaPlayerDisplay:
        cells.Action = line.Action == hwaPlayerControl ? QStringLiteral("Player Control")
                                                       : QStringLiteral("Player Display");
        info1 = QStringLiteral("Cart Player ") + number(data[1]);
        // Parameter 2 is a player command or a display state, depending on the usage; a code with
        // no name draws an empty cell.
        info2 =
            line.Action == hwaPlayerControl ? playerCommand(data[2]) : playerDisplayState(data[2]);
        break;
    case hwaLogOther:
        // With neither setting on, the usage name stays empty.
        if (offer.EnableTavrinSettings)
            cells.Action = QStringLiteral("Log - Other");
        else if (offer.EnableTavrinNetworkSettings)
            cells.Action = QStringLiteral("TavNet:Adverts");
        info1 = logCommand(data[1], offer);
        break;
    case hwaSetTime:
        cells.Action = QStringLiteral("Set Time");
        // Example: offset 30 draws "offset: 30". Parameter 2 at 0 means on activate and any other
        // value means on clear, the same rule InfoEditorOf uses.
        info1 = QStringLiteral("offset: ") + number(data[1]);
        info2 = data[2] == 0 ? QStringLiteral("Set on Activate") : QStringLiteral("Set on Clear");
        break;
    case hwaCartControl:
        cells.Action = QStringLiteral("Cart Control");
        // Only 0 and 2 have names, so parameter 1 at 1 draws an empty cell.
        info1 = named(data[1], {{0, "Play Cart"}, {2, "Cue Cart"}});
        info2 = QStringLiteral("Cart: ") + number(data[2]);
        break;
    case hwaOnAirControl:
        cells.Action = QStringLiteral("On-Air Control");
        info1 = onAir(data[1], input);
        break;
    case hwaLogMode:
        cells.Action = input ? QStringLiteral("Log - Set Mode") : QStringLiteral("Disp Log Mode");
        info1 = logMode(data[1], input);
        break;
    case hwaCommand:
        cells.Action = QStringLiteral("Command");
        // Command and Sel Master take parameter 1 from StringData, not from ActionData.
        info1 = line.StringData[1];
        break;
    case hwaMiscInput:
    case hwaMiscOutput:
        cells.Action = QStringLiteral("Miscellaneous");
        info1 = line.Action == hwaMiscInput ? miscInput(data[1]) : miscOutput(data[1]);
        break;
    case hwaTavrinMaster:
        cells.Action = QStringLiteral("TavNet:Tavrin Master");
        break;
    case hwaSelectMaster:
        cells.Action = QStringLiteral("TavNet:Sel Master");
        info1 = line.StringData[1];
        break;
    case hwaSelectMasterBCD:
        cells.Action = QStringLiteral("TavNet:Sel Master (BCD)");
        break;
    case hwaPlayGroup:
    case hwaGroupActive:
        cells.Action = line.Action == hwaPlayGroup ? QStringLiteral("TavNet:Play Group")
                                                   : QStringLiteral("TavNet:Group Active");
        info1 = QStringLiteral("Group : ") + number(data[1]);
        break;
    case hwaKillAllAudio:
        if (!offer.Controller) {
            cells.Action = QStringLiteral("TavNet:Kill all Audio");
            break;
        }
        [[fallthrough]]; // the controller does not know it
    // hwaNotAssigned and any code not listed land here and leave both parameter texts empty.
    default:
        cells.Action = QStringLiteral("(Not assigned)");
        break;
    }
    return cells;
}

// Each case rebuilds a short label from the parameter numbers and the already-drawn texts.
std::optional<QString> DefaultDescription(const HWLine& line, const Cells& cells) {
    const auto& data = line.ActionData;
    const QString& info1 = cells.Info[1];
    const QString& info2 = cells.Info[2];
    switch (line.Action) {
    case hwaICTrigger:
        return QStringLiteral("IC Trigger ") + number(data[1]);
    case hwaICDisplay:
        return QStringLiteral("IC Display ") + number(data[1]);
    case hwaPlayerControl:
        // Example: player 3 with the command Play gives "Play Player 3"; for Player Display,
        // player 3 and Playing give "Player 3 Playing".
        return info2 + QStringLiteral(" Player ") + number(data[1]);
    case hwaPlayerDisplay:
        return QStringLiteral("Player ") + number(data[1]) + QLatin1Char(' ') + info2;
    case hwaLogOther:
    case hwaOnAirControl:
    case hwaMiscInput:
    case hwaMiscOutput:
        // These usages take their parameter-1 text as it is, so the description follows the Offer
        // and direction the cells were drawn with.
        return info1;
    case hwaSetTime:
        return QStringLiteral("Set Time");
    case hwaCartControl:
        // Example: Cue Cart with cart 42 gives "Cue Cart 42".
        return info1 + QLatin1Char(' ') + number(data[2]);
    case hwaLogMode:
        // Example: a Standby line gives "Log - Standby".
        return QStringLiteral("Log - ") + info1;
    case hwaCommand:
        return QStringLiteral("Command: ") + info1;
    case hwaSelectMaster:
        return QStringLiteral("Master: ") + info1;
    case hwaSelectMasterBCD:
        return QStringLiteral("TavNet:Sel Master (BCD)");
    case hwaPlayGroup:
        return QStringLiteral("TavNet:Play Group ") + number(data[1]);
    case hwaGroupActive:
        return QStringLiteral("TavNet:Group ") + number(data[1]) + QStringLiteral(" Active");
    case hwaKillAllAudio:
        // Drawn as "(Not assigned)" where it is not known.
        if (cells.Action == QLatin1String("TavNet:Kill all Audio"))
            return cells.Action;
        // Under the controller program it behaves like an unassigned line and gets no default.
        return std::nullopt;
    default:
        // hwaNotAssigned, Tavrin Master and codes not listed have no default description.
        return std::nullopt;
    }
}

} // namespace HardwareGridText
