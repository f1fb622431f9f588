/*
 * Carries out the pad family of commands: the sub-command word, upper-cased, picks an operation on
 * the services' cart pad, and the comma-separated parameters give its arguments. Parameters are
 * split and trimmed once. LOAD and SAVE split them again so that a quoted file name may hold
 * commas, and resolve that name against the play-out folder. Branches turn the pad call's result
 * into kSuccess or kFail and log a failure's reason at level -1. The command's start and end
 * bracket the log with an indent and an outdent.
 */
#include "cCommandProcessor.h"

#include "ICartPad.h"
#include "IGeneralUtility.h"
#include "IPlayoutGeneral.h"
#include "bwGeneral.h"

namespace {

void log(const QString& text, int level, bwGeneral::IndentMode mode = bwGeneral::bwNone) {
    bwGeneral::WriteDebugLog(text, level, mode);
}

// Split keeps empty parts, so an empty params gives one empty item rather than none. For that
// reason callers test params.isEmpty() for presence, not the item count.
QStringList splitTrimmed(const QString& params) {
    QStringList items = params.split(QLatin1Char(','));
    for (QString& item : items)
        item = item.trimmed();
    return items;
}

// A quoted name (it may hold commas) becomes item 1.
QStringList itemsWithQuotedName(const QString& params) {
    const qsizetype open = params.indexOf(QLatin1Char('"'));
    const qsizetype close = open < 0 ? -1 : params.indexOf(QLatin1Char('"'), open + 1);
    if (close < 0)
        return splitTrimmed(params);
    const QString quoted = params.mid(open + 1, close - open - 1);
    // The quoted part, commas and all, is swapped for a placeholder before the split so that it
    // yields one item. E.g. "My, Pad", NEXT splits as #### and NEXT, then item 0 becomes My, Pad.
    // Without a closing quote the text is split as it stands.
    QStringList items =
        splitTrimmed(params.left(open) + QStringLiteral("####") + params.mid(close + 1));
    items[0] = quoted.trimmed();
    return items;
}

// A pad file named without a drive or network path is one of the play-out folder's, for saving
// as for loading, so that a pad saved under a name loads again under it.
QString inPadFolder(const QString& file, const QString& padFolder) {
    // Absolute means a path that starts with two backslashes, one that starts with a slash, or one
    // with a colon as its second character, as in C:.
    const bool absolute = file.startsWith(QLatin1String("\\\\")) ||
                          file.startsWith(QLatin1Char('/')) ||
                          (file.size() > 1 && file[1] == QLatin1Char(':'));
    if (absolute)
        return file;
    // A name that already starts with a backslash is joined without a separator. E.g. show.pad in
    // D:/Pads gives D:/Pads/show.pad, and with an empty folder the result is /show.pad.
    return padFolder + (file.startsWith(QLatin1Char('\\')) ? QString() : QStringLiteral("/")) +
           file;
}

} // namespace

