#include "WatchedFile.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>

namespace {

// A file that changes while it is read is read again, this often at most.
constexpr int kReadAttempts = 3;
constexpr qint64 kCompareBlock = 64 * 1024;

} // namespace

WatchedFile::WatchedFile(QString path, Reader reader)
    : m_path(std::move(path)), m_reader(std::move(reader)) {}

void WatchedFile::know(const std::optional<FileStamp>& stamp, qint64 knownAtNs) {
    m_known = true;
    m_stamp = stamp;
    m_knownAtNs = knownAtNs;
}

// The stamp is taken before and after the read: content read while another program wrote is
// not taken for what that stamp stands for. A missing file holds nothing (an empty content).
template <typename Content>
std::optional<Content>
WatchedFile::readStamped(const std::function<std::optional<Content>()>& read) {
    m_known = false;
    std::optional<Content> content;
    for (int attempt = 0; attempt < kReadAttempts; ++attempt) {
        const qint64 startNs = FileStamp::ClockNs();
        const std::optional<FileStamp> before = FileStamp::Of(m_path);
        if (!before) {
            know(std::nullopt, startNs);
            return Content{};
        }
        content = read();
        if (!content)
            return std::nullopt;
        if (FileStamp::Of(m_path) == before) {
            know(before, startNs);
            return content;
        }
    }
    return content; // still changing: read again at the next question
}

std::optional<QByteArray> WatchedFile::Read() {
    return readStamped<QByteArray>([this] { return m_reader(m_path); });
}

std::optional<ContentChange> WatchedFile::ReadChange(const QByteArray& held) {
    return readStamped<ContentChange>([&] { return changeOf(held); });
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
    if (!contentIs(held) || FileStamp::Of(m_path) != stamp)
        return false;
    m_knownAtNs = startNs;
    return true;
}

// The shared start is read forwards and the shared end backwards, a block at a time; a file that
// ends sooner than it did when it was opened (another program writes it) is read as far as it
// goes, and the stamp then tells that it changed.
std::optional<ContentChange> WatchedFile::changeOf(const QByteArray& held) const {
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return std::nullopt;
    const qint64 size = file.size();
    const qint64 most = std::min<qint64>(size, held.size());
    std::array<char, kCompareBlock> block{};
    ContentChange change;
    while (change.SharedStart < most) {
        const qint64 read =
            file.read(block.data(), std::min(kCompareBlock, most - change.SharedStart));
        if (read < 0)
            return std::nullopt;
        if (read == 0)
            break;
        const char* const heldAt = held.constData() + change.SharedStart;
        const qint64 same =
            std::mismatch(block.data(), block.data() + read, heldAt).first - block.data();
        change.SharedStart += same;
        if (same < read)
            break;
    }
    while (change.SharedEnd < most - change.SharedStart) {
        const qint64 wanted = std::min(kCompareBlock, most - change.SharedStart - change.SharedEnd);
        if (!file.seek(size - change.SharedEnd - wanted))
            return std::nullopt;
        const qint64 read = file.read(block.data(), wanted);
        if (read < 0)
            return std::nullopt;
        if (read < wanted)
            break;
        const auto blockEnd = std::make_reverse_iterator(block.data() + read);
        const auto heldEnd =
            std::make_reverse_iterator(held.constData() + held.size() - change.SharedEnd);
        const qint64 same = std::mismatch(blockEnd, blockEnd + read, heldEnd).first - blockEnd;
        change.SharedEnd += same;
        if (same < read)
            break;
    }
    const qint64 between = size - change.SharedStart - change.SharedEnd;
    change.Between.resize(between);
    if (between > 0 && !file.seek(change.SharedStart))
        return std::nullopt;
    const qint64 read = between > 0 ? file.read(change.Between.data(), between) : 0;
    if (read < 0)
        return std::nullopt;
    change.Between.resize(read);
    return change;
}

// A block at a time: a large file is compared at the cost of reading it, with nothing made of
// its whole content. A file that cannot be read holds nothing known.
bool WatchedFile::contentIs(const QByteArray& held) const {
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    std::array<char, kCompareBlock> block{};
    for (qint64 at = 0;;) {
        const qint64 read = file.read(block.data(), kCompareBlock);
        if (read <= 0)
            return read == 0 && at == held.size();
        if (read > held.size() - at ||
            std::memcmp(block.data(), held.constData() + at, size_t(read)) != 0)
            return false;
        at += read;
    }
}

void WatchedFile::Wrote(qint64 writeStartNs) {
    const std::optional<FileStamp> stamp = FileStamp::Of(m_path);
    if (stamp)
        know(stamp, writeStartNs);
    else
        m_known = false;
}
