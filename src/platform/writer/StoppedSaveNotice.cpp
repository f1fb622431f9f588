/*
 * Collects, for each save that a start leaves as it is, one text for the user, and hands each text
 * out once a run. say() builds the text and files it in a process-wide map under the record's file
 * name, unless that save was already handed out. finished() drops a waiting text when a later
 * clear-up made its save whole after all. take() returns every waiting text and marks those saves
 * as told, so a later say() for them adds nothing. All three lock the same mutex, so any thread
 * may call them.
 */
#include "StoppedSaveNotice.h"

#include <QFileInfo>
#include <QMap>
#include <QSet>

#include <mutex>

namespace StoppedSaveNotice {
namespace {

// Each name goes in single quotes, joined by ", ": ["a", "b"] gives "'a', 'b'".
QString quoted(const QStringList& files) {
    QStringList each;
    for (const QString& file : files)
        each.append(QLatin1Char('\'') + file + QLatin1Char('\''));
    return each.join(QStringLiteral(", "));
}

// The record's own name, however the path to its folder is spelt.
QString saveOf(const QString& primary) {
    // Only the last part keys the save: "/x/y/.r" and "/z/../x/y/.r" both give ".r".
    return QFileInfo(primary).fileName();
}

// Kept from whichever thread clears a folder, as the program's own folders are known.
struct Kept {
    // Guards both untold and told, which say() and take() read and change together.
    std::mutex guard;
    QMap<QString, QString> untold; // by save
    // Saves whose text take() already returned; say() keeps nothing more for them in this run.
    QSet<QString> told;
};

Kept& kept() {
    // A function-local static, built on the first call from whichever thread comes first; C++
    // makes that first build thread-safe.
    static Kept notices;
    return notices;
}

// What the operator checks, and what lets the next start stop asking: a start that finds the
// record gone clears away what the save left beside the files.
QString whatToDo(const QString& primary, bool filesNamed) {
    // The advice depends on whether the record could name its files.
    const QString check =
        filesNamed
            ? QStringLiteral("Check each of these files: it should hold what you last saved. "
                             "Beside it may stand a file of the same name ending in "
                             "'.~tavrin-new-' and an id (what the save was writing) and one "
                             "ending in '.~tavrin-old-' and an id (what it held before); copy "
                             "from them what you want to keep.")
            : QStringLiteral("Check the files saved last in the record's folder (the profile's "
                             "settings and cart groups, a split's logs): each should hold what "
                             "you last saved.");
    return QStringLiteral("\n\nWhat to do: where the reason is a folder that is away or a full "
                          "disk, mount the folder or free some space and start again: the start "
                          "finishes or undoes the save by itself. Otherwise: ") +
           check +
           QStringLiteral(" Once they are right, end the program and delete the record '%1': "
                          "the next start no longer asks, and clears away what the save left "
                          "beside the files.")
               .arg(primary);
}

} // namespace

void say(const QString& primary, const QStringList& files, const QString& why) {
    const QString text =
        (files.isEmpty()
             ? QStringLiteral("The record '%1' of a save is left as it is, and so is what it "
                              "names: %2")
                   .arg(primary, why)
             : QStringLiteral("The save of %1 may stand half done, part old and part new; it is "
                              "left as it is, with its record '%2': %3")
                   .arg(quoted(files), primary, why)) +
        whatToDo(primary, !files.isEmpty());
    Kept& notices = kept();
    const std::lock_guard lock(notices.guard);
    // A second say() for a save not yet told replaces its earlier text, since QMap::insert
    // overwrites the key.
    if (!notices.told.contains(saveOf(primary)))
        notices.untold.insert(saveOf(primary), text);
}

void finished(const QString& primary) {
    Kept& notices = kept();
    const std::lock_guard lock(notices.guard);
    // Only a waiting text is dropped: a save already told stays in told.
    notices.untold.remove(saveOf(primary));
}

QStringList take() {
    Kept& notices = kept();
    const std::lock_guard lock(notices.guard);
    for (const QString& save : notices.untold.keys())
        notices.told.insert(save);
    // The texts come in the order of the saves' names, as QMap keeps its keys sorted.
    const QStringList texts = notices.untold.values();
    notices.untold.clear();
    return texts;
}

} // namespace StoppedSaveNotice
