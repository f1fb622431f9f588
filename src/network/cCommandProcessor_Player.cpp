/*
 * Handles the player and recorder command families and the tagging of what the players have
 * played. processPlayerCommand parses a player reference, an item reference and a sync flag, and
 * checks the player where the word needs one. It sends transport words through playerAction, which
 * may pick a player itself, refuse a play a split objects to and, for a synced play, give the run
 * a wait until the player reaches its extro. Its closing log entry goes through then, so a waiting
 * line logs it only when the line finishes. tagPlayingAudio appends one CSV record per played
 * entry to a daily file in the audio folder's Tagged folder, and processRecorderCommand drives the
 * players' recorder.
 */
#include "cCommandProcessor.h"

#include "Clock.h"
#include "IDateTimeUtility.h"
#include "IFileUtility.h"
#include "IGeneralUtility.h"
#include "IPlayers.h"
#include "IPlayoutAudio.h"
#include "PlayerCodes.h"
#include "ProgramVersion.h"
#include "bwGeneral.h"
#include "cCSVFile.h"
#include "cSplits.h"

#include <QFile>

#include <algorithm>

namespace {

void log(const QString& text, int level, bwGeneral::IndentMode mode = bwGeneral::bwNone) {
    bwGeneral::WriteDebugLog(text, level, mode);
}

// Logged when a player command arrives with no parameters at all.
const QString kMissingReferences =
    QStringLiteral("Failed - missing: 'Reference1[,Reference2][,Reference3][,Reference4]'");

} // namespace

std::int32_t cCommandProcessor::processPlayerCommand(Run& run, const QString& subIn,
                                                     const QString& params) {
    log(QStringLiteral("Start ProcessPlayerCommand ") + params, 5, bwGeneral::bwIndent);
    // With empty params there is no field to read, so the command fails before any parsing.
    if (params.isEmpty()) {
        log(kMissingReferences, -1);
        log(QStringLiteral("Exit ProcessPlayerCommand"), 5, bwGeneral::bwOutdent);
        return kFail;
    }
    const QStringList fields = params.split(QLatin1Char(','));
    // Rounded from the first field's leading number. A value of 0 lets playerAction choose a
    // player for the transport words.
    const std::int32_t playerReference = RoundToLong(LeadingNumber(fields[0]));
    const QString itemReference = fields.value(1).trimmed();
    const QString third = fields.value(2).trimmed().toUpper();
    // SYNC, or any non-zero number, in the third field makes a PLAY wait for the player's extro.
    // E.g. 2,CART1,1 waits and 2,CART1 does not.
    const bool waitFlag = third == QLatin1String("SYNC") || LeadingNumber(third) != 0.0;
    const QString sub = subIn.toUpper();
    IPlayers* engine = players();
    const int count = engine ? engine->Count() : 0;

    const auto exitWith = [](const QString& reason) {
        log(QStringLiteral("Exit ProcessPlayerCommand - ") + reason, 5, bwGeneral::bwOutdent);
        return kFail;
    };
    // Valid references run from 1 to Count. With no players count is 0, so every reference is out
    // of range.
    const auto inRange = [&] { return playerReference > 0 && playerReference <= count; };
    const auto invalidPlayer = [&] {
        return exitWith(QStringLiteral("Invalid Player Reference: ") +
                        QString::number(playerReference));
    };
    IPlayer* player = inRange() ? engine->Player(playerReference) : nullptr;
    // Dereferences player, so it is called only after a branch has found player not null.
    const auto isEmpty = [&] { return player->Status() == PlayerCodes::kStatusEmpty; };

    std::int32_t result = kFail;
    // No player could be chosen for a transport word: the family ends as failed.
    bool noPlayer = false;
    if (sub == QLatin1String("PREVIEWMODE")) {
        if (!player)
            return invalidPlayer();
        if (fields.size() < 2)
            return exitWith(QStringLiteral("No MODE specified"));
        const QString mode = fields[1].toUpper();
        // REQUEST takes effect only on an empty player that is not already in preview; otherwise
        // result stays kFail. An unknown mode also yields kFail.
        if (mode == QLatin1String("REQUEST")) {
            if (isEmpty() && !player->PreviewMode()) {
                player->SetPreviewMode(true);
                result = kSuccess;
            }
        } else if (mode == QLatin1String("FORCE")) {
            player->SetPreviewMode(true);
            result = kSuccess;
        } else if (mode == QLatin1String("CLEAR")) {
            player->SetPreviewMode(false);
            result = kSuccess;
        }
    } else if (sub == QLatin1String("TAGPLAYINGAUDIO")) {
        // There is no range check here: a reference of 0 or less tags every player.
        result = tagPlayingAudio(playerReference);
    } else if (sub == QLatin1String("TOGGLEPLAYPAUSE")) {
        if (!player)
            return invalidPlayer();
        if (isEmpty())
            return exitWith(QStringLiteral("Player is empty"));
        // A playing player is paused; any other non-empty status is played.
        const int code = player->Status() == PlayerCodes::kStatusPlaying
                             ? PlayerCodes::kStatusPaused
                             : PlayerCodes::kStatusPlaying;
        int chosen = playerReference;
        // playerAction writes back into chosen the player it used, or -1 when none could be found.
        result = playerAction(run, chosen, itemReference, code, waitFlag);
        noPlayer = chosen == -1;
    } else if (sub == QLatin1String("PLAY") || sub == QLatin1String("PAUSE") ||
               sub == QLatin1String("CUE") || sub == QLatin1String("RECUE") ||
               sub == QLatin1String("CLOSE") || sub == QLatin1String("EJECT")) {
        // CLOSE and EJECT keep the empty status, which playerAction carries out as an eject.
        int code = PlayerCodes::kStatusEmpty;
        if (sub == QLatin1String("PLAY"))
            code = PlayerCodes::kStatusPlaying;
        else if (sub == QLatin1String("PAUSE"))
            code = PlayerCodes::kStatusPaused;
        else if (sub == QLatin1String("CUE") || sub == QLatin1String("RECUE"))
            code = PlayerCodes::kStatusCued;
        // The reference may be 0 here, in which case playerAction looks for a player.
        int chosen = playerReference;
        result = playerAction(run, chosen, itemReference, code, waitFlag);
        noPlayer = chosen == -1;
    } else if (sub == QLatin1String("SETVOLUME")) {
        if (!player)
            return invalidPlayer();
        if (fields.size() < 2)
            return exitWith(QStringLiteral("No volume specified"));
        // The level is clamped before use and then rounded. E.g. 150 becomes 100 and -5 becomes 0.
        const double volume = std::clamp(LeadingNumber(fields[1]), 0.0, 100.0);
        if (isEmpty())
            return exitWith(QStringLiteral("Player is empty"));
        player->SetVolume(RoundToLong(volume));
        result = kSuccess;
    } else if (sub == QLatin1String("FADE")) {
        if (!player)
            return invalidPlayer();
        if (fields.size() < 2)
            return exitWith(QStringLiteral("No volume specified"));
        if (isEmpty())
            return exitWith(QStringLiteral("Player is empty"));
        // The fade starts at the current position and runs to the second field's level; the 3 is
        // passed as it stands.
        const bool ok =
            player->Fade(player->Position(), static_cast<float>(LeadingNumber(fields[1])), 3);
        result = ok ? kSuccess : kFail;
    }
    // The early returns above log their own outdent through exitWith. This one goes through then,
    // so a synced play that waits logs its end only when its wait is over.
    return then(run, result, [noPlayer](std::int32_t lineResult, bool) {
        log(noPlayer ? QStringLiteral("Exit ProcessPlayerCommand")
                     : QStringLiteral("ProcessPlayerCommand End"),
            5, bwGeneral::bwOutdent);
        return lineResult;
    });
}

