// The commands of the split command server and their replies.
#include "cSplitCommandServer.h"

#include "AdvertLog_FN.h"
#include "CheckedNumber.h"
#include "Clock.h"
#include "IDateTimeUtility.h"
#include "IGeneralUtility.h"
#include "IGraphicsRenderer.h"
#include "IPlayers.h"
#include "ISplitWindowHost.h"
#include "ValueText.h"
#include "bwGeneral.h"
#include "cCartGroup.h"
#include "cNetworkControl.h"
#include "cSettings.h"
#include "cSplit.h"
#include "cSplits.h"

#include <QFileInfo>

namespace {

// Used when a client asks for log items with -1 or START, and for a one-off GET LOG CURRENTITEM
// from a connection that has asked for none.
constexpr int kDefaultLogItems = 20;
// Cart groups are numbered 1 to this value, both in the INUSE scan and when requested numbers are
// checked.
constexpr int kNumberCartGroups = 400;
// rangeInfoLine lists ranges 1 to this value.
constexpr int kNumberRanges = 20;
// DISPLAY CG RANGE accepts a base from 0 up to and including this value.
constexpr int kMaxRangeBase = 400;

// A whole number from a client; nothing when it does not fit, which refuses the command.
std::optional<int> number(const QString& text) {
    // Callers treat an empty result as a refusal and return false at once.
    return CheckedNumber::Whole<int>(AdvertLog_FN::Value(text));
}

// The match is exact and case-sensitive, so callers upper-case the word before comparing.
bool is(const QString& word, std::initializer_list<const char*> names) {
    for (const char* name : names) {
        if (word == QLatin1String(name))
            return true;
    }
    return false;
}

// Past the end this gives an empty string, which matches no keyword, so callers can test a
// parameter without checking the list size.
QString param(const QStringList& params, int index) {
    return index < params.size() ? params[index] : QString();
}

} // namespace

// The message is split into an action word, an object word, and comma-separated parameters after
// the second blank. For example, "get player status,2" gives w1 GET, w2 PLAYER and params
// ["status","2"]. Only the two words are upper-cased. The message reference and silent mode are
// ignored.
bool cSplitCommandServer::ProcessRemoteMessage(const QString&, const QString& message, bool,
                                               int sourceReference) {
    bwGeneral::WriteDebugLog(QStringLiteral("ProcessRemoteMessage ") + message +
                             QStringLiteral(", SourceRef=") + QString::number(sourceReference));
    QString w1;
    QString w2;
    QStringList params;
    bool hasParams = false;
    const qsizetype firstBlank = message.indexOf(QLatin1Char(' '));
    // A message with no blank leaves w2 empty. Every branch below then refuses it.
    if (firstBlank < 0) {
        w1 = message;
        bwGeneral::WriteDebugLog(
            QStringLiteral("Failed - no Action command (i.e. Play/Cue/Set/Flash etc.)"));
    } else {
        w1 = message.left(firstBlank);
        const QString rest = message.mid(firstBlank + 1);
        const qsizetype secondBlank = rest.indexOf(QLatin1Char(' '));
        w2 = secondBlank < 0 ? rest : rest.left(secondBlank);
        // Parameters are taken only after the second blank, and the text is trimmed. Empty fields
        // survive the split: "1,,2" gives three parameters.
        if (secondBlank >= 0) {
            const QString text = rest.mid(secondBlank + 1).trimmed();
            hasParams = !text.isEmpty();
            if (hasParams)
                params = text.split(QLatin1Char(','));
        }
    }
    w1 = w1.toUpper();
    w2 = w2.toUpper();
    // A negative reference, meaning no connection, skips grow. The handlers still bound-check
    // source before they use m_connections.
    if (sourceReference >= 0)
        grow(sourceReference);

    bool result = false;
    if (is(w1, {"DIS", "DISPLAY"}) && is(w2, {"CG", "CARTGROUP", "CGR"})) {
        const QString what = param(params, 0).toUpper();
        if (params.size() >= 2 && is(what, {"RANGE", "RG"})) {
            const std::optional<int> base = number(params[1]);
            // number() refuses an unreadable base, and this check refuses one outside 0 to
            // kMaxRangeBase; either way the result stays false.
            if (base && *base >= 0 && *base <= kMaxRangeBase) {
                // The main window keeps its range for a base it refuses; still carried out.
                m_host.SetDisplayCartGroupRangeBase(*base, false);
                result = true;
            }
        }
    } else if (w1 == QLatin1String("GET")) {
        result = processGet(w2, params, hasParams, sourceReference);
    } else if (w1 == QLatin1String("REQUEST")) {
        result = processRequest(w2, params, hasParams, sourceReference);
    } else if (is(w1, {"CG", "CARTGROUP"})) {
        result = processCartGroup(w2, params, hasParams);
    } else if (w1 == QLatin1String("LOG")) {
        result = processLog(w2, params, hasParams);
    }
    bwGeneral::WriteDebugLog(QStringLiteral("ProcessRemoteMessage End"));
    return result;
}

