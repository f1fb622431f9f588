/*
 * Parses the control source's receive buffer in place: the packet parser cuts framed or
 * fixed-length packets from the front and looks each up in the profile's code table, while the RCS
 * parser reads key codes, cue times and announcing elements. Both first bound the buffer, then
 * loop consuming from the front, hand what they recognise to the callbacks in Actions, and return
 * when only an incomplete message remains. Each callback is tested before it is called, so any may
 * be left empty. Text dropped to regain a message start goes to LogDiscard with a reason.
 */
#include "cControlSourceParser.h"

#include "CheckedNumber.h"
#include "IGeneralUtility.h"
#include "bwGeneral.h"

#include <cmath>

namespace cControlSourceParser {

namespace {

constexpr Qt::CaseSensitivity kNoCase = Qt::CaseInsensitive;

// Logs the dropped front of the buffer with its reason before removing it, so the log shows
// exactly the characters lost.
void discard(QString& buffer, qsizetype count, const QString& reason, const Actions& actions) {
    if (actions.LogDiscard)
        actions.LogDiscard(QStringLiteral("DISCARD : ") + buffer.left(count) + reason);
    buffer.remove(0, count);
}

void boundAndLog(QString& buffer, const Profile& profile, const Actions& actions) {
    // Only a trim that actually dropped characters is logged, as a count rather than as the text.
    if (const qsizetype dropped = Bound(buffer, profile); dropped > 0 && actions.LogDiscard)
        actions.LogDiscard(QStringLiteral("DISCARD : %1 characters : BUFFER FULL").arg(dropped));
}

} // namespace

QString LookUp(const QString& controlString, const QString& packet) {
    // The key includes "=", so packet "GR" does not match an entry "GR12=...". The value runs to
    // the next blank or, for the last entry, to the end of the string: in "A=GR12 B=BR", packet
    // "b" gives "BR".
    const QString key = packet + QLatin1Char('=');
    const qsizetype at = controlString.indexOf(key, 0, kNoCase);
    if (at < 0)
        return {};
    const qsizetype start = at + key.size();
    const qsizetype end = controlString.indexOf(QLatin1Char(' '), start);
    return end < 0 ? controlString.mid(start) : controlString.mid(start, end - start);
}

qsizetype Bound(QString& buffer, const Profile& profile) {
    if (buffer.size() <= kMaxBuffer)
        return 0;
    // from is the first index that would leave exactly kMaxBuffer characters; a restart point is
    // looked for only at or after it, so the result never exceeds the bound.
    const qsizetype from = buffer.size() - kMaxBuffer;
    qsizetype keep = -1;
    if (profile.Mode == kModeRCS) {
        // In RCS mode any '@', '<', 'Y' or 'y' can begin a message; the first one at or after from
        // is kept.
        for (qsizetype at = from; at < buffer.size() && keep < 0; ++at) {
            const QChar c = buffer[at].toUpper();
            if (c == QLatin1Char('@') || c == QLatin1Char('<') || c == QLatin1Char('Y'))
                keep = at;
        }
    } else if (!profile.StartCode.isEmpty()) {
        keep = buffer.indexOf(profile.StartCode, from, kNoCase);
    }
    // With no restart point found, the whole buffer is dropped; this includes a non-RCS profile
    // without a start code. Example: 70000 characters give from 4464, and a start code at 5000
    // drops 5000 characters and keeps 65000.
    const qsizetype dropped = keep < 0 ? buffer.size() : keep;
    buffer.remove(0, dropped);
    return dropped;
}

void Parse(QString& buffer, const Profile& profile, const Actions& actions) {
    // Any other mode leaves the buffer untouched and calls nothing.
    if (profile.Mode == kModePacket)
        ParsePackets(buffer, profile, actions);
    else if (profile.Mode == kModeRCS)
        ParseRCS(buffer, profile, actions);
}

void ParsePackets(QString& buffer, const Profile& profile, const Actions& actions) {
    const QString& start = profile.StartCode;
    const QString& end = profile.EndCode;
    const int length = profile.PacketLength;
    boundAndLog(buffer, profile, actions);
    // Every pass consumes something or stops; the count is a second guard.
    for (int pass = 0; pass <= kMaxBuffer + 1 && !buffer.isEmpty(); ++pass) {
        if (!start.isEmpty()) {
            // Text before the first start code is discarded; when the buffer holds no start code,
            // nothing is discarded here.
            const qsizetype first = buffer.indexOf(start, 0, kNoCase);
            if (first > 0)
                discard(buffer, first, QStringLiteral(" : PREVALID START CODE"), actions);
        }
        if (buffer.isEmpty())
            return;
        qsizetype e = -1; // 1-based position of the packet's end
        if (!end.isEmpty()) {
            qsizetype endAt = buffer.indexOf(end, 0, kNoCase);
            if (endAt < 0)
                return;
            // A second start code before the end code means the first packet never got its end, so
            // each such prefix is discarded and the end looked up again. This scan runs only when
            // the end code lies at index 2 or later. With start "S" and end "E", "SaSbE" loses
            // "Sa" and keeps "SbE".
            if (!start.isEmpty() && endAt + 1 >= 3) {
                // Starting past a leading start code keeps that code from counting as the second
                // one.
                const qsizetype from = buffer.startsWith(start, kNoCase) ? start.size() : 0;
                for (qsizetype second = buffer.indexOf(start, from, kNoCase);
                     second >= 0 && second < endAt;
                     second = buffer.indexOf(start, start.size(), kNoCase)) {
                    discard(buffer, second, QStringLiteral(" : NO END CODE"), actions);
                    endAt = buffer.indexOf(end, 0, kNoCase);
                    if (endAt < 0)
                        return;
                }
            }
            // e is 1-based: for "SabE", endAt 3 gives e 4, and the packet length e + end.size() -
            // 1 is 4, the end code included.
            e = endAt + 1;
        } else if (length >= 1) {
            // With start "S" and length 4, "SabcSxy" yields "Sabc" (next start at 4) and "SabSxy"
            // discards "Sab" as not in a packet. "Sab" waits for more data, and "Sabcxy", which
            // has no further start, is cleared with no log line.
            const qsizetype next = start.isEmpty() ? -1 : buffer.indexOf(start, 1, kNoCase);
            if (start.isEmpty() && buffer.size() >= length) {
                // Without a start code packets simply follow one another.
                e = length;
            } else if (next == length) {
                e = length;
            } else if (next > 0) {
                discard(buffer, next, QStringLiteral(" : NOT IN PACKET"), actions);
                continue;
            } else if (buffer.size() == length) {
                e = length;
            } else if (buffer.size() < length) {
                return;
            } else {
                buffer.clear();
                return;
            }
        } else {
            // No end code and no length: no packet can end. The data waits within its bound.
            return;
        }
        const qsizetype packetLength = end.isEmpty() ? length : e + end.size() - 1;
        const QString packet = buffer.left(packetLength);
        // A packet with e below 2, such as an end code at the very front or a fixed length of 1,
        // is removed without a lookup.
        if (e >= 2) {
            const QString action = LookUp(profile.ControlString, packet);
            // IgnoreCommands still consumes packets; it only stops their actions.
            if (!action.isEmpty() && !profile.IgnoreCommands && actions.PerformSerialCommand)
                actions.PerformSerialCommand(action);
        }
        buffer.remove(0, packetLength);
    }
}

void ParseRCS(QString& buffer, const Profile& profile, const Actions& actions) {
    boundAndLog(buffer, profile, actions);
    while (!buffer.isEmpty()) {
        // The message kind comes from the first character with letter case ignored, so 'y' starts
        // a cue time as 'Y' does.
        const QChar first = buffer[0].toUpper();
        if (first == QLatin1Char('@')) {
            // A lone '@' waits for its key character.
            if (buffer.size() < 2)
                return;
            const QChar key = buffer[1];
            // The two characters are removed before IgnoreCommands is checked, so ignored keys are
            // still consumed.
            buffer.remove(0, 2);
            if (profile.IgnoreCommands)
                continue;
            const QChar upper = key.toUpper();
            // Keys A to T give n from 1 to 20.
            const int n = key.unicode() - 'A' + 1;
            if (key == QLatin1Char('?')) {
                if (actions.ToggleRangeDisplay)
                    actions.ToggleRangeDisplay();
            } else if (upper >= QLatin1Char('A') && upper <= QLatin1Char('T')) {
                // While the range chooser is shown, a key picks a range of 20 groups instead of
                // playing: "@C" sets base 40 and hides the chooser. Otherwise it plays group base
                // + n, so base 40 and "@C" give group 43; without a RangeBase callback the base is
                // 0.
                if (actions.RangesVisible && actions.RangesVisible()) {
                    if (actions.SetRangeBase)
                        actions.SetRangeBase((n - 1) * 20);
                    if (actions.HideRangeDisplay)
                        actions.HideRangeDisplay();
                } else if (actions.CartGroupPlay) {
                    actions.CartGroupPlay((actions.RangeBase ? actions.RangeBase() : 0) + n);
                }
            } else if (upper >= QLatin1Char('U') && upper <= QLatin1Char('Y')) {
                // These RCS groups are not supported.
            } else {
                // Other keys, digits for instance, are looked up in the code table as "@" plus the
                // key as received.
                const QString action = LookUp(profile.ControlString, QStringLiteral("@") + key);
                if (!action.isEmpty() && actions.PerformSerialCommand)
                    actions.PerformSerialCommand(action);
            }
        } else if (first == QLatin1Char('Y')) {
            // A cue time is exactly 14 characters; fewer wait for more data.
            if (buffer.size() < 14)
                return;
            const QString message = buffer.left(14);
            buffer.remove(0, 14);
            if (profile.IgnoreCommands)
                continue;
            // A time too large for one cues nothing.
            const std::optional<float> seconds =
                CheckedNumber::Single(IGeneralUtility::TextToSeconds(message.mid(2, 8), 2));
            const QString offsetText = message.mid(11, 3).trimmed();
            bool ok = false;
            const double offset = offsetText.toDouble(&ok);
            const int wholeOffset =
                ok && offset > 0 ? CheckedNumber::Whole<int>(offset).value_or(0) : 0;
            if (actions.CueBreak && seconds)
                actions.CueBreak(*seconds, wholeOffset);
        } else if (first == QLatin1Char('<')) {
            // An element waits until its closing '>' arrives.
            const qsizetype close = buffer.indexOf(QLatin1Char('>'));
            if (close < 0)
                return;
            const QString element = buffer.left(close + 1);
            buffer.remove(0, close + 1);
            // Only the first blank-separated word names the element; it must equal "<MASTER", case
            // ignored, and any other element is consumed without a call.
            const QString word = element.section(QLatin1Char(' '), 0, 0);
            if (word.compare(QLatin1String("<MASTER"), kNoCase) == 0 && actions.MasterAnnounced)
                actions.MasterAnnounced(bwGeneral::GetParameterValueEx(
                    element.chopped(1), QStringLiteral("UID"), QStringLiteral("="), false,
                    QStringLiteral(" "), true));
        } else {
            // Any other character cannot start a message; characters are dropped one at a time
            // until a message start comes to the front.
            buffer.remove(0, 1);
        }
    }
}

} // namespace cControlSourceParser
