/*
 * Answers GET and REQUEST queries from a connection. processQuery dispatches on the second word to
 * the time, system, splits, log, cart-group-range and cart-group answers, each of which sends SET
 * lines back to sourceReference and returns false when it cannot answer. A query that needs the
 * item store while it is still waiting is deferred by answerWhenCartsAnswer. That function holds
 * the source in m_heldSources, so later lines are kept, and it replays the query once the store
 * answers. Break-length ranges run as a BreakLengthsRangeJob under the same kind of hold. Each
 * deferred answer first checks, through a QPointer, that the channel that asked still owns the
 * source number.
 */
#include "frmNetworkMaster.h"

#include "BreakLengthsRange.h"
#include "BreakLengthsRangeJob.h"
#include "CartsAnswerWait.h"
#include "IDateTimeUtility.h"
#include "IGeneralUtility.h"
#include "LinkChannel.h"
#include "ProtocolText.h"
#include "SplitModelCartGroups.h"
#include "bwGeneral.h"
#include "cSettings.h"
#include "cSplit.h"
#include "cSplits.h"

// The queries (GET, or REQUEST): each is answered with "SET ..." lines to the connection that
// asked. The answer's keyword follows the form asked: short keywords answer short, long ones
// long.

namespace {

// True for the abbreviated keywords, whose answers use the short keyword too: "BLS" gives "SET LOG
// BLS", while "BREAKLENGTHS" gives "SET LOG BREAKLENGTHS".
bool isShortForm(const QString& keyword) {
    return NetworkLine::KeywordIsOneOf(keyword, {"BL", "BLS", "BLSR", "INS", "GL", "IN", "GLS"});
}

} // namespace

bool frmNetworkMaster::processQuery(const NetworkLine& line, std::int32_t sourceReference) {
    // TIME needs no parameters, so it is answered before the parameter check; its answer is not
    // logged.
    if (line.SecondIs("TIME"))
        return SendMessageToNetwork(QStringLiteral("SET TIME ") +
                                        bwGeneral::FormatISODateTime(IDateTimeUtility::NowSD()),
                                    sourceReference, false);
    // Every other query needs a keyword, which Parameters[0] below relies on; without one nothing
    // is answered.
    if (line.ParameterText.isEmpty())
        return false;
    const QString& keyword = line.Parameters[0];
    if (line.SecondIs("SYSTEM") || line.SecondIs("SYS")) {
        if (NetworkLine::KeywordIsOneOf(keyword, {"NETMASTER", "NM"}))
            return SendNetMasterConfig(sourceReference);
        return false;
    }
    if (line.SecondIs("SPLITS") || line.SecondIs("SERVICES")) {
        if (NetworkLine::KeywordIsOneOf(keyword, {"COUNT"}))
            return SendMessageToNetwork(QStringLiteral("SET SPLITS COUNT,") +
                                            QString::number(m_splits->NumberSplits()),
                                        sourceReference, true);
        // Gives the connected-split count and the slave count, the same line
        // SendSlaveSummaryToMaster sends upward.
        if (NetworkLine::KeywordIsOneOf(keyword, {"COUNTALL"}))
            return SendMessageToNetwork(QStringLiteral("SET SPLITS COUNTALL,%1,%2")
                                            .arg(GetNumberSplitsConnected(true))
                                            .arg(GetNumberSlavesConnected()),
                                        sourceReference, true);
        if (NetworkLine::KeywordIsOneOf(keyword, {"NAMES"})) {
            QString answer = QStringLiteral("SET SPLITS NAMES");
            // Each split adds one comma field, empty for a null split, so field positions match
            // split numbers: two splits give "SET SPLITS NAMES,A,B".
            for (int n = 1; n <= m_splits->NumberSplits(); ++n) {
                const cSplit* split = m_splits->Split(n);
                answer += QLatin1Char(',') + (split ? split->SplitName() : QString());
            }
            return SendMessageToNetwork(answer, sourceReference, true);
        }
        return false;
    }
    if (line.SecondIs("LOG"))
        return processLogQuery(line, sourceReference);
    if (line.SecondIs("CARTGROUPRANGE") || line.SecondIs("CGR")) {
        if (!NetworkLine::KeywordIsOneOf(keyword, {"INFOS", "INS"}))
            return false;
        // An optional second parameter INUSE limits the list to ranges that have a name.
        const bool inUseOnly = NetworkLine::KeywordIsOneOf(line.Parameters.value(1), {"INUSE"});
        QString answer = isShortForm(keyword) ? QStringLiteral("SET CGR INS")
                                              : QStringLiteral("SET CARTGROUPRANGE INFOS");
        // Ranges run from 1 to kNumberRanges; each field is the number, a bar and the encoded
        // name, as ",3|Name".
        for (int range = 1; range <= cSettings::kNumberRanges; ++range) {
            const QString name = m_splits->Settings().CartGroupRangeName(range);
            if (!inUseOnly || !name.isEmpty())
                answer += QStringLiteral(",%1|").arg(range) + IGeneralUtility::EncodeField(name);
        }
        return SendMessageToNetwork(answer, sourceReference, true);
    }
    if (line.SecondIs("CARTGROUP") || line.SecondIs("CG"))
        return processCartGroupQuery(line, sourceReference);
    return false;
}