// Replies go only to the asking connection. True means the query was recognised and answered.
bool cSplitCommandServer::processGet(const QString& w2, const QStringList& params, bool hasParams,
                                     int source) {
    const QString p0 = param(params, 0).toUpper();
    if (w2 == QLatin1String("DIS")) {
        if (p0 != QLatin1String("CGR"))
            return false;
        SendMessageToRemote(displayLine(), source);
        return true;
    }
    if (w2 == QLatin1String("TIME")) {
        SendMessageToRemote(QStringLiteral("SET TIME ") +
                                Clock::now().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")),
                            source);
        return true;
    }
    if (w2 == QLatin1String("NUMBERPLAYERS")) {
        if (!m_splits.Engine().Players)
            return false;
        // The reply is fixed at 3: the three players reported per split below, namely the log
        // player and the two cart-group players.
        SendMessageToRemote(QStringLiteral("SET NUMBERPLAYERS 3"), source);
        return true;
    }
    if (w2 == QLatin1String("PLAYER")) {
        if (!hasParams || p0 != QLatin1String("STATUS") || !m_split || !m_splits.Engine().Players)
            return false;
        // With no second parameter the place defaults to 0, meaning all three players. "GET PLAYER
        // STATUS,2" reports only CartGroupPrimaryPlayer.
        const std::optional<int> place = params.size() >= 2 ? number(params[1]) : 0;
        if (!place)
            return false;
        const int numbers[] = {m_split->LogPlayer(), m_split->CartGroupPrimaryPlayer(),
                               m_split->CartGroupPrimaryPlayer() + 1};
        if (place == 0) {
            for (int player : numbers)
                SendPlayerInformation(player, 3, source);
            return true;
        }
        if (place < 1 || place > 3)
            return false;
        SendPlayerInformation(numbers[*place - 1], 3, source);
        return true;
    }
    if (is(w2, {"CARTGROUP", "CG"})) {
        // At least two parameters are needed: the INFOS or INS word, then INUSE or group numbers.
        if (!is(p0, {"INFOS", "INS"}) || params.size() < 2)
            return false;
        // The groups' lengths come from the item store.
        const auto answer = [this, params, source] {
            // params is captured by value, so the reply can still be built if it runs later.
            SendMessageToRemote(cartGroupInfoLine(params), source);
        };
        // A deferred answer still returns true at once; the reply comes after the store answers.
        if (!answerWhenCartsAnswer(source, answer))
            answer();
        return true;
    }
    if (is(w2, {"CARTGROUPRANGE", "CGR"})) {
        if (!is(p0, {"INFOS", "INS"}))
            return false;
        SendMessageToRemote(rangeInfoLine(params), source);
        return true;
    }
    // Without a split, GET LOG falls through and is refused.
    if (w2 == QLatin1String("LOG") && m_split) {
        if (p0 == QLatin1String("MODE"))
            return false; // no log mode in this program
        if (p0 == QLatin1String("STATUS")) {
            // A remote gets the log's file name, never where it lies on this computer.
            SendMessageToRemote(QStringLiteral("SET LOG STATUS,") +
                                    IGeneralUtility::EncodeField(
                                        QFileInfo(m_split->CurrentLogFileName()).fileName()) +
                                    QLatin1Char(',') +
                                    IGeneralUtility::EncodeField(m_split->SplitName()),
                                source);
            return true;
        }
        if (is(p0, {"CURRENTITEM", "CURRENTITEMS"})) {
            // A negative source, meaning no connection, has no record to read and is refused.
            if (source < 0 || source >= m_connections.size())
                return false;
            // MaxLogItems is raised to kDefaultLogItems only for this call and then put back to 0.
            // A one-off query therefore leaves the connection's setting as it was.
            const int asked = m_connections[source].MaxLogItems;
            if (asked == 0)
                m_connections[source].MaxLogItems = kDefaultLogItems;
            SendCurrentLogItemInformation(source);
            if (asked == 0)
                m_connections[source].MaxLogItems = 0;
            return true;
        }
        if (p0 == QLatin1String("ITEMCOLOURS")) {
            const auto yellow = m_host.YellowGraphicsRenderer();
            // Without a yellow renderer, 0 is reported as the colour.
            const quint32 colour = yellow ? yellow->BackgroundColour() : 0;
            SendMessageToRemote(QStringLiteral("SET LOG ITEMCOLOURS,") +
                                    IGeneralUtility::AddAttribute(QString(),
                                                                  QStringLiteral("AdvertsColour"),
                                                                  QString::number(colour)),
                                source);
            return true;
        }
    }
    return false;
}