// With reference 0 the player is chosen in turn: the one holding the item, then an empty player,
// then a cued one. Each search runs only while the one before it has found nothing.
std::int32_t cCommandProcessor::playerAction(Run& run, int& playerReference,
                                             const QString& itemReference, int code,
                                             bool waitFlag) {
    IPlayers* engine = players();
    int reference = playerReference;
    if (engine && reference == 0 && !itemReference.isEmpty())
        reference = engine->FindPlayerWithItem(itemReference, 0);
    if (engine && reference == 0)
        reference = engine->FindPlayerByStatus(PlayerCodes::kStatusEmpty, -1, -1, 0);
    if (engine && reference == 0)
        reference = engine->FindPlayerByStatus(PlayerCodes::kStatusCued, -1, -1, 0);
    // The reference is written back to the caller; -1 means no player could be used.
    if (!engine || reference < 1 || reference > engine->Count()) {
        log(QStringLiteral("Failed - Invalid Player Reference: ") + QString::number(reference), -1);
        playerReference = -1;
        return kFail;
    }
    playerReference = reference;
    IPlayer* player = engine->Player(reference);
    // An empty item reference gives a null item, which is passed on to Play or Cue.
    const HDItemPtr item = itemReference.isEmpty() ? HDItemPtr() : getItem(itemReference);
    // A play that a split's as-run record would name as another cart does not start.
    if (item && m_services.Splits &&
        (code == PlayerCodes::kStatusPlaying || code == PlayerCodes::kStatusCued)) {
        if (const QString refusal =
                m_services.Splits->PlayRecordRefusal(reference, item->Reference());
            !refusal.isEmpty()) {
            log(QStringLiteral("Failed - ") + refusal, -1);
            return kFail;
        }
    }
    bool ok = false;
    switch (code) {
    case PlayerCodes::kStatusPlaying:
        ok = player->Play(item, true);
        break;
    case PlayerCodes::kStatusPaused:
        ok = player->Pause();
        break;
    case PlayerCodes::kStatusCued:
        ok = player->Cue(item, true);
        break;
    // Any other code, which means the empty status from CLOSE and EJECT, ejects.
    default:
        ok = player->Eject(0);
        break;
    }
    const std::int32_t result = ok ? kSuccess : kFail;
    // Only a play with the sync flag waits; every other action returns its result at once.
    if (code != PlayerCodes::kStatusPlaying || !waitFlag)
        return result;
    // The players may be made anew while the line waits: look the player up each time.
    const auto synced = [this, reference] {
        IPlayers* now = players();
        IPlayer* p = now ? now->Player(reference) : nullptr;
        // The wait is over when the player is gone, is empty, or is at or past its extro phase.
        return !p || p->Status() == PlayerCodes::kStatusEmpty ||
               p->PlayPhase() >= PlayerCodes::kPhaseExtro;
    };
    // waitFor returns kWaiting unless the state already holds. If the m_maxWaitMs bound passes
    // first, the line fails even though the play itself succeeded.
    return waitFor(run, synced, m_maxWaitMs, [result, reference](Run&, bool reached) {
        if (reached)
            return result;
        log(QStringLiteral("Failed - player %1 did not reach its extro within the wait")
                .arg(reference),
            -1);
        return kFail;
    });
}

