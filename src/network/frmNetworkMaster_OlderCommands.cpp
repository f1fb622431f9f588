/*
 * Maps each older command word onto the break, cart-group, kill and range-display operations of
 * the splits, or onto a blank-separated reply. processOlderCommand returns known as false only
 * when no word matched, so the caller can fall back to other handling; a true result means the
 * operation or reply succeeded. Length queries can be deferred through answerWhenCartsAnswer,
 * which later runs the same line again. m_splits is used here without a test, so it must be set
 * before this is called.
 */
#include "frmNetworkMaster.h"

#include "IGeneralUtility.h"
#include "ProtocolText.h"
#include "SplitModelCartGroups.h"
#include "bwGeneral.h"
#include "cNetworkControl.h"
#include "cSettings.h"
#include "cSplit.h"
#include "cSplits.h"

#include <cmath>
#include <limits>

// The older command set: single words joined by underscores with blank-separated arguments.
// Each does what a LOG, CG or DIS command does, or answers in a plain blank-separated form.
// Every line of it has been passed on before it gets here.

namespace {

// "[<day>] <seconds>" after the first word; a missing day is the current break's. Words that
// are not numbers make the line unreadable.
bool readDayAndSeconds(const QString& rest, const SDDateTime& current, SDDateTime& moment) {
    // One word is seconds on the current break's day; with two, the first is a day rounded to the
    // nearest whole number and the second is seconds, so "45000 30.5" gives day 45000 at 30.5
    // seconds; words after the second are ignored.
    const QStringList words = rest.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return false;
    const std::optional<double> first = ProtocolText::StrictNumber(words[0]);
    if (!first)
        return false;
    if (words.size() == 1) {
        moment = {current.Day, static_cast<float>(*first)};
        return true;
    }
    const std::optional<double> seconds = ProtocolText::StrictNumber(words[1]);
    const double day = std::nearbyint(*first);
    // A day outside the int32 range cannot be stored and makes the line unreadable.
    if (!seconds || day < std::numeric_limits<std::int32_t>::min() ||
        day > std::numeric_limits<std::int32_t>::max())
        return false;
    moment = {static_cast<std::int32_t>(day), static_cast<float>(*seconds)};
    return true;
}

} // namespace