bool frmNetworkMaster::processLogQuery(const NetworkLine& line, std::int32_t sourceReference) {
    const QString& keyword = line.Parameters[0];
    const QString bar = QStringLiteral("|");
    if (NetworkLine::KeywordIsOneOf(keyword, {"TIME"}))
        return SendMessageToNetwork(
            QStringLiteral("SET LOG TIME ") +
                bwGeneral::FormatISODateTime(m_splits->GetCurrentBreakDate()),
            sourceReference, true);
    if (NetworkLine::KeywordIsOneOf(keyword, {"STATUS"}))
        return SendLogStatus(sourceReference);
    if (NetworkLine::KeywordIsOneOf(keyword, {"CURRENTITEMS"}))
        return SendMessageToNetwork(QStringLiteral("SET LOG CURRENTITEMS,") +
                                        m_splits->GetCurrentQVTItemsSerialisation(),
                                    sourceReference, true);
    // Every remaining form needs at least one date-time after the keyword, so a bare keyword falls
    // out here.
    if (line.Parameters.size() < 2)
        return false;
    if (NetworkLine::KeywordIsOneOf(keyword, {"BL", "BREAKLENGTH"})) {
        // A date-time that cannot be read names no break; there is nothing to answer.
        SDDateTime moment;
        if (!ProtocolText::ReadDateTime(line.Parameters[1], moment))
            return false;
        // While the item store waits, the query is replayed later from a by-value copy of the
        // line. True means it was taken on, either deferred or dropped because the asker has gone.
        if (answerWhenCartsAnswer(sourceReference,
                                  [=, this] { processLogQuery(line, sourceReference); }))
            return true;
        float shortestLength = 0.0f;
        float longestLength = 0.0f;
        m_splits->GetBreakLengths(moment, shortestLength, longestLength);
        // The moment is reformatted in ISO form here, not echoed as asked as in the list form.
        return SendMessageToNetwork(
            QStringLiteral("SET %1,%2,%3,%4")
                .arg(isShortForm(keyword) ? QStringLiteral("LOG BL")
                                          : QStringLiteral("LOG BREAKLENGTH"),
                     bwGeneral::FormatISODateTime(moment), ProtocolText::Single(shortestLength),
                     ProtocolText::Single(longestLength)),
            sourceReference, true);
    }
    // Also serves as the answer keyword of the range form below.
    const QString listKeyword = isShortForm(keyword) ? QStringLiteral("SET LOG BLS")
                                                     : QStringLiteral("SET LOG BREAKLENGTHS");
    if (NetworkLine::KeywordIsOneOf(keyword, {"BLS", "BREAKLENGTHS"})) {
        if (answerWhenCartsAnswer(sourceReference,
                                  [=, this] { processLogQuery(line, sourceReference); }))
            return true;
        QString answer = listKeyword;
        for (qsizetype i = 1; i < line.Parameters.size(); ++i) {
            SDDateTime moment;
            float shortestLength = 0.0f;
            float longestLength = 0.0f;
            // A date-time that cannot be read still gets a field with both lengths 0, so the
            // answer has one field per moment asked.
            if (ProtocolText::ReadDateTime(line.Parameters[i], moment))
                m_splits->GetBreakLengths(moment, shortestLength, longestLength);
            // Each date-time is echoed as it was asked, so that the asker can match it.
            answer += QLatin1Char(',') + line.Parameters[i] + bar +
                      ProtocolText::Single(shortestLength) + bar +
                      ProtocolText::Single(longestLength);
        }
        return SendMessageToNetwork(answer, sourceReference, true);
    }
    if (NetworkLine::KeywordIsOneOf(keyword, {"BLSR", "BREAKLENGTHSRANGE"})) {
        SDDateTime from;
        SDDateTime to;
        // Both bounds must be present and readable, else nothing is answered.
        if (line.Parameters.size() < 3 || !ProtocolText::ReadDateTime(line.Parameters[1], from) ||
            !ProtocolText::ReadDateTime(line.Parameters[2], to))
            return false;
        // A null range means nothing is answered; a non-null one is handed over to the job.
        std::unique_ptr<BreakLengthsRange> range = m_splits->GetBreakLengthsRange(from, to);
        if (!range)
            return false;
        // Reported as handled even when answerBreakLengthsRange sends nothing because the asker
        // has gone.
        answerBreakLengthsRange(std::move(range), listKeyword, sourceReference);
        return true;
    }
    return false;
}

