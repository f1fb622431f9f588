/*
 * Handles the cart-store commands: copying, moving, deleting, importing and exporting carts, and
 * exporting a whole range of carts to a folder, while player sub-commands are passed on to
 * processPlayerCommand. processSolvaneCommand splits the comma-separated parameters, checks each
 * cart reference with the store before changing anything, and picks a destination cart with
 * cartInRange. Quoted file names may contain commas, so takeQuoted lifts them out and leaves a
 * placeholder that keeps the fields lined up when the text is split again. Every exit passes
 * through finish, so the indented log section opened at the start is always closed, and store
 * refusals are logged with the store's own reason.
 */
#include "cCommandProcessor.h"

#include "CartRange.h"
#include "Clock.h"
#include "ICartWall.h"
#include "IFileUtility.h"
#include "IPlayoutAudio.h"
#include "bwGeneral.h"

#include <QFile>
#include <QFileInfo>

namespace {

void log(const QString& text, int level, bwGeneral::IndentMode mode = bwGeneral::bwNone) {
    bwGeneral::WriteDebugLog(text, level, mode);
}

std::int32_t failed(const QString& text) {
    // Adds the 'Failed - ' prefix and returns kFail, so a caller can log and return in one step.
    log(QStringLiteral("Failed - ") + text, -1);
    return cCommandProcessor::kFail;
}

// A store's change that was not made, with the store's reason.
std::int32_t storeFailed(const IPlayoutAudio& store) {
    const QString reason = store.LastFailure();
    return failed(reason.isEmpty() ? QStringLiteral("declined at the store's question") : reason);
}

// Takes the text between the first pair of double quotes out of the parameter text, leaving
// the placeholder in its place. Empty when there is no closed pair.
QString takeQuoted(QString& params, const QString& placeholder) {
    // For "a, b.wav",101 with placeholder #### this returns a, b.wav and leaves ####,101 in
    // params.
    const qsizetype open = params.indexOf(QLatin1Char('"'));
    if (open < 0)
        return {};
    const qsizetype close = params.indexOf(QLatin1Char('"'), open + 1);
    // An unclosed quote leaves params unchanged.
    if (close < 0)
        return {};
    const QString quoted = params.mid(open + 1, close - open - 1);
    params = params.left(open) + placeholder + params.mid(close + 1);
    return quoted;
}

QStringList trimmedEach(const QStringList& raw) {
    QStringList items;
    for (const QString& item : raw)
        items.append(item.trimmed());
    return items;
}

bool isZip(const QString& file) {
    // The check ignores case, so .zip and .Zip both go to the package calls.
    return IFileUtility::GetExtension(file).compare(QLatin1String("ZIP"), Qt::CaseInsensitive) == 0;
}

// The cart to use: start itself without a range (no end, or end is start), else the first
// empty one in start..end, or none.
QString cartInRange(const IPlayoutAudio& store, const QString& start, const QString& end) {
    // With start 101 and end 120 the store is asked for a free cart from 101, which is used only
    // if it is a valid cart inside 101..120; a full range gives an empty result.
    if (end.isEmpty() || end == start)
        return start;
    const QString free = store.FindFreeCart(start);
    if (free.isEmpty() || !store.IsValidCart(free) || !store.IsCartInRange(free, start, end))
        return {};
    return free;
}

} // namespace

