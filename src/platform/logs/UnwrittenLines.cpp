/*
 * Writes bytes that a log could not take to a file below the account's state folder that mirrors
 * the log's absolute path. Failing that, the bytes go to standard error between two notes. Each
 * case is recorded under a mutex. Keep is the entry point, and KeptSoFar and Summary turn the
 * record into the text shown at the end.
 */
#include "UnwrittenLines.h"

#include "FileWrite.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <mutex>

namespace UnwrittenLines {
namespace {

struct Record {
    std::mutex guard;
    QList<Kept> kept;
};

// Never destroyed: a log file closed as the process exits keeps its lines after every other
// static is gone.
Record& record() {
    static auto* kept = new Record;
    return *kept;
}

QString programName() {
    const QString name = QCoreApplication::applicationName();
    return name.isEmpty() ? QStringLiteral("tavrin") : name;
}

qsizetype linesIn(const QByteArray& bytes) {
    // A last line without a newline counts as well: "a\nb" is 2 lines, "a\n" is 1, and empty is 0.
    return bytes.count('\n') + (bytes.isEmpty() || bytes.endsWith('\n') ? 0 : 1);
}

QString counted(const Kept& kept) {
    QString text = QStringLiteral("%1 lines meant for '%2'").arg(kept.Lines).arg(kept.Path);
    if (kept.Records > 0)
        text += QStringLiteral(" (%1 as-run records among them)").arg(kept.Records);
    return text;
}

void sayOnStandardError(const QString& text) {
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
}

bool keptInStateFolder(const QString& place, const QByteArray& bytes, QString& why) {
    if (place.isEmpty()) {
        why = QStringLiteral("neither XDG_STATE_HOME nor HOME names the account's folder");
        return false;
    }
    // The parent of the kept file, which repeats the log's own folders below Unwritten, is made
    // with every folder that is missing.
    if (!QDir().mkpath(QFileInfo(place).path())) {
        why = QStringLiteral("the folder '%1' cannot be made").arg(QFileInfo(place).path());
        return false;
    }
    return FileWrite::appendWhole(place, bytes, &why);
}

} // namespace

QString StateFolder() {
    const QString stateHome = qEnvironmentVariable("XDG_STATE_HOME");
    // An empty or relative XDG_STATE_HOME is passed over for HOME, as the XDG base directory rules
    // require.
    if (QDir::isAbsolutePath(stateHome))
        return QDir::cleanPath(stateHome) + QLatin1Char('/') + programName();
    const QString home = qEnvironmentVariable("HOME");
    if (QDir::isAbsolutePath(home))
        return QDir::cleanPath(home) + QStringLiteral("/.local/state/") + programName();
    return QString();
}

QString PlaceFor(const QString& path) {
    const QString folder = StateFolder();
    if (folder.isEmpty())
        return QString();
    // The log's absolute path is appended whole, so /var/log/x.log under state folder S becomes
    // S/Unwritten/var/log/x.log. A relative path is first made absolute against the current
    // folder.
    return folder + QStringLiteral("/Unwritten") +
           QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

Kept Keep(const QString& path, const QByteArray& bytes, qsizetype records) {
    // Place is worked out before the write and replaced only when the state folder fails, so the
    // record says where the bytes actually went.
    Kept kept{path, PlaceFor(path), linesIn(bytes), records};
    QString why;
    if (keptInStateFolder(kept.Place, bytes, why)) {
        sayOnStandardError(counted(kept) + QStringLiteral(" could not be written there; they "
                                                          "were written to '%1'")
                                               .arg(kept.Place));
    } else {
        kept.Place = QString::fromLatin1(kStandardError);
        sayOnStandardError(counted(kept) +
                           QStringLiteral(" could not be written there nor in "
                                          "the account's state folder (") +
                           why + QStringLiteral("); here they are:"));
        // The bytes go out raw, not re-encoded. A missing final newline is added so the closing
        // note starts its own line.
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
        if (!bytes.endsWith('\n'))
            std::fputc('\n', stderr);
        sayOnStandardError(QStringLiteral("(end of the lines meant for '%1')").arg(path));
    }
    Record& all = record();
    const std::lock_guard lock(all.guard);
    all.kept.append(kept);
    return kept;
}

QList<Kept> KeptSoFar() {
    Record& all = record();
    const std::lock_guard lock(all.guard);
    return all.kept;
}

QString Summary(const QList<Kept>& kept) {
    if (kept.isEmpty())
        return QString();
    qsizetype records = 0;
    QStringList each;
    for (const Kept& one : kept) {
        // Records are summed across all entries for the opening sentence, while lines are given
        // per entry.
        records += one.Records;
        each.append(counted(one) + QStringLiteral(" went to ") +
                    (one.Place == QLatin1String(kStandardError)
                         ? one.Place
                         : QLatin1Char('\'') + one.Place + QLatin1Char('\'')));
    }
    QString text = records > 0 ? QStringLiteral("%1 as-run records could not be written where "
                                                "they belong. ")
                                     .arg(records)
                               : QString();
    return text +
           QStringLiteral("Log lines that the disk refused until the end were kept where this "
                          "account can write:\n\n") +
           each.join(QLatin1Char('\n')) +
           QStringLiteral("\n\nAdd each file to the end of the log it was meant for once that "
                          "log can be written again.");
}

} // namespace UnwrittenLines