void frmNetworkMaster::answerBreakLengthsRange(std::unique_ptr<BreakLengthsRange> range,
                                               const QString& keyword,
                                               std::int32_t sourceReference) {
    // The computation runs as a job that answers later; from the Hold below, the source's further
    // lines are kept until the job answers or is abandoned.
    LinkChannel* channel = sourceChannel(sourceReference);
    // The source has gone: nobody would take the answer.
    if (!channel || channel->PeerGone())
        return;
    // The QPointer turns null if the channel is deleted. The check given to the job is true only
    // while that same channel is still the source's own, so a reused slot number is not answered.
    const QPointer<LinkChannel> asker(channel);
    auto* job = new BreakLengthsRangeJob(
        std::move(range), keyword,
        [this, sourceReference, asker] { return asker && sourceChannel(sourceReference) == asker; },
        this);
    // Each of the two outcomes releases the hold taken below; an answer is sent before its
    // release.
    connect(job, &BreakLengthsRangeJob::Answered, this,
            [this, sourceReference](const QString& answer) {
                SendMessageToNetwork(answer, sourceReference, true);
                m_heldSources.Release(sourceReference);
            });
    connect(job, &BreakLengthsRangeJob::Abandoned, this,
            [this, sourceReference] { m_heldSources.Release(sourceReference); });
    // The hold is taken before the job can start, so lines arriving while it runs are kept rather
    // than handled.
    m_heldSources.Hold(sourceReference, channel, job);
    // The job starts only when the item store answers; the QPointer skips the start if the job was
    // deleted meanwhile.
    if (m_splits)
        m_splits->WhenCartsAnswer([job = QPointer<BreakLengthsRangeJob>(job)] {
            if (job)
                job->Start();
        });
    else
        job->Start();
}

// False means no waiting is needed and the caller answers at once; true means the caller must not
// answer now.
bool frmNetworkMaster::answerWhenCartsAnswer(std::int32_t sourceReference,
                                             std::function<void()> answer) {
    if (!m_splits || !m_splits->CartsWait())
        return false;
    LinkChannel* channel = sourceChannel(sourceReference);
    // The peer has gone already (it reset before its line was handled): an answer sent later
    // by its number would reach whoever takes its slot meanwhile.
    if (!channel || channel->PeerGone()) {
        bwGeneral::WriteDebugLog(
            QStringLiteral("Not answered: the source of the question has gone"));
        return true;
    }
    bwGeneral::WriteDebugLog(QStringLiteral("The answer waits until the item store answers"));
    // The wait is parented to this form and held against the source together with the channel, as
    // the job is.
    auto* wait = new CartsAnswerWait(this);
    m_heldSources.Hold(sourceReference, channel, wait);
    wait->Start(*m_splits, [this, sourceReference, asker = QPointer<LinkChannel>(channel),
                            answer = std::move(answer)] {
        // Answered only while the link that asked is still the source's own. A peer that has
        // gone while it waited is let go: its slot is freed and nothing of it is answered.
        if (!asker || sourceChannel(sourceReference) != asker) {
            // The hold is released only if this channel still holds it, so a hold taken by a newer
            // link on the same number stays.
            if (asker && m_heldSources.IsHeldBy(sourceReference, asker))
                m_heldSources.Release(sourceReference);
            return;
        }
        // The replay runs the whole query again, so it reads the store as it is at answer time.
        answer();
        m_heldSources.Release(sourceReference);
    });
    return true;
}

