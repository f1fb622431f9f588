/*
 * Holds the static tables behind the usage grid's choices. kInputs and kOutputs list every usage
 * an input or output line may take, each tagged with the Group whose Offer flags must be set for
 * it to appear. UsageList filters a table through offered, and UsageName searches that filtered
 * list. OptionList hands out the fixed options of parameters 1 and 2, some of which vary with the
 * Offer and the line's direction. TypedNumber and TypedText mark the parameters that are typed
 * into a box instead.
 */
#include "HardwareUsages.h"

namespace HardwareUsages {

namespace {

// Which Offer flags a usage needs: none, the play-out settings, the network settings, or the
// network settings outside the controller program.
enum class Group { Always, Playout, Network, NetworkProgramOnly };

// One dialog entry: the shown name, the action code stored in the line, and the Group that gates
// it.
struct Entry {
    const char* Name;
    std::int32_t Action;
    Group Offered;
};

// In the order of the dialog's lists.
constexpr Entry kInputs[] = {
    {"(Not assigned)", hwaNotAssigned, Group::Always},
    {"IC Trigger", hwaICTrigger, Group::Playout},
    {"Command", hwaCommand, Group::Always},
    {"Cart Control", hwaCartControl, Group::Always},
    {"Player Control", hwaPlayerControl, Group::Always},
    {"Log - Set Mode", hwaLogMode, Group::Playout},
    {"Log - Other", hwaLogOther, Group::Playout},
    {"On-Air Control", hwaOnAirControl, Group::Playout},
    {"TavNet:Tavrin Master", hwaTavrinMaster, Group::Network},
    {"TavNet:Sel Master", hwaSelectMaster, Group::Network},
    {"TavNet:Sel Master (BCD)", hwaSelectMasterBCD, Group::Network},
    {"TavNet:Adverts", hwaLogOther, Group::Network},
    {"TavNet:Play Group", hwaPlayGroup, Group::Network},
    {"TavNet:Kill all Audio", hwaKillAllAudio, Group::NetworkProgramOnly},
    {"Set Time", hwaSetTime, Group::Always},
    {"Miscellaneous", hwaMiscInput, Group::Always},
};

// None of these entries is NetworkProgramOnly, so the controller flag never changes the output
// list.
constexpr Entry kOutputs[] = {
    {"(Not assigned)", hwaNotAssigned, Group::Always},
    {"IC Display", hwaICDisplay, Group::Playout},
    {"Player Display", hwaPlayerDisplay, Group::Always},
    {"Disp Log Mode", hwaLogMode, Group::Playout},
    {"On-Air Control", hwaOnAirControl, Group::Playout},
    {"TavNet:Group Active", hwaGroupActive, Group::Network},
    {"Miscellaneous", hwaMiscOutput, Group::Always},
};

bool offered(Group group, const Offer& offer) {
    switch (group) {
    case Group::Always:
        return true;
    case Group::Playout:
        return offer.EnableTavrinSettings;
    case Group::Network:
        return offer.EnableTavrinNetworkSettings;
    case Group::NetworkProgramOnly:
        // The controller program is excluded from this group only.
        return offer.EnableTavrinNetworkSettings && !offer.Controller;
    }
    // Reached only for a value outside the four enumerators.
    return false;
}

// Example: prefix "Cart Player " and last 3 give "Cart Player 1" to "Cart Player 3" with values 1
// to 3; a last below 1 gives an empty list.
QList<Choice> numbered(const QString& prefix, int last) {
    QList<Choice> choices;
    for (int n = 1; n <= last; ++n)
        choices.append({prefix + QString::number(n), n});
    return choices;
}

} // namespace

// Codes not listed count as input usages. Not assigned, on-air control and log mode appear in both
// tables.
Direction DirectionOf(std::int32_t action) {
    switch (action) {
    case hwaNotAssigned:
    case hwaOnAirControl:
    case hwaLogMode:
        return Direction::Both;
    case hwaICDisplay:
    case hwaPlayerDisplay:
    case hwaMiscOutput:
    case hwaGroupActive:
        return Direction::Output;
    default:
        return Direction::Input;
    }
}

QList<Choice> UsageList(bool inputLine, const Offer& offer) {
    QList<Choice> list;
    // Filters one table in its own order, so list positions follow the dialog's order.
    const auto add = [&](const auto& entries) {
        for (const Entry& entry : entries) {
            if (offered(entry.Offered, offer))
                list.append({QString::fromLatin1(entry.Name), entry.Action});
        }
    };
    if (inputLine)
        add(kInputs);
    else
        add(kOutputs);
    return list;
}

QString UsageName(std::int32_t action, bool inputLine, const Offer& offer) {
    // Two input entries share hwaLogOther ("Log - Other" and "TavNet:Adverts"). With both groups
    // offered, the first one, "Log - Other", is returned.
    for (const Choice& choice : UsageList(inputLine, offer)) {
        if (choice.Value == action)
            return choice.Text;
    }
    return QString();
}

QList<Choice> OptionList(std::int32_t action, int info, bool inputLine, const Offer& offer) {
    if (info == 1) {
        switch (action) {
        case hwaICTrigger:
        case hwaICDisplay:
            return numbered(QStringLiteral("Instant Cart "), 10);
        case hwaPlayerControl:
        case hwaPlayerDisplay:
            return numbered(QStringLiteral("Cart Player "), 12);
        case hwaLogOther:
            // The play-out settings take priority: with both on, only the three log commands are
            // offered, the same priority CellTexts uses for their names.
            if (offer.EnableTavrinSettings)
                return {{"Log Go", 1}, {"Log SegEdit", 2}, {"Log Jump Home", 3}};
            if (offer.EnableTavrinNetworkSettings)
                return {{"TavNet:Play Adverts", 1}};
            return {};
        case hwaCartControl:
            // The values 0 and 2 are stored codes, not positions, so Play Cart is stored as 0.
            return {{"Play Cart", 0}, {"Cue Cart", 2}};
        case hwaOnAirControl:
            if (inputLine)
                return {{"Take Control", 1}, {"Release Control", 2}};
            return {{"Has Control", 1}};
        case hwaLogMode:
            return {{"Standby", hwlmStandby},
                    {inputLine ? "Use Log Mode" : "Running", hwlmUseLogMode},
                    {"Live Assist", hwlmLiveAssist},
                    {"Auto-Mation", hwlmAutoMation},
                    {"Auto-Fade", hwlmAutoFade}};
        // The network-only option is inserted third, so positions shift with the Offer while
        // values stay fixed; InfoEditorOf selects by value.
        case hwaMiscInput: {
            QList<Choice> list{{"Exit Looping Carts", hwmExitLoopingCarts},
                               {"Generate Rec Logs", hwmGenerateRecLogs}};
            if (offer.EnableTavrinNetworkSettings)
                list.append({"TavNet:Ignore RS232 Cmds", hwmIgnoreRS232Commands});
            list.append({"'Tag' all Playing Audio", hwmTagAllPlayingAudio});
            return list;
        }
        case hwaMiscOutput: {
            QList<Choice> list{{"Heartbeat pulse", hwmHeartbeatPulse}};
            if (offer.EnableTavrinNetworkSettings)
                list.append({"Audio Running", hwmAudioRunning});
            list.append({"Audio Run Ended", hwmAudioRunEnded});
            return list;
        }
        case hwaPlayGroup:
        case hwaGroupActive:
            // 400 entries, one per group number.
            return numbered(QStringLiteral("Group : "), 400);
        default:
            return {};
        }
    }
    // Only the player usages and Set Time have a parameter-2 list. Set Time stores 0 or 1 here,
    // and setStartValues zeroes it.
    if (info == 2) {
        switch (action) {
        case hwaPlayerControl:
            return {{"Play", hwpPlay},
                    {"Pause", hwpPause},
                    {"Cue", hwpCue},
                    {"Eject", hwpEject},
                    {"Rewind", hwpRewind},
                    {"Forward", hwpForward},
                    {"Preview Mode", hwpPreviewMode}};
        case hwaPlayerDisplay:
            return {{"Playing", hwpdPlaying},
                    {"Playing/Extro flashing", hwpdPlayingExtroFlashing},
                    {"Cued/Paused", hwpdCuedPaused},
                    {"Cued/Paused/Extro flashing", hwpdCuedPausedExtroFlashing},
                    {"During Intro", hwpdDuringIntro},
                    {"After Extro", hwpdAfterExtro}};
        case hwaSetTime:
            return {{"Set on Activate", 0}, {"Set on Clear", 1}};
        default:
            return {};
        }
    }
    // Parameters other than 1 and 2 never have options.
    return {};
}

// Set Time's offset and Cart Control's cart number are typed; InfoEditorOf checks this before it
// looks up a list.
bool TypedNumber(std::int32_t action, int info) {
    return (action == hwaSetTime && info == 1) || (action == hwaCartControl && info == 2);
}

// Only Sel Master's parameter 1 is typed text, and it is kept in StringData.
bool TypedText(std::int32_t action, int info) {
    return info == 1 && action == hwaSelectMaster;
}

} // namespace HardwareUsages
