#pragma once

#include <QString>

#include <memory>

struct LockFileHold; // the lock file as this process holds it

// The lock that every load-change-replace of a file that another process may write (the
// registry stores, a profile's settings shared by both programs) holds from before the load
// until the file is replaced: a change made by another between the two would otherwise be lost.
// It is a lock on a file of the writer's own name beside the file, which is never removed, so
// that every process locks the same one. The system gives up the lock of a process that ends, so
// a dead holder never blocks anybody; a holder that keeps it too long is not waited for past
// a few seconds, and the debug log says so. Taken again by the process that holds it, it is the
// same lock.
class FileChangeLock {
public:
    explicit FileChangeLock(const QString& path);
    ~FileChangeLock();
    FileChangeLock(FileChangeLock&&) noexcept;
    FileChangeLock& operator=(FileChangeLock&&) noexcept;
    FileChangeLock(const FileChangeLock&) = delete;
    FileChangeLock& operator=(const FileChangeLock&) = delete;

    // Whether the lock was got; a change goes ahead without it all the same.
    bool isHeld() const;

    // "<folder>/.<name>.~tavrin-lock" beside the file however the path reaches it (ResolvedPath)
    static QString lockFileName(const QString& path);
    // How long a lock held by another is waited for; tests shorten it.
    static void setLongestWaitMs(int ms);

private:
    std::shared_ptr<LockFileHold> m_shared;
};