bool frmNetworkMaster::processCartGroupQuery(const NetworkLine& line,
                                             std::int32_t sourceReference) {
    namespace CG = SplitModelCartGroups;
    const QString& keyword = line.Parameters[0];
    if (NetworkLine::KeywordIsOneOf(keyword, {"STATUS"}))
        return SendCartGroupStatus(sourceReference);
    // GLS and LENGTHS list lengths and INS and INFOS add names; GL, LENGTH, IN and INFO are their
    // single counterparts.
    const bool list = NetworkLine::KeywordIsOneOf(keyword, {"GLS", "INS", "LENGTHS", "INFOS"});
    const bool single = NetworkLine::KeywordIsOneOf(keyword, {"GL", "IN", "LENGTH", "INFO"});
    if ((!list && !single) || line.Parameters.size() < 2)
        return false;
    const bool withName = NetworkLine::KeywordIsOneOf(keyword, {"INS", "INFOS", "IN", "INFO"});

    QList<std::int16_t> groups;
    // INUSE as the first argument selects every in-use group from 1 to kNumberCartGroups instead
    // of reading numbers.
    if (NetworkLine::KeywordIsOneOf(line.Parameters[1], {"INUSE"})) {
        for (std::int16_t group = 1; group <= cSettings::kNumberCartGroups; ++group)
            if (CG::InUse(*m_splits, group, false))
                groups.append(group);
    } else {
        // The list forms take every parameter, the single forms the first.
        const qsizetype last = list ? line.Parameters.size() - 1 : 1;
        for (qsizetype i = 1; i <= last; ++i) {
            const std::optional<std::int16_t> group = ProtocolText::Int16Of(line.Parameters[i]);
            // Numbers that cannot be read or fall outside 1 to kNumberCartGroups are dropped
            // without a field.
            if (group && *group >= 1 && *group <= cSettings::kNumberCartGroups)
                groups.append(*group);
        }
    }

    // A single form that names no group sends nothing, before the store answers as after.
    if (!list && groups.isEmpty())
        return false;
    if (answerWhenCartsAnswer(sourceReference,
                              [=, this] { processCartGroupQuery(line, sourceReference); }))
        return true;
    // Builds the group number, shortest and longest length joined by the separator, plus the
    // encoded group name for the name forms; group 4 with "|" gives "4|short|long|name".
    const auto fields = [&](std::int16_t group, const QString& separator) {
        float shortestLength = 0.0f;
        float longestLength = 0.0f;
        CG::Length(*m_splits, group, shortestLength, longestLength, false);
        QString text = QString::number(group) + separator + ProtocolText::Single(shortestLength) +
                       separator + ProtocolText::Single(longestLength);
        if (withName) {
            const auto definition = m_splits->Settings().CartGroup(group);
            text += separator +
                    IGeneralUtility::EncodeField(definition ? definition->GroupName() : QString());
        }
        return text;
    };
    // The answer repeats the asked keyword trimmed and upper-cased: "GLS" gives "SET CG GLS",
    // "LENGTHS" gives "SET CARTGROUP LENGTHS".
    const QString shortKeyword = keyword.trimmed().toUpper();
    const QString longKeyword = QStringLiteral("CARTGROUP ") + keyword.trimmed().toUpper();
    const QString answerKeyword = isShortForm(keyword) ? QStringLiteral("SET CG ") + shortKeyword
                                                       : QStringLiteral("SET ") + longKeyword;
    // A list form sends one line with a field per group; with no groups found it is just the
    // keyword.
    if (list) {
        QString answer = answerKeyword;
        for (const std::int16_t group : groups)
            answer += QLatin1Char(',') + fields(group, QStringLiteral("|"));
        return SendMessageToNetwork(answer, sourceReference, true);
    }
    // A single form sends a line per group, here at most one, and returns the result of the last
    // send.
    bool sent = false;
    for (const std::int16_t group : groups)
        sent = SendMessageToNetwork(answerKeyword + QLatin1Char(',') +
                                        fields(group, QStringLiteral(",")),
                                    sourceReference, true);
    return sent;
}
