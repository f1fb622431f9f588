#include "StoppedSaveNotice.h"

#include <QFileInfo>
#include <QMap>
#include <QSet>

#include <mutex>

namespace StoppedSaveNotice {
namespace {

QString quoted(const QStringList& files) {
    QStringList each;
    for (const QString& file : files)
        each.append(QLatin1Char('\'') + file + QLatin1Char('\''));
    return each.join(QStringLiteral(", "));
}

// The record's own name, however the path to its folder is spelt.
QString saveOf(const QString& primary) {
    return QFileInfo(primary).fileName();
}

// Kept from whichever thread clears a folder, as the program's own folders are known.
struct Kept {
    std::mutex guard;
    QMap<QString, QString> untold; // by save
    QSet<QString> told;
};

Kept& kept() {
    static Kept notices;
    return notices;
}

} // namespace

void say(const QString& primary, const QStringList& files, const QString& why) {
    const QString text =
        files.isEmpty()
            ? QStringLiteral("The record '%1' of a save is left as it is, and so is what it "
                             "names: %2")
                  .arg(primary, why)
            : QStringLiteral("The save of %1 may stand half done, part old and part new; it is "
                             "left as it is, with its record '%2': %3")
                  .arg(quoted(files), primary, why);
    Kept& notices = kept();
    const std::lock_guard lock(notices.guard);
    if (!notices.told.contains(saveOf(primary)))
        notices.untold.insert(saveOf(primary), text);
}

void finished(const QString& primary) {
    Kept& notices = kept();
    const std::lock_guard lock(notices.guard);
    notices.untold.remove(saveOf(primary));
}

QStringList take() {
    Kept& notices = kept();
    const std::lock_guard lock(notices.guard);
    for (const QString& save : notices.untold.keys())
        notices.told.insert(save);
    const QStringList texts = notices.untold.values();
    notices.untold.clear();
    return texts;
}

} // namespace StoppedSaveNotice
