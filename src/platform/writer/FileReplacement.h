#pragma once

#include "ContentHash.h"
#include "FileChangeLock.h"
#include "WriterFiles.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

// New contents for one or more files. Each is written whole into a file of its own beside the
// file it replaces, and checked to its last byte, before any file is touched; commit() then puts
// them in place. A write that falls short (a full disk), or a file that cannot take its place,
// leaves every file as it was, and errorString() says why. Files replaced together are replaced
// together or not at all, also across a kill (FileGroupCommit). The files written beside are
// named and held as the writer's own (WriterFiles) until they are put in place.
class FileReplacement {
public:
    // A content too large to hold at once, given block by block: the next block, an empty one
    // at its end, or nothing when it cannot be read (the reason then goes to error).
    using NextBlock = std::function<std::optional<QByteArray>(QString& error)>;

    FileReplacement() = default;
    ~FileReplacement(); // what was not committed is removed
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // Writes the content beside the file (making its folder); false when it could not be
    // written whole, after which commit() replaces nothing. A file already in the replacement
    // takes the later content. A link at the path is itself replaced: what it leads to is
    // never written.
    bool add(const QString& path, const QByteArray& content);
    bool add(const QString& path, const NextBlock& next);
    // A content that its writer puts together in place (seeking back to fill in a header): a
    // file beside the path, opened for reading and writing. The writer syncs and closes the
    // descriptor before commit(); -1 when no file could be made (the reason in errorString()).
    int addOpen(const QString& path);
    // Takes the lock of every load-change-replace of the file (FileChangeLock), to be held
    // until the replacement is committed or dropped: called before the file is read for the
    // change, where another process may change it too. False when the lock cannot be had: the
    // replacement then replaces nothing, and errorString() says why.
    bool lockForChange(const QString& path);
    // Removes the name, and what stands there now, once the new contents are in, together with
    // them (FileGroupCommit): a stop between the two never leaves it beside what replaced it (a
    // cart's audio of the format it had). A link there goes, never what it leads to. It must lie
    // in a folder of a file replaced: commit() refuses it otherwise.
    void dropOnCommit(const QString& path);
    // Where the content that commit() would put at the path can be read now: the file written
    // beside it, or the path itself when the replacement holds nothing for it.
    QString contentOf(const QString& path) const;
    // The names commit() would replace or remove, as it acts on them (ResolvedPath::ofName).
    QStringList names() const;
    // Refused for the caller's reason, found before the commit: commit() then replaces nothing,
    // and errorString() gives the reason. Always false.
    bool refuse(const QString& reason);
    bool commit();
    const QString& errorString() const { return m_error; }

    // One file replaced by the content; the reason of a failure goes to error when given.
    static bool write(const QString& path, const QByteArray& content, QString* error = nullptr);
    static bool write(const QString& path, const NextBlock& next, QString* error = nullptr);

private:
    struct Pending {
        QString target;
        QString written; // the new content, beside the target; empty once it is no longer ours
        WriterFiles::Held held;
        // Taken as the content was written in blocks; none for one its writer put together.
        std::optional<ContentHash::Written> hash;
    };
    bool fail(const QString& error);
    int openBeside(const QString& linkOrPath, int flags);
    std::optional<size_t> pendingFor(const QString& target) const;
    bool putInPlace();
    void removeLeftovers();

    std::vector<Pending> m_pending;
    QStringList m_dropped;
    std::vector<FileChangeLock> m_locks;
    QString m_error;
};