bool frmNetworkMaster::processOlderCommand(const NetworkLine& line, std::int32_t sourceReference,
                                           bool& known) {
    namespace CG = SplitModelCartGroups;
    known = true;
    const cNetworkControl& settings = control();

    if (line.FirstIs("AD_PLAY")) {
        // AD_PLAY obeys the play setting; with arguments it cues that break first and plays only
        // if the cue succeeds, and without them it plays the break that is current.
        if (!settings.RespondLogPlayCommands())
            return false;
        if (!line.Rest.trimmed().isEmpty()) {
            // A break that cannot be cued is not replaced by whatever was current before.
            SDDateTime moment;
            if (!readDayAndSeconds(line.Rest, m_splits->GetCurrentBreakDate(), moment) ||
                !cueUnlessCurrent(moment, sourceReference))
                return false;
        }
        return m_splits->BreakPlay(false, sourceReference);
    }
    if (line.FirstIs("AD_CUE")) {
        // A running break is never re-cued; AD_CUE needs a moment, and it is not subject to either
        // respond setting.
        if (m_splits->LogRunning()) {
            bwGeneral::WriteDebugLog(QStringLiteral("AD_CUE:Ignored(Break running)"));
            return false;
        }
        SDDateTime moment;
        if (!readDayAndSeconds(line.Rest, m_splits->GetCurrentBreakDate(), moment))
            return false;
        return m_splits->BreakCueSD(moment, true, false, false, true, sourceReference, false);
    }
    if (line.FirstIs("AD_RECUE"))
        return settings.RespondLogOtherCommands() &&
               m_splits->BreakReCueCurrent(false, sourceReference);
    if (line.FirstIs("AD_DUMP"))
        return settings.RespondLogOtherCommands() &&
               m_splits->BreakDump(false, true, sourceReference);
    if (line.FirstIs("AD_PREVIOUS"))
        return settings.RespondLogOtherCommands() &&
               m_splits->BreakCuePrevious(false, sourceReference);

    if (line.FirstIs("CART_GROUP_DUMPALL"))
        return CG::DumpAll(*m_splits, sourceReference);
    if (line.FirstIs("CART_GROUP") || line.FirstIs("CART_GROUP_CUE") ||
        line.FirstIs("CART_GROUP_DUMP")) {
        // All three need the rest to be an int16 group number; anything else fails the line.
        const std::optional<std::int16_t> group = ProtocolText::Int16Of(line.Rest);
        if (!group)
            return false;
        if (line.FirstIs("CART_GROUP"))
            return CG::Play(*m_splits, *group, sourceReference);
        if (line.FirstIs("CART_GROUP_CUE"))
            return CG::Cue(*m_splits, *group, sourceReference);
        return CG::Dump(*m_splits, *group, sourceReference);
    }
    if (line.FirstIs("KILL"))
        return m_splits->KillAllOutput(false, sourceReference);
    if (line.FirstIs("DISPLAY_GROUP_RANGE")) {
        // Ranges are numbered 1 to 20; others leave the display as it is.
        const std::optional<std::int16_t> range = ProtocolText::Int16Of(line.Rest);
        if (!range)
            return false;
        // Range n opens the display at base (n - 1) * 20, so range 3 gives 40; the line counts as
        // done even when the range is out of bounds.
        if (*range >= 1 && *range <= cSettings::kNumberRanges)
            emit CartGroupRangeDisplayRequested((*range - 1) * 20);
        return true;
    }
    if (line.FirstIs("SERVICE_NAME?")) {
        const cSplit* first = m_splits->Split(1);
        if (!first)
            return false;
        // The reply names split 1 and fails when there is none.
        return SendMessageToNetwork(QStringLiteral("SERVICE_NAME ") + first->SplitName(),
                                    sourceReference, false);
    }
    // A length asked before the item store answers is answered once it does.
    const auto answeredLater = [&] {
        // When the item store is not ready, the line is kept by copy and run again later, with a
        // throwaway known flag, and counts as done now.
        return answerWhenCartsAnswer(sourceReference, [=, this] {
            bool older = false;
            processOlderCommand(line, sourceReference, older);
        });
    };
    if (line.FirstIs("GET_BREAK_LENGTH")) {
        // The second word must be a whole day number even when it will be replaced; the seconds
        // come from the parameter text.
        const std::optional<std::int32_t> day = ProtocolText::Int32Of(line.SecondWord);
        if (!day)
            return false;
        if (answeredLater())
            return true;
        // Without a day the current break's day is meant; the seconds stay those asked for.
        SDDateTime moment{*day, static_cast<float>(NetworkLine::NumberOf(line.ParameterText))};
        // A day below 1 becomes the current break's day: day 0 asked with 3600 seconds is answered
        // with that day and 3600.
        if (*day < 1)
            moment.Day = m_splits->GetCurrentBreakDate().Day;
        float shortest = 0.0f;
        float longest = 0.0f;
        m_splits->GetBreakLengths(moment, shortest, longest);
        // The reply gives longest before shortest.
        return SendMessageToNetwork(QStringLiteral("BREAK_LENGTH %1 %2 %3 %4")
                                        .arg(moment.Day)
                                        .arg(ProtocolText::Single(moment.Seconds),
                                             ProtocolText::Single(longest),
                                             ProtocolText::Single(shortest)),
                                    sourceReference, true);
    }
    if (line.FirstIs("GET_CARTGROUP_LENGTH")) {
        const std::optional<std::int16_t> group = ProtocolText::Int16Of(line.SecondWord);
        if (!group)
            return false;
        if (answeredLater())
            return true;
        float shortest = 0.0f;
        float longest = 0.0f;
        CG::Length(*m_splits, *group, shortest, longest, false);
        // The group is echoed as it was written, trimmed, followed by longest and then shortest.
        return SendMessageToNetwork(QStringLiteral("CARTGROUP_LENGTH %1 %2 %3")
                                        .arg(line.SecondWord.trimmed(),
                                             ProtocolText::Single(longest),
                                             ProtocolText::Single(shortest)),
                                    sourceReference, true);
    }
    if (line.FirstIs("GET_CARTGROUP_INFO")) {
        // The group comes from a Group= attribute and must lie from 1 to kNumberCartGroups, which
        // also makes the narrowing to int16 below fit.
        const std::optional<std::int32_t> group = ProtocolText::Int32Of(
            bwGeneral::GetParameterValue(line.Rest, QStringLiteral("Group"), QStringLiteral("="),
                                         true, QStringLiteral(" ")));
        if (!group || *group < 1 || *group > cSettings::kNumberCartGroups)
            return false;
        if (answeredLater())
            return true;
        const auto number = static_cast<std::int16_t>(*group);
        float shortest = 0.0f;
        float longest = 0.0f;
        CG::Length(*m_splits, number, shortest, longest, false);
        const auto definition = m_splits->Settings().CartGroup(number);
        QString answer = QStringLiteral("CARTGROUP_INFO");
        const auto add = [&answer](const char* name, const QString& value) {
            answer = IGeneralUtility::AddAttribute(answer, QLatin1String(name), value);
        };
        add("Group", QString::number(number));
        // Length and LongestLength both carry the longest length; a group with no definition has
        // an empty description.
        add("Length", ProtocolText::Single(longest));
        add("Description", definition ? definition->GroupName() : QString());
        add("ShortestLength", ProtocolText::Single(shortest));
        add("LongestLength", ProtocolText::Single(longest));
        return SendMessageToNetwork(answer, sourceReference, true);
    }
    // Single carts are not played by this computer.
    if (line.FirstIs("GET_CART_LENGTH"))
        return false;
    // No word matched: the caller learns that this line is not an older command.
    known = false;
    return false;
}
