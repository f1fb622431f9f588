#pragma once

#include "FileStamp.h"
#include "cAudioDecoder.h"

#include <QHash>
#include <QString>

#include <functional>
#include <optional>

// What the headers of audio files said, kept while each file stays as it was read, so that a
// look-up of many carts (a break of thousands of items) costs a stat per file instead of an
// open and a header read. A file replaced, rewritten, touched or removed is read anew. Used on
// one thread (the main loop).
class AudioInfoCache {
public:
    using Reader = std::function<bool(const QString& path, AudioFileInfo& info)>;

    explicit AudioInfoCache(Reader reader = &cAudioDecoder::ReadInfo);

    // Nothing when no file stands at path or it cannot be read as audio.
    std::optional<AudioFileInfo> Info(const QString& path);

    // Beyond this many files, what is kept is dropped and read again as asked: files replaced
    // under a new identity leave what was known of the old ones behind.
    static constexpr qsizetype kMostFiles = 250000;

private:
    // The file by its identity rather than its path: no path strings to hold at 100,000 carts.
    struct FileId {
        quint64 Device = 0;
        quint64 Inode = 0;
        bool operator==(const FileId&) const = default;
    };
    friend size_t qHash(const FileId& id, size_t seed) {
        return qHashMulti(seed, id.Device, id.Inode);
    }

    // The stamp the file had when it was read.
    struct Known {
        FileStamp Stamp;
        AudioFileInfo Info;
    };

    Reader m_reader;
    QHash<FileId, Known> m_known;
};
