#pragma once

#include "ContentChange.h"
#include "FileStamp.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

// A file whose content the program keeps, and whether the file still holds it: asked by its
// stamp, and by its content only where the stamp cannot tell (a change within the tick of the
// file system's clock in which the file last changed). Another program's change, however it is
// made, is never taken for no change.
class WatchedFile {
public:
    // How the file's content is read: nothing when it cannot be.
    using Reader = std::function<std::optional<QByteArray>(const QString& path)>;

    WatchedFile(QString path, Reader reader);

    const QString& Path() const { return m_path; }
    // The file's content, known from now on (a missing file holds nothing); nothing when it
    // cannot be read.
    std::optional<QByteArray> Read();
    // The file's content as a change of `held` (what the program holds of it), known from now
    // on: the file is read a block at a time and the bytes it shares with `held` at its start
    // and its end are compared where they stand, so that only what changed is read into memory
    // anew (the reader is not asked). Nothing when it cannot be read.
    std::optional<ContentChange> ReadChange(const QByteArray& held);
    // True when the file still holds `held`: what Read() gave, or what was written since.
    bool Holds(const QByteArray& held);
    // The program has put new content in the file's place; writeStartNs (ClockNs()) was taken
    // before it began to write.
    void Wrote(qint64 writeStartNs);
    // What was known no longer counts: the next Holds() is false.
    void Forget() { m_known = false; }

private:
    bool contentIs(const QByteArray& held) const;
    std::optional<ContentChange> changeOf(const QByteArray& held) const;
    template <typename Content>
    std::optional<Content> readStamped(const std::function<std::optional<Content>()>& read);
    void know(const std::optional<FileStamp>& stamp, qint64 knownAtNs);

    QString m_path;
    Reader m_reader;
    bool m_known = false;
    std::optional<FileStamp> m_stamp; // nothing: no file stood there
    qint64 m_knownAtNs = 0;
};
