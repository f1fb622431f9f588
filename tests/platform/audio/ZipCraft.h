#pragma once

// Packages written byte by byte, so that a test can declare what a well-behaved writer never
// would: entries that share data, sizes that do not match, many entries.
#include <QByteArray>
#include <QList>

#include <zlib.h>

namespace ZipCraft {

inline void put16(QByteArray& out, quint32 value) {
    out.append(char(value & 0xff));
    out.append(char((value >> 8) & 0xff));
}

inline void put32(QByteArray& out, quint32 value) {
    put16(out, value & 0xffff);
    put16(out, value >> 16);
}

// One entry's data as it lies in the file.
struct Data {
    QByteArray name;
    quint16 method = 0; // 0 stored, 8 deflated
    quint32 crc = 0;
    quint32 packedSize = 0;
    quint32 size = 0;
    QByteArray packed;
};

inline quint32 crcOf(const QByteArray& content) {
    return quint32(
        crc32(0L, reinterpret_cast<const Bytef*>(content.constData()), uInt(content.size())));
}

inline Data stored(const QByteArray& name, const QByteArray& content) {
    return {name, 0, crcOf(content), quint32(content.size()), quint32(content.size()), content};
}

// A deflated entry of the content.
inline Data deflated(const QByteArray& name, const QByteArray& content) {
    Data data{name, 8, crcOf(content), 0, quint32(content.size()), {}};
    uLongf size = compressBound(uLong(content.size()));
    QByteArray zlibbed(qsizetype(size), '\0');
    compress2(reinterpret_cast<Bytef*>(zlibbed.data()), &size,
              reinterpret_cast<const Bytef*>(content.constData()), uLong(content.size()), 6);
    // A zlib stream less its 2-byte header and 4-byte check is the raw deflate data.
    data.packed = zlibbed.mid(2, qsizetype(size) - 6);
    data.packedSize = quint32(data.packed.size());
    return data;
}

// A deflated entry of `size` bytes, `head` and then zeros, made in pieces so that the zeros
// never sit in memory.
inline Data deflatedZeros(const QByteArray& name, quint32 size, const QByteArray& head = {}) {
    Data data{name, 8, 0, 0, size, {}};
    const QByteArray zeros(1 << 20, '\0');
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    uLong crc = crc32(0L, Z_NULL, 0);
    QByteArray out(1 << 16, '\0');
    quint64 left = size;
    int flush = Z_NO_FLUSH;
    do {
        const QByteArray& source = left == size && !head.isEmpty() ? head : zeros;
        const uInt piece = uInt(std::min<quint64>(left, quint64(source.size())));
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(source.constData()));
        stream.avail_in = piece;
        crc = crc32(crc, reinterpret_cast<const Bytef*>(source.constData()), piece);
        left -= piece;
        flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        do {
            stream.next_out = reinterpret_cast<Bytef*>(out.data());
            stream.avail_out = uInt(out.size());
            deflate(&stream, flush);
            data.packed.append(out.constData(), out.size() - qsizetype(stream.avail_out));
        } while (stream.avail_out == 0);
    } while (flush != Z_FINISH);
    deflateEnd(&stream);
    data.crc = quint32(crc);
    data.packedSize = quint32(data.packed.size());
    return data;
}

// The file: each data block once, then one central record for each index in `directory`
// (several records may name the same block).
inline QByteArray package(const QList<Data>& blocks, const QList<int>& directory) {
    QByteArray body;
    QList<quint32> offsets;
    const auto common = [](QByteArray& out, const Data& d) {
        put16(out, 20);
        put16(out, 0);
        put16(out, d.method);
        put32(out, 0);
        put32(out, d.crc);
        put32(out, d.packedSize);
        put32(out, d.size);
        put16(out, quint32(d.name.size()));
        put16(out, 0);
    };
    for (const Data& d : blocks) {
        offsets.append(quint32(body.size()));
        put32(body, 0x04034b50);
        common(body, d);
        body += d.name + d.packed;
    }
    QByteArray central;
    for (int index : directory) {
        const Data& d = blocks[index];
        put32(central, 0x02014b50);
        put16(central, 20);
        common(central, d);
        put16(central, 0);
        put16(central, 0);
        put16(central, 0);
        put32(central, 0);
        put32(central, offsets[index]);
        central += d.name;
    }
    QByteArray end;
    put32(end, 0x06054b50);
    put32(end, 0);
    put16(end, quint32(directory.size()));
    put16(end, quint32(directory.size()));
    put32(end, quint32(central.size()));
    put32(end, quint32(body.size()));
    put16(end, 0);
    return body + central + end;
}

} // namespace ZipCraft
