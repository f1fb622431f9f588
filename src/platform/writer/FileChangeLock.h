#pragma once

#include <QString>

#include <memory>

struct LockFileHold; // the lock file as this process holds it

// The lock that every load-change-replace of a file that another process may write (the
// registry stores, a profile's settings shared by both programs, the cart catalogue) holds from
// before the load until the file is replaced: a change made by another between the two would
// otherwise be lost.
// It is a lock on a file of the writer's own name beside the file, which is never removed, so
// that every process locks the same one. The system gives up the lock of a process that ends, so
// a dead holder never blocks anybody; a holder that keeps it too long is not waited for past
// a few seconds, and the change that waited is refused and said (refusal()): made without the
// lock, it would be lost when the holder saves the copy it loaded before. Taken again on the
// thread that holds it (a change within a change of the same file), it is refused at once: the
// outer change would save its copy over the inner one.
class FileChangeLock {
public:
    explicit FileChangeLock(const QString& path);
    ~FileChangeLock();
    FileChangeLock(FileChangeLock&&) noexcept;
    FileChangeLock& operator=(FileChangeLock&&) noexcept;
    FileChangeLock(const FileChangeLock&) = delete;
    FileChangeLock& operator=(const FileChangeLock&) = delete;

    // Whether the lock was got; a change without it is refused.
    bool isHeld() const;
    // Why it was not got, in words that name the file; empty while it is held.
    const QString& refusal() const { return m_refusal; }

    // "<folder>/.<name>.~tavrin-lock" beside the file however the path reaches it (ResolvedPath)
    static QString lockFileName(const QString& path);
    // How long a lock held by another is waited for; tests shorten it.
    static void setLongestWaitMs(int ms);

private:
    std::unique_ptr<LockFileHold> m_held;
    QString m_refusal;
};