bool cSplitCommandServer::processRequest(const QString& w2, const QStringList& params,
                                         bool hasParams, int source) {
    // A request changes the record of the asking connection, so it needs a parameter and a valid
    // reference.
    if (!hasParams || source < 0 || source >= m_connections.size())
        return false;
    RemoteConnection& record = m_connections[source];
    // The first parameter is read both as the word START and as a number. If number() cannot fit
    // it, the request is refused before START is considered.
    const QString word = params[0].trimmed().toUpper();
    const bool start = word == QLatin1String("START");
    const std::optional<int> checked = number(params[0]);
    if (!checked)
        return false;
    const int value = *checked;
    if (is(w2, {"DIS", "DISPLAY"})) {
        // Display is on for -1, for any positive value, or for START; 0 or another negative value
        // turns it off. Turning it on sends the current line at once.
        record.Display = value == -1 || value > 0 || start;
        if (record.Display)
            SendMessageToRemote(displayLine(), source);
        return true;
    }
    if (w2 == QLatin1String("LOGITEMS")) {
        const int before = record.MaxLogItems;
        // A positive value is taken as the count, -1 or START gives 20, and anything else gives 0.
        // If the count was 5, asking for 10 sends the items now, while asking for 3 only lowers
        // the count.
        int wanted = 0;
        if (value > 0)
            wanted = value;
        else if (value == -1 || start)
            wanted = kDefaultLogItems;
        record.MaxLogItems = wanted;
        if (wanted > before && wanted > 0)
            SendCurrentLogItemInformation(source);
        return true;
    }
    if (w2 == QLatin1String("PLAYEREVENTS")) {
        record.PlayerEvents = value != 0 || start;
        // The new state is returned, so switching events off reports false even though the flag
        // was cleared.
        return record.PlayerEvents;
    }
    if (w2 == QLatin1String("PLAYERPOSITIONS")) {
        // Turning positions on also turns player events on; turning them off leaves events as they
        // were. For example, 5 reports a player once it has moved on by 5 seconds.
        if (value > 0) {
            record.PlayerEvents = true;
            record.PositionInterval = value;
        } else if (value == -1 || start) {
            record.PlayerEvents = true;
            record.PositionInterval = -1;
        } else {
            record.PositionInterval = 0;
        }
        return true;
    }
    if (w2 == QLatin1String("PLAYERVOLUMES")) {
        // As with positions, volumes switch events on, and switching volumes off leaves events
        // alone.
        if (value != 0 || start) {
            record.PlayerEvents = true;
            record.PlayerVolumes = true;
        } else {
            record.PlayerVolumes = false;
        }
        return true;
    }
    return false;
}

// A remote client's group acts on every split of this computer and goes no further.
bool cSplitCommandServer::processCartGroup(const QString& w2, const QStringList& params,
                                           bool hasParams) {
    // These two need no group number. Every command passes false and 0 to cSplits.
    if (w2 == QLatin1String("DUMPALL"))
        return m_splits.CartGroupDumpAll(false, 0);
    if (w2 == QLatin1String("DUMPALLCUED"))
        return m_splits.CartGroupDumpAllCued(false, 0);
    if (!hasParams)
        return false;
    // The group number is not range-checked here. DUMP, CLOSE and KILL all dump the group.
    const std::optional<int> group = number(params[0]);
    if (!group)
        return false;
    if (w2 == QLatin1String("PLAY"))
        return m_splits.CartGroupPlay(*group, false, 0);
    if (w2 == QLatin1String("CUE"))
        return m_splits.CartGroupCue(*group, false, 0);
    if (is(w2, {"DUMP", "CLOSE", "KILL"}))
        return m_splits.CartGroupDump(*group, false, 0);
    return false;
}

