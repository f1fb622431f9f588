#include "WatchedFile.h"

namespace {

// A file that changes while it is read is read again, this often at most.
constexpr int kReadAttempts = 3;

} // namespace

WatchedFile::WatchedFile(QString path, Reader reader)
    : m_path(std::move(path)), m_reader(std::move(reader)) {}

void WatchedFile::know(const std::optional<FileStamp>& stamp, qint64 knownAtNs) {
    m_known = true;
    m_stamp = stamp;
    m_knownAtNs = knownAtNs;
}

// The stamp is taken before and after the read: content read while another program wrote is
// not taken for what that stamp stands for.
std::optional<QByteArray> WatchedFile::Read() {
    m_known = false;
    std::optional<QByteArray> content;
    for (int attempt = 0; attempt < kReadAttempts; ++attempt) {
        const qint64 startNs = FileStamp::ClockNs();
        const std::optional<FileStamp> before = FileStamp::Of(m_path);
        if (!before) {
            know(std::nullopt, startNs);
            return QByteArray();
        }
        content = m_reader(m_path);
        if (!content)
            return std::nullopt;
        if (FileStamp::Of(m_path) == before) {
            know(before, startNs);
            return content;
        }
    }
    return content; // still changing: read again at the next question
}

bool WatchedFile::Holds(const QByteArray& held) {
    if (!m_known)
        return false;
    const std::optional<FileStamp> stamp = FileStamp::Of(m_path);
    if (stamp != m_stamp)
        return false;
    if (!stamp || !stamp->MayChangeUnseenAfter(m_knownAtNs))
        return true;
    const qint64 startNs = FileStamp::ClockNs();
    const std::optional<QByteArray> content = m_reader(m_path);
    if (!content || *content != held || FileStamp::Of(m_path) != stamp)
        return false;
    m_knownAtNs = startNs;
    return true;
}

void WatchedFile::Wrote(qint64 writeStartNs) {
    const std::optional<FileStamp> stamp = FileStamp::Of(m_path);
    if (stamp)
        know(stamp, writeStartNs);
    else
        m_known = false;
}