std::int32_t cCommandProcessor::processSolvaneCommand(Run& run, const QString& subIn,
                                                      const QString& paramsIn) {
    // The section opened here is closed by finish on every return path.
    log(QStringLiteral("Start ProcessSolvaneCommand ") + paramsIn, 5, bwGeneral::bwIndent);
    const auto finish = [](std::int32_t result) {
        log(QStringLiteral("ProcessSolvaneCommand End"), 5, bwGeneral::bwOutdent);
        return result;
    };
    if (paramsIn.isEmpty()) {
        log(QStringLiteral("Failed - missing: 'Reference1[,Reference2][,Reference3][,Reference4]'"),
            -1);
        return finish(kFail);
    }
    const QString sub = subIn.toUpper();
    // Player sub-commands are delegated, and their result comes back through then, which also
    // closes the log section.
    if (sub == QLatin1String("PLAY") || sub == QLatin1String("CUE") ||
        sub == QLatin1String("PAUSE") || sub == QLatin1String("CLOSE") ||
        sub == QLatin1String("EJECT"))
        return then(run, processPlayerCommand(run, subIn, paramsIn),
                    [finish](std::int32_t result, bool) { return finish(result); });

    IPlayoutAudio* store = playoutAudio();
    if (!store)
        return finish(failed(QStringLiteral("no cart store")));
    QString params = paramsIn;
    // Both the raw and the trimmed fields are kept, because some fields are later read untrimmed.
    QStringList raw = params.split(QLatin1Char(','));
    QStringList items = trimmedEach(raw);

    if (sub == QLatin1String("COPY") || sub == QLatin1String("MOVE")) {
        if (items.size() < 2)
            return finish(failed(QStringLiteral("missing: 'Cart,StartCart[,EndCart]'")));
        const QString& cart = items[0];
        const QString& start = items[1];
        if (!store->IsValidCart(cart))
            return finish(failed(QStringLiteral("Invalid Cart Reference: ") + cart));
        if (!store->IsValidCart(start))
            return finish(failed(QStringLiteral("Invalid Start Cart for Range: ") + start));
        // Copying or moving a cart onto itself is refused before the store is asked.
        if (start == cart)
            return finish(failed(QStringLiteral("Source and Destination cannot be the same")));
        // The end cart is optional; value() gives an empty string when it is missing, which
        // cartInRange treats as using the start cart itself.
        const QString end = items.value(2);
        if (items.size() > 2 && !store->IsValidCart(end))
            return finish(failed(QStringLiteral("Invalid End Cart For Range: ") + end));
        const QString destination = cartInRange(*store, start, end);
        if (destination.isEmpty())
            return finish(failed(QStringLiteral("No empty carts between ") + start +
                                 QStringLiteral(" and ") + end));
        const bool done = sub == QLatin1String("COPY") ? store->CopyCart(cart, destination)
                                                       : store->MoveCart(cart, destination);
        return finish(done ? kSuccess : storeFailed(*store));
    }
    if (sub == QLatin1String("DELETE")) {
        // items always has at least one entry, since paramsIn was checked as not empty before the
        // split.
        if (!store->IsValidCart(items[0]))
            return finish(failed(QStringLiteral("Invalid Cart Reference: ") + items[0]));
        return finish(store->DeleteCart(items[0]) ? kSuccess : storeFailed(*store));
    }
    if (sub == QLatin1String("IMPORTFILE")) {
        if (items.size() < 2)
            return finish(failed(QStringLiteral(
                "missing: 'Filename,StartCart[,EndCart][,Delete][,NormalisePercent]'")));
        // The quoted file name, if any, is lifted out before splitting again, so commas inside it
        // do not shift the fields.
        const QString quoted = takeQuoted(params, QStringLiteral("####"));
        raw = params.split(QLatin1Char(','));
        items = trimmedEach(raw);
        // Without quotes the first field is used as written, without trimming.
        const QString file = quoted.isEmpty() ? raw.value(0) : quoted;
        // Missing or empty files are refused before any cart is touched.
        if (!(IFileUtility::FileLength(file) > 0))
            return finish(failed(QStringLiteral("invalid file - '") + file + QLatin1Char('\'')));
        const QString start = items.value(1);
        if (!store->IsValidCart(start))
            return finish(failed(QStringLiteral("Invalid Start Cart Reference: ") + start));
        QString end;
        bool deleteAfter = false;
        // DELETE may stand in the third field when no end cart is given, e.g. 'x.wav,101,DELETE',
        // or in the fourth field after an end cart, e.g. 'x.wav,101,120,DELETE'.
        if (items.value(2).toUpper() == QLatin1String("DELETE")) {
            deleteAfter = true;
        } else {
            end = items.value(2);
            deleteAfter = QString(items.value(3)).remove(QLatin1Char(' ')).toUpper() ==
                          QLatin1String("DELETE");
        }
        if (!end.isEmpty() && end != start && !store->IsValidCart(end))
            return finish(failed(QStringLiteral("Invalid End Cart For Range: ") + end));
        const QString cart = cartInRange(*store, start, end);
        if (cart.isEmpty())
            return finish(failed(QStringLiteral("No empty carts between ") + start +
                                 QStringLiteral(" and ") + end));
        const bool done =
            isZip(file) ? store->ImportPackage(cart, file) : store->ImportFile(cart, file);
        // The source file is removed only after a successful import.
        if (done && deleteAfter)
            QFile::remove(file);
        return finish(done ? kSuccess : storeFailed(*store));
    }
    if (sub == QLatin1String("EXPORT") || sub == QLatin1String("EXPORTFILE")) {
        if (items.size() < 2)
            return finish(failed(QStringLiteral("missing: 'Cart,Filename[,Delete]'")));
        // The same quoting rule as import applies, here to the file name in the second field.
        const QString quoted = takeQuoted(params, QStringLiteral("####"));
        raw = params.split(QLatin1Char(','));
        const QString cart = raw.value(0).trimmed();
        const QString file = quoted.isEmpty() ? raw.value(1).trimmed() : quoted;
        if (!store->IsValidCart(cart))
            return finish(failed(QStringLiteral("Invalid Cart Reference: ") + cart));
        const bool deleteCart =
            QString(raw.value(2)).remove(QLatin1Char(' ')).toUpper() == QLatin1String("DELETE");
        const bool done =
            isZip(file) ? store->ExportPackage(cart, file) : store->ExportFile(cart, file);
        // A failed export returns kFail without asking the store for its reason.
        if (!done)
            return finish(kFail);
        if (deleteCart) {
            // The cart goes only once its export is on disk and can be read back.
            QFile written(file);
            const bool readBack = written.open(QIODevice::ReadOnly) && written.size() > 0 &&
                                  !written.read(1).isEmpty();
            if (!readBack)
                return finish(failed(QStringLiteral("export not written, cart kept: ") + cart));
            if (!store->DeleteCart(cart))
                return finish(failed(QStringLiteral("exported cart not deleted: ") + cart +
                                     QStringLiteral(": ") + store->LastFailure()));
        }
        return finish(kSuccess);
    }
    if (sub.startsWith(QLatin1String("EXPORTRANGE"))) {
        if (items.size() < 3)
            return finish(failed(QStringLiteral(
                "missing: '<StartCartNumber>,<EndCartNumber>,<Path>[,FilenameFormat][,Newer]'")));
        // Two quoted fields are allowed, path then format, and each gets its own placeholder so it
        // is put back in the right slot after splitting again, e.g. 101,150,"Out, A","N, T" splits
        // as 101, 150, ####, ::::.
        const QString firstQuoted = takeQuoted(params, QStringLiteral("####"));
        const QString secondQuoted = takeQuoted(params, QStringLiteral("::::"));
        raw = params.split(QLatin1Char(','));
        items = trimmedEach(raw);
        if (items.value(2) == QLatin1String("####"))
            items[2] = firstQuoted;
        if (items.size() > 3 && items[3] == QLatin1String("::::"))
            items[3] = secondQuoted;
        // A sub-command that starts with EXPORTRANGE and also contains TRANSPORT writes zip
        // packages instead of plain audio files.
        const bool transport = sub.contains(QLatin1String("TRANSPORT"));
        const QString start = items.value(0);
        const QString end = items.value(1);
        const QString path = items.value(2);
        const QString format = items.value(3);
        // Field 4 is compared untrimmed against NEWER, and the leading number of field 5 is an age
        // limit in hours.
        const bool newer = raw.value(4).toUpper() == QLatin1String("NEWER");
        const std::int32_t hours = RoundToLong(LeadingNumber(items.value(5)));
        if (!store->IsValidCart(start))
            return finish(failed(QStringLiteral("Invalid Start Cart Reference: ") + start));
        if (!store->IsValidCart(end))
            return finish(failed(QStringLiteral("Invalid End Cart Reference: ") + end));
        bool allDone = true;
        // One clock reading serves the whole range, so every cart is aged against the same moment.
        const QDateTime now = Clock::now();
        CartRange::ForEach(*store, start, end, [&](const QString& cart) {
            const HDItemPtr item = store->GetItem(cart, 3);
            // Carts with no item, or with no audio file on disk, are skipped and do not count as
            // failures.
            if (!item || !IFileUtility::FileExists(item->FileName()))
                return true;
            // With a cart wall the export name is built from the item and the format, otherwise
            // the item's reference is used.
            const QString name = store->CartWall()
                                     ? store->CartWall()->MakeExportName(*item, format)
                                     : item->Reference();
            const QString destination =
                path + QLatin1Char('/') + name +
                (transport ? QStringLiteral(".zip")
                           : QLatin1Char('.') + IFileUtility::GetExtension(item->FileName()));
            const QDateTime audioTime = QFileInfo(item->FileName()).lastModified();
            // Whole hours are compared: with hours 24, audio last changed 30 hours ago gives 30 >=
            // 24 and is skipped; 0 or a missing field sets no limit.
            if (hours > 0 && audioTime.secsTo(now) / 3600 >= hours)
                return true;
            // With NEWER, an existing export written after the audio last changed is left alone.
            if (newer && QFileInfo::exists(destination) &&
                QFileInfo(destination).lastModified() > audioTime)
                return true;
            const bool done = transport ? store->ExportPackage(cart, destination)
                                        : store->ExportFile(cart, destination);
            // Only written exports are marked on the item; a failed export turns the overall
            // result to kFail, but the callback still returns true for the next cart.
            if (done)
                item->MarkExported(destination, 4099);
            else
                allDone = false;
            return true;
        });
        return finish(allDone ? kSuccess : kFail);
    }
    // Unknown sub-commands fail, and the log section is still closed.
    return finish(kFail);
}
