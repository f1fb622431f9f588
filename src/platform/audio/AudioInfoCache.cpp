#include "AudioInfoCache.h"

AudioInfoCache::AudioInfoCache(Reader reader) : m_reader(std::move(reader)) {}

std::optional<AudioFileInfo> AudioInfoCache::Info(const QString& path) {
    const std::optional<FileStamp> stamp = FileStamp::Of(path);
    if (!stamp || stamp->Type != FileStamp::Kind::File)
        return std::nullopt;
    const FileId id{stamp->Device, stamp->Inode};
    // The whole stamp: any change, even one that sets the modification time back, dates its
    // change time anew.
    const auto known = m_known.constFind(id);
    if (known != m_known.cend() && known->Stamp == *stamp)
        return known->Info;

    const qint64 readAtNs = FileStamp::ClockNs();
    AudioFileInfo info;
    if (!m_reader(path, info)) {
        m_known.remove(id);
        return std::nullopt;
    }
    // A change in the same tick of the file system's clock as the last one would leave the
    // stamp as it is: what was read then is not kept.
    if (stamp->MayChangeUnseenAfter(readAtNs)) {
        m_known.remove(id);
        return info;
    }
    if (m_known.size() >= kMostFiles && !m_known.contains(id))
        m_known.clear();
    m_known.insert(id, {*stamp, info});
    return info;
}
