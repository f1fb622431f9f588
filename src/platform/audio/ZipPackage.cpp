#include "ZipPackage.h"

#include "FileReplacement.h"
#include "LogSink.h"

#include <QFile>

#include <new>

#include <zlib.h>

namespace ZipPackage {
namespace {

constexpr quint32 kLocalHeader = 0x04034b50;
constexpr quint32 kCentralHeader = 0x02014b50;
constexpr quint32 kEndOfCentral = 0x06054b50;
constexpr quint16 kStored = 0;
constexpr quint16 kDeflated = 8;
constexpr quint16 kVersion = 20;
constexpr quint16 kUtf8Names = 0x0800;

void put16(QByteArray& out, quint16 value) {
    out.append(char(value & 0xff));
    out.append(char(value >> 8));
}

void put32(QByteArray& out, quint32 value) {
    put16(out, quint16(value & 0xffff));
    put16(out, quint16(value >> 16));
}

// Declared sizes are not trusted with memory beyond what a cart's audio can need: the file and
// the sizes of all its entries together stay within this.
constexpr qsizetype kMaxPackageBytes = qsizetype(1) << 30;

quint16 get16(const QByteArray& data, qsizetype at) {
    return quint16(quint8(data[at]) | (quint8(data[at + 1]) << 8));
}

quint32 get32(const QByteArray& data, qsizetype at) {
    return quint32(get16(data, at)) | (quint32(get16(data, at + 2)) << 16);
}

bool deflateRaw(const QByteArray& input, QByteArray& output) {
    z_stream stream{};
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) !=
        Z_OK)
        return false;
    output.resize(qsizetype(deflateBound(&stream, uLong(input.size()))));
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.constData()));
    stream.avail_in = uInt(input.size());
    stream.next_out = reinterpret_cast<Bytef*>(output.data());
    stream.avail_out = uInt(output.size());
    const int result = deflate(&stream, Z_FINISH);
    output.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return result == Z_STREAM_END;
}

bool inflateRaw(const QByteArray& input, qsizetype size, QByteArray& output) {
    z_stream stream{};
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        return false;
    output.resize(size);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.constData()));
    stream.avail_in = uInt(input.size());
    stream.next_out = reinterpret_cast<Bytef*>(output.data());
    stream.avail_out = uInt(output.size());
    const int result = inflate(&stream, Z_FINISH);
    const bool complete = result == Z_STREAM_END && qsizetype(stream.total_out) == size;
    inflateEnd(&stream);
    return complete;
}

quint32 crcOf(const QByteArray& data) {
    return quint32(crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(data.constData()),
                         uInt(data.size())));
}

} // namespace

bool Write(const QString& path, const Entries& entries) {
    QByteArray body;
    QByteArray directory;
    for (const auto& [name, content] : entries) {
        QByteArray packed;
        if (!deflateRaw(content, packed))
            return false;
        const QByteArray fileName = name.toUtf8();
        const quint32 crc = crcOf(content);
        const quint32 offset = quint32(body.size());
        const auto common = [&](QByteArray& out) {
            put16(out, kVersion);
            put16(out, kUtf8Names);
            put16(out, kDeflated);
            put32(out, 0); // time and date
            put32(out, crc);
            put32(out, quint32(packed.size()));
            put32(out, quint32(content.size()));
            put16(out, quint16(fileName.size()));
            put16(out, 0); // extra field
        };
        put32(body, kLocalHeader);
        common(body);
        body += fileName + packed;

        put32(directory, kCentralHeader);
        put16(directory, kVersion);
        common(directory);
        put16(directory, 0); // comment
        put16(directory, 0); // disk
        put16(directory, 0); // internal attributes
        put32(directory, 0); // external attributes
        put32(directory, offset);
        directory += fileName;
    }
    QByteArray end;
    put32(end, kEndOfCentral);
    put32(end, 0); // disks
    put16(end, quint16(entries.size()));
    put16(end, quint16(entries.size()));
    put32(end, quint32(directory.size()));
    put32(end, quint32(body.size()));
    put16(end, 0);

    QString error;
    if (FileReplacement::write(path, body + directory + end, &error))
        return true;
    LogSink::Write(error);
    return false;
}

namespace {

struct Directory {
    QString name;
    quint16 method = 0;
    quint32 crc = 0;
    qsizetype dataAt = 0;
    qsizetype packedSize = 0;
    qsizetype size = 0;
};

// The whole central directory, checked before any entry is unpacked: every entry's data lies
// inside the file, no two entries share data, and the declared sizes together stay within
// what a cart's audio can need.
bool readDirectory(const QByteArray& data, QList<Directory>& directory) {
    const qsizetype endAt = data.lastIndexOf(QByteArray("PK\x05\x06", 4));
    if (endAt < 0 || endAt + 22 > data.size())
        return false;
    const int count = get16(data, endAt + 10);
    qsizetype at = qsizetype(get32(data, endAt + 16));
    qsizetype total = 0;
    QList<QPair<qsizetype, qsizetype>> spans; // local header to end of data
    for (int i = 0; i < count; ++i) {
        if (at < 0 || at + 46 > data.size() || get32(data, at) != kCentralHeader)
            return false;
        Directory entry;
        entry.method = get16(data, at + 10);
        entry.crc = get32(data, at + 16);
        entry.packedSize = get32(data, at + 20);
        entry.size = get32(data, at + 24);
        const qsizetype nameLength = get16(data, at + 28);
        const qsizetype skip = nameLength + get16(data, at + 30) + get16(data, at + 32);
        const qsizetype local = get32(data, at + 42);
        entry.name = QString::fromUtf8(data.mid(at + 46, nameLength));
        at += 46 + skip;
        if (local + 30 > data.size() || get32(data, local) != kLocalHeader)
            return false;
        entry.dataAt = local + 30 + get16(data, local + 26) + get16(data, local + 28);
        const qsizetype dataEnd = entry.dataAt + entry.packedSize;
        if (dataEnd > data.size())
            return false;
        total += entry.size;
        if (total > kMaxPackageBytes)
            return false;
        for (const auto& [from, to] : spans) {
            if (local < to && from < dataEnd)
                return false;
        }
        spans.append({local, dataEnd});
        directory.append(entry);
    }
    return true;
}

} // namespace

bool Read(const QString& path, Entries& entries) {
    entries.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxPackageBytes)
        return false;
    try {
        const QByteArray data = file.readAll();
        QList<Directory> directory;
        if (!readDirectory(data, directory))
            return false;
        Entries read;
        for (const Directory& entry : directory) {
            const QByteArray packed =
                QByteArray::fromRawData(data.constData() + entry.dataAt, entry.packedSize);
            QByteArray content;
            if (entry.method == kStored)
                content = QByteArray(packed.constData(), packed.size());
            else if (entry.method != kDeflated || !inflateRaw(packed, entry.size, content))
                return false;
            if (content.size() != entry.size || crcOf(content) != entry.crc)
                return false;
            read.append({entry.name, content});
        }
        entries = std::move(read);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

} // namespace ZipPackage