std::int32_t cCommandProcessor::tagPlayingAudio(int playerReference) {
    IPlayoutAudio* store = playoutAudio();
    IPlayers* engine = players();
    // Without the audio store or the players nothing is tagged, and the line fails.
    if (!store || !engine)
        return kFail;
    const QString folder = store->AudioFolder() + QStringLiteral("/Tagged");
    if (!IFileUtility::CreateFolder(folder)) {
        log(QStringLiteral("Failed - the play tag folder cannot be made: ") + folder, -1);
        return kFail;
    }
    QString program = IGeneralUtility::GetApplication().exeName;
    if (program.isEmpty())
        program = QStringLiteral("TavrinNet3");
    // The file name joins the program name and the clock's date in yyyy-MM-dd form, so each day
    // starts a new file. An empty executable name falls back to the fixed name.
    const QString file = folder + QLatin1Char('/') + program + QLatin1Char('-') +
                         Clock::now().date().toString(QStringLiteral("yyyy-MM-dd")) +
                         QStringLiteral(".csv");
    // The size before appending is kept so that a failed header can be cut off again; a negative
    // length counts as 0.
    const auto sizeBefore = static_cast<qint64>(std::max(0.0, IFileUtility::FileLength(file)));
    cCSVFile csv;
    if (csv.AppendFile(file, QStringLiteral("3.5.0"), QStringLiteral(",")) != cCSVFile::csvOK) {
        log(QStringLiteral("Failed - the play tag file cannot be opened: ") + file, -1);
        return kFail;
    }
    // Any write that fails fails the line. One that falls short (a full disk) ends the tagging
    // and is the failure named; characters the file cannot hold leave their record written,
    // with "?" in their place.
    int failure = cCSVFile::csvOK;
    // Keeps the first non-OK result, but a write failure replaces any earlier one. It returns
    // false only for a write failure, so other results let writing go on.
    const auto written = [&failure](int result) {
        if (result == cCSVFile::csvWriteFailed || failure == cCSVFile::csvOK)
            failure = result;
        return result != cCSVFile::csvWriteFailed;
    };
    const ProgramVersion version = ProgramVersion::Current();
    // && stops at the first failed write, so the field names are skipped after a failed header,
    // and no records follow either.
    const bool headed =
        written(csv.WriteHeader(&version)) &&
        written(csv.WriteFields({"StartDateTime", "HDReference", "Player", "SecondsPlayed",
                                 "LogReference", "OnAirReference", "ScheduleReference", "Location",
                                 "CurrentUser", "HDSerialisation"}));
    if (headed)
        tagPlayers(csv, playerReference, written);
    // The error text is taken before the file is closed.
    const QString failureText = csv.GetErrorSring(failure);
    csv.CloseFile();
    // A header cut short would stand for the whole day, later taggings finding the file begun:
    // the file goes back to what it held, and the next tagging writes the header whole.
    if (!headed && !QFile::resize(file, sizeBefore))
        log(QStringLiteral("Failed - the play tag file keeps a part of its header: ") + file, -1);
    if (failure == cCSVFile::csvOK)
        return kSuccess;
    log(QStringLiteral("Failed - the play tag file ") + file + QStringLiteral(": ") + failureText,
        -1);
    return kFail;
}

