#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The bytes a split has just put in place as its local copy of a log, kept so that reading the
// copy's breaks straight after needs no second trip to the disk. They are given out once, and
// only while the file on disk is still the very file they were written to: the same inode, size
// and modification time. Anything else, and the caller reads the disk as always.
class KeptLogCopy {
public:
    // Remembers the bytes just written to the file at path; forgets them when it cannot tell
    // which file that is.
    void Keep(const QString& path, const QByteArray& bytes);
    // The bytes of path when they still stand on disk unchanged; forgotten either way.
    std::optional<QByteArray> Take(const QString& path);

private:
    struct Identity {
        unsigned long long Device = 0;
        unsigned long long Inode = 0;
        long long Size = -1;
        long long ModifiedSeconds = 0;
        long long ModifiedNanoseconds = 0;
        bool operator==(const Identity&) const = default;
    };
    static std::optional<Identity> identityOf(const QString& path);

    QString m_path;
    QByteArray m_bytes;
    Identity m_identity;
};