bool cSplitCommandServer::processLog(const QString& w2, const QStringList& params, bool hasParams) {
    // GO and PLAY depend on one setting and all other log commands on another. The second is
    // checked before w2 is matched, so it also refuses unknown words.
    const cNetworkControl& links = m_splits.Settings().NetworkControl();
    if (is(w2, {"GO", "PLAY"})) {
        if (!links.RespondLogPlayCommands())
            return false;
        // A date that names the current break plays it directly. Any other date is cued first, and
        // if that fails the play is refused. Without a date, the current break plays.
        if (hasParams) {
            // A break that cannot be cued is not replaced by whatever was current before.
            SDDateTime at;
            if (!IDateTimeUtility::ParseISODateTime(params[0].trimmed(), at) ||
                (!IDateTimeUtility::SDEqual(at, m_splits.GetCurrentBreakDate()) &&
                 !m_splits.BreakCueSD(at, true, false, false, true, 0, false)))
                return false;
        }
        return m_splits.BreakPlay(false, 0);
    }
    if (!links.RespondLogOtherCommands())
        return false;
    if (w2 == QLatin1String("CUE")) {
        SDDateTime at;
        if (!hasParams || !IDateTimeUtility::ParseISODateTime(params[0].trimmed(), at))
            return false;
        // The optional second parameter defaults to 1; 0 cues the break without cueing it into the
        // players. An unreadable value refuses the command before anything is cued.
        const std::optional<int> inPlayers = params.size() < 2 ? 1 : number(params[1]);
        if (!inPlayers || !m_splits.BreakCueSD(at, true, false, false, true, 0, true))
            return false;
        if (*inPlayers != 0)
            m_splits.BreakCueInPlayers(false, 0);
        return true;
    }
    if (w2 == QLatin1String("RECUE"))
        return m_splits.BreakReCueCurrent(false, 0);
    if (is(w2, {"DUMP", "CLOSE", "KILL"})) {
        // With a date, only the current break may be dumped; without one, the current break is
        // dumped.
        if (hasParams) {
            SDDateTime at;
            if (!IDateTimeUtility::ParseISODateTime(params[0].trimmed(), at) ||
                !IDateTimeUtility::SDEqual(at, m_splits.GetCurrentBreakDate()))
                return false;
        }
        return m_splits.BreakDump(false, true, 0);
    }
    if (w2 == QLatin1String("PREVIOUS"))
        return m_splits.BreakCuePrevious(false, 0);
    return false;
}

QString cSplitCommandServer::cartGroupInfoLine(const QStringList& params) const {
    // params[0] and params[1] are indexed directly, which relies on processGet having checked for
    // at least two. The reply's header follows the client's spelling: a three-letter word such as
    // INS gets the short form.
    QString line = QStringLiteral("SET ") + (params[0].trimmed().size() == 3
                                                 ? QStringLiteral("CG INS")
                                                 : QStringLiteral("CARTGROUP INFOS"));
    const cSettings& settings = m_splits.Settings();
    // A group with no definition gets an empty name.
    const auto nameOf = [&](int group) {
        const auto definition = settings.CartGroup(group);
        return definition ? definition->GroupName() : QString();
    };
    // The length of what the group plays next in this split, as the shortest and the longest.
    const auto lengthOf = [&](int group) {
        return m_split ? m_split->GetCartGroupLength(group) : 0.0f;
    };
    const auto entry = [&](int group, float length) {
        // Each entry is ",group|length|length|name", with the length in SingleText form given once
        // as shortest and once as longest.
        line += QStringLiteral(",%1|%2|%2|").arg(group).arg(SingleText(length)) +
                IGeneralUtility::EncodeField(nameOf(group));
    };
    // With INUSE, every group that has a name or a positive length is listed. Otherwise the given
    // numbers are listed in order, silently skipping those outside 1 to 400; a repeated number is
    // listed twice.
    if (params[1].trimmed().toUpper() == QLatin1String("INUSE")) {
        for (int group = 1; group <= kNumberCartGroups; ++group) {
            const float length = lengthOf(group);
            if (!nameOf(group).isEmpty() || length > 0.0f)
                entry(group, length);
        }
    } else {
        for (int i = 1; i < params.size(); ++i) {
            const std::optional<int> group = number(params[i]);
            if (group && *group >= 1 && *group <= kNumberCartGroups)
                entry(*group, lengthOf(*group));
        }
    }
    return line;
}

QString cSplitCommandServer::rangeInfoLine(const QStringList& params) const {
    // param() is used here, so this works even with no parameters, giving the long header and
    // every range.
    QString line = QStringLiteral("SET ") + (param(params, 0).trimmed().size() == 3
                                                 ? QStringLiteral("CGR INS")
                                                 : QStringLiteral("CARTGROUPRANGE INFOS"));
    const bool inUseOnly = param(params, 1).trimmed().toUpper() == QLatin1String("INUSE");
    for (int range = 1; range <= kNumberRanges; ++range) {
        const QString name = m_splits.Settings().CartGroupRangeName(range);
        // Without INUSE, all 20 ranges are listed, and an unnamed range gets an empty name field.
        if (!inUseOnly || !name.isEmpty())
            line += QStringLiteral(",%1|").arg(range) + IGeneralUtility::EncodeField(name);
    }
    return line;
}