// engine is not checked here; the caller, tagPlayingAudio, has already checked players(). A
// positive reference tags only that player and returns after one pass, while 0 or less tags
// players 1 to Count. A reference above Count writes nothing.
void cCommandProcessor::tagPlayers(cCSVFile& csv, int playerReference,
                                   const std::function<bool(int result)>& written) {
    IPlayers* engine = players();
    const int first = playerReference > 0 ? playerReference : 1;
    for (int number = first; number >= 1 && number <= engine->Count(); ++number) {
        IPlayer* player = engine->Player(number);
        const PlayLogEntryPtr entry = player ? player->PlayLogEntry() : PlayLogEntryPtr();
        const HDItemPtr item = entry ? entry->HDItem() : HDItemPtr();
        // Only an entry with an item, a non-empty item reference and more than zero seconds played
        // is written.
        if (item && entry->SecondsPlayed() > 0 && !item->Reference().isEmpty()) {
            // The entry's current user is overwritten with <Unknown> before the record reads it.
            entry->SetCurrentUser(QStringLiteral("<Unknown>"));
            // Fields follow the header's order; the log reference is printed with up to 15
            // significant digits.
            const bool whole = written(csv.WriteRecord(QStringList{
                bwGeneral::FormatISODateTime(entry->StartDateTime()), item->Reference(),
                QString::number(entry->Player()),
                IDateTimeUtility::SecondsToText(entry->SecondsPlayed(), 1),
                QString::number(entry->LogReference(), 'g', 15), entry->OnAirReference(),
                entry->ScheduleReference(), QString::number(entry->Location()),
                entry->CurrentUser(), item->Serialisation()}));
            // A write failure ends the tagging; other results carry on to the next player.
            if (!whole)
                return;
        }
        if (playerReference > 0)
            return;
    }
}

std::int32_t cCommandProcessor::processRecorderCommand(const QString& subIn,
                                                       const QString& params) {
    log(QStringLiteral("Start ProcessRecorderCommand ") + params, 5, bwGeneral::bwIndent);
    // Unlike splitting an empty string, this gives no fields at all, so fields.isEmpty() means no
    // cart was named.
    const QStringList fields = params.isEmpty() ? QStringList() : params.split(QLatin1Char(','));
    const QString sub = subIn.toUpper();
    IRecorder* recorder = players() ? players()->Recorder() : nullptr;
    std::int32_t result = kFail;
    if (!recorder) {
        log(QStringLiteral("Failed - no recorder"), -1);
    } else if (sub == QLatin1String("RECORD") || sub == QLatin1String("RESUME")) {
        const int status = recorder->Status();
        // A paused or cued recorder records again; any other status loads the named cart instead.
        if (status == PlayerCodes::kRecorderPaused || status == PlayerCodes::kRecorderCued) {
            result = recorder->Record() ? kSuccess : kFail;
        } else {
            // Without a cart the personal cart would be used; this program has none.
            const HDItemPtr item =
                fields.isEmpty() ? HDItemPtr() : getItem(QString(fields[0]).remove(' '));
            // The number is clamped to the 16-bit range, e.g. 40000 becomes 32767, and is -1
            // without a second field.
            const int number = fields.size() > 1
                                   ? static_cast<std::int16_t>(std::clamp(
                                         RoundToLong(LeadingNumber(fields[1])), -32768, 32767))
                                   : -1;
            if (!item) {
                log(QStringLiteral("Failed - no HDItem specified/found"), -1);
            } else {
                result = recorder->Load(item, nullptr, number, 0, 0) ? kSuccess : kFail;
            }
        }
    } else if (sub == QLatin1String("PAUSE")) {
        result = recorder->Pause() ? kSuccess : kFail;
    } else if (sub == QLatin1String("CLOSE") || sub == QLatin1String("EJECT")) {
        const QString mode = fields.value(0).toUpper();
        // SAVE gives 1, ABANDON or DISCARD gives 0, and any other or missing word gives 2.
        int saveMode = 2;
        if (mode == QLatin1String("SAVE"))
            saveMode = 1;
        else if (mode == QLatin1String("ABANDON") || mode == QLatin1String("DISCARD"))
            saveMode = 0;
        result = recorder->Close(saveMode) ? kSuccess : kFail;
    }
    log(QStringLiteral("ProcessRecorderCommand End"), 5, bwGeneral::bwOutdent);
    return result;
}