std::int32_t cCommandProcessor::processPadCommand(const QString& subIn, const QString& params,
                                                  bool silentMode, bool remoteLine) {
    log(QStringLiteral("Start ProcessPadCommand ") + params, 5, bwGeneral::bwIndent);
    const QString sub = subIn.toUpper();
    ICartPad* pad = m_services.Pad;
    std::int32_t result = kFail;
    const auto fail = [](const QString& text) {
        log(QStringLiteral("Failed - ") + text, -1);
        return kFail;
    };
    // Items are split before the pad is checked; LOAD and SAVE split params again with
    // itemsWithQuotedName.
    QStringList items = splitTrimmed(params);
    const bool hasItem = !params.isEmpty();
    // Without a pad every sub-command yields kFail, but only these eight words log why. An unknown
    // word also falls through to kFail, with no log.
    if (!pad) {
        if (sub == QLatin1String("RUN") || sub == QLatin1String("STOP") ||
            sub == QLatin1String("NEW") || sub == QLatin1String("CLEAR") ||
            sub == QLatin1String("LOAD") || sub == QLatin1String("SAVE") ||
            sub == QLatin1String("ADD") || sub == QLatin1String("ADDRANGE"))
            result = fail(QStringLiteral("no pad"));
    } else if (sub == QLatin1String("RUN")) {
        const bool autoPlay = items.value(0).toUpper() == QLatin1String("PLAY");
        const bool loop = items.value(1).toUpper() == QLatin1String("LOOP");
        // Loop play is set only after Run succeeds; a failed Run leaves kFail and the loop setting
        // untouched.
        if (pad->Run(autoPlay, silentMode)) {
            pad->SetLoopPlay(loop);
            result = kSuccess;
        }
    } else if (sub == QLatin1String("STOP")) {
        result = pad->Stop(items.value(0).toUpper() == QLatin1String("CLOSE")) ? kSuccess : kFail;
    } else if (sub == QLatin1String("NEW") || sub == QLatin1String("CLEAR")) {
        result = pad->Clear() ? kSuccess : kFail;
    } else if (sub == QLatin1String("LOAD") || sub == QLatin1String("SAVE")) {
        if (!hasItem) {
            result = fail(QStringLiteral("missing: Filename"));
        } else {
            items = itemsWithQuotedName(params);
            const QString named = items[0];
            const IPlayoutGeneral* general = playoutGeneral();
            // The file is resolved before the remote check but used only when the check passes.
            // With no play-out general the folder is empty.
            const QString file = inPadFolder(named, general ? general->GetFolder(1) : QString());
            // A remote line names a pad file of the play-out folder, never a path.
            if (remoteLine && (!IsPlainName(named) || named.contains(QLatin1Char(':')))) {
                result = fail(QStringLiteral("not allowed from a remote line: ") + named);
            } else if (sub == QLatin1String("SAVE")) {
                result = pad->SaveList(file, silentMode) ? kSuccess : kFail;
            } else {
                std::int32_t mode = 0;
                float position = -1;
                // Mode and position stay 0 and -1 when there is no second item. Any word other
                // than NEXT or CURRENT picks mode 3, and only a five- or eight-character text sets
                // a position. A five-character one such as 12:30 is padded to 12:30:00 first; any
                // other length keeps -1.
                if (items.size() > 1) {
                    const QString when = items[1].toUpper();
                    if (when == QLatin1String("NEXT")) {
                        mode = 2;
                    } else if (when == QLatin1String("CURRENT")) {
                        mode = 1;
                    } else {
                        mode = 3;
                        if (when.size() == 5)
                            position = static_cast<float>(
                                IGeneralUtility::TextToSeconds(when + QStringLiteral(":00"), 2));
                        else if (when.size() == 8)
                            position = static_cast<float>(IGeneralUtility::TextToSeconds(when, 2));
                    }
                }
                result = pad->LoadList(file, silentMode, mode, position) ? kSuccess : kFail;
            }
        }
    } else if (sub == QLatin1String("ADD")) {
        if (!hasItem)
            result = fail(QStringLiteral("missing: HDReference to Add"));
        else
            result = pad->AddItem(items[0]) ? kSuccess : kFail;
    } else if (sub == QLatin1String("ADDRANGE")) {
        // Two references are required. The optional third item, a count, is rounded from its
        // leading number and defaults to 0, and any non-zero return from AddRange counts as
        // success.
        if (items.size() < 2 || !hasItem) {
            result = fail(QStringLiteral("missing: StartHDReference,HDReference to AddRange"));
        } else {
            const std::int32_t count = items.size() > 2 ? RoundToLong(LeadingNumber(items[2])) : 0;
            result = pad->AddRange(items[0], items[1], count) != 0 ? kSuccess : kFail;
        }
    }
    log(QStringLiteral("ProcessPadCommand End"), 5, bwGeneral::bwOutdent);
    return result;
}
