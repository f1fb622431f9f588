/*
 * Maps AudioFileFormat to and from libsndfile format codes, and checks whether a format can be
 * written by starting an encoder on a file held in memory. It also reads an existing file's format
 * from its header and converts formats to and from the text form. kKinds links each text kind to
 * its type and, for WAVE, to its format tag; both ToText and FromText search that table. The
 * memory* callbacks are libsndfile's virtual I/O over a growable byte vector with a position of
 * its own.
 */
#include "AudioFileFormat.h"

#include <QFile>
#include <QStringList>

#include <sndfile.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// One text kind: its name, its FormatType, and its FormatTag where the type is WAVE; the tag is 0
// and unused for the other types.
struct Kind {
    const char* name;
    int type;
    int tag;
};

constexpr std::array kKinds{
    Kind{"PCM", AudioFileFormat::kWave, AudioFileFormat::kTagPcm},
    Kind{"FLOAT", AudioFileFormat::kWave, AudioFileFormat::kTagFloat},
    Kind{"ADPCM", AudioFileFormat::kWave, AudioFileFormat::kTagImaAdpcm},
    Kind{"FLAC", AudioFileFormat::kFlac, 0},
    Kind{"OGG", AudioFileFormat::kVorbis, 0},
    Kind{"MP3", AudioFileFormat::kMpeg, 0},
    Kind{"OPUS", AudioFileFormat::kOpus, 0},
};

// The WAVE PCM subtype for a sample size: 8 bits are written unsigned, and 0 stands for a size
// with no such subtype.
int pcmSubtype(int bits) {
    switch (bits) {
    case 8:
        return SF_FORMAT_PCM_U8;
    case 16:
        return SF_FORMAT_PCM_16;
    case 24:
        return SF_FORMAT_PCM_24;
    case 32:
        return SF_FORMAT_PCM_32;
    default:
        return 0;
    }
}

// FLAC's subtype for a sample size: 8 bits are signed here, and there is no 32-bit size, so 32
// gives 0.
int flacSubtype(int bits) {
    switch (bits) {
    case 8:
        return SF_FORMAT_PCM_S8;
    case 16:
        return SF_FORMAT_PCM_16;
    case 24:
        return SF_FORMAT_PCM_24;
    default:
        return 0;
    }
}

// Bits per sample of a subtype, for example 4 for IMA ADPCM and 64 for double; subtypes with no
// size listed here, such as Vorbis or MP3, count as 16.
int bitsOf(int subtype) {
    switch (subtype) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
        return 8;
    case SF_FORMAT_PCM_24:
        return 24;
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT:
        return 32;
    case SF_FORMAT_DOUBLE:
        return 64;
    case SF_FORMAT_IMA_ADPCM:
        return 4;
    default:
        return 16;
    }
}

int waveSubtype(const AudioFileFormat& format) {
    switch (format.FormatTag) {
    case AudioFileFormat::kTagPcm:
        return pcmSubtype(format.SampleSize);
    case AudioFileFormat::kTagFloat:
        // Any float size other than 64 writes 32-bit floats.
        return format.SampleSize == 64 ? SF_FORMAT_DOUBLE : SF_FORMAT_FLOAT;
    case AudioFileFormat::kTagImaAdpcm:
        return SF_FORMAT_IMA_ADPCM;
    default:
        return 0;
    }
}

// A subtype of 0 makes the whole code 0 rather than the major type alone, so the caller sees that
// there is no format.
int withSubtype(int major, int subtype) {
    return subtype == 0 ? 0 : major | subtype;
}

struct MemoryFile {
    std::vector<char> bytes;
    sf_count_t position = 0;
};

sf_count_t memoryLength(void* file) {
    return sf_count_t(static_cast<MemoryFile*>(file)->bytes.size());
}

sf_count_t memorySeek(sf_count_t offset, int whence, void* data) {
    auto* file = static_cast<MemoryFile*>(data);
    // SEEK_END, and any whence that is neither SEEK_SET nor SEEK_CUR, counts from the end of the
    // bytes.
    const sf_count_t base = whence == SEEK_SET   ? 0
                            : whence == SEEK_CUR ? file->position
                                                 : sf_count_t(file->bytes.size());
    // A negative result clamps to 0; a position past the end is allowed, and writing there grows
    // the bytes.
    file->position = std::max<sf_count_t>(0, base + offset);
    return file->position;
}

sf_count_t memoryRead(void* to, sf_count_t count, void* data) {
    auto* file = static_cast<MemoryFile*>(data);
    // For example, with 100 bytes, position 90 and count 20, 10 bytes are read; with the position
    // at or past the end, 0 are read.
    const sf_count_t available =
        std::clamp<sf_count_t>(sf_count_t(file->bytes.size()) - file->position, 0, count);
    std::memcpy(to, file->bytes.data() + file->position, size_t(available));
    file->position += available;
    return available;
}

sf_count_t memoryWrite(const void* from, sf_count_t count, void* data) {
    auto* file = static_cast<MemoryFile*>(data);
    const size_t end = size_t(file->position + count);
    // Growing by resize zero-fills any gap left by a seek past the end.
    if (file->bytes.size() < end)
        file->bytes.resize(end);
    std::memcpy(file->bytes.data() + file->position, from, size_t(count));
    file->position += count;
    return count;
}

sf_count_t memoryTell(void* data) {
    return static_cast<MemoryFile*>(data)->position;
}

} // namespace

int AudioFileFormat::SndFileFormat() const {
    switch (FormatType) {
    case kWave:
        return withSubtype(SF_FORMAT_WAV, waveSubtype(*this));
    case kFlac:
        return withSubtype(SF_FORMAT_FLAC, flacSubtype(SampleSize));
    case kVorbis:
        return SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    case kMpeg:
        return SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    case kOpus:
        return SF_FORMAT_OGG | SF_FORMAT_OPUS;
    default:
        return 0;
    }
}

// The encoders check their rates and channels only as they start: one is started on a file in
// memory.
bool AudioFileFormat::IsWritable() const {
    SF_INFO info{};
    info.format = SndFileFormat();
    info.samplerate = SampleRate;
    info.channels = Channels;
    // sf_format_check turns down an impossible mix of code, rate and channels before any encoder
    // is started.
    if (info.format == 0 || !sf_format_check(&info))
        return false;
    MemoryFile memory;
    SF_VIRTUAL_IO io{memoryLength, memorySeek, memoryRead, memoryWrite, memoryTell};
    // The written bytes are thrown away when the function returns; all that counts is whether the
    // open and the close succeed.
    SNDFILE* file = sf_open_virtual(&io, SFM_WRITE, &info, &memory);
    if (!file)
        return false;
    return sf_close(file) == 0;
}

AudioFileFormat AudioFileFormat::FromSndFile(int format, int sampleRate, int channels) {
    AudioFileFormat result;
    result.SampleRate = sampleRate;
    result.Channels = channels;
    // The major type picks the FormatType; any major type other than FLAC, OGG or MPEG stays
    // kWave, with the tag taken from the subtype.
    const int major = format & SF_FORMAT_TYPEMASK;
    const int subtype = format & SF_FORMAT_SUBMASK;
    result.SampleSize = bitsOf(subtype);
    if (major == SF_FORMAT_FLAC) {
        result.FormatType = kFlac;
    } else if (major == SF_FORMAT_OGG) {
        result.FormatType = subtype == SF_FORMAT_OPUS ? kOpus : kVorbis;
    } else if (major == SF_FORMAT_MPEG) {
        result.FormatType = kMpeg;
    } else if (subtype == SF_FORMAT_IMA_ADPCM) {
        result.FormatTag = kTagImaAdpcm;
    } else if (subtype == SF_FORMAT_FLOAT || subtype == SF_FORMAT_DOUBLE) {
        result.FormatTag = kTagFloat;
    }
    // Every other file is written again as a WAVE file of its sample size.
    if (result.FormatType != kWave || result.FormatTag != kTagPcm || pcmSubtype(result.SampleSize))
        return result;
    result.SampleSize = 16;
    return result;
}

std::optional<AudioFileFormat> AudioFileFormat::ReadFromFile(const QString& path) {
    SF_INFO info{};
    // Only the header is read: the file is closed straight after the open fills info.
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!file)
        return std::nullopt;
    sf_close(file);
    // A rate or channel count of 0 or less is treated as an unreadable file.
    if (info.samplerate <= 0 || info.channels <= 0)
        return std::nullopt;
    return FromSndFile(info.format, info.samplerate, info.channels);
}

QString AudioFileFormat::ToText() const {
    for (const Kind& kind : kKinds) {
        // WAVE kinds must match on the tag as well; the other kinds match on type alone. A format
        // with no matching kind gives an empty text.
        if (kind.type != FormatType || (FormatType == kWave && kind.tag != FormatTag))
            continue;
        QString text = QStringLiteral("%1 %2 %3 %4")
                           .arg(QLatin1String(kind.name))
                           .arg(SampleRate)
                           .arg(SampleSize)
                           .arg(Channels);
        // A Compression of 0 is left out, so "FLAC 44100 16 2" reads back with Compression 0.
        if (Compression > 0)
            text += QLatin1Char(' ') + QString::number(Compression);
        return text;
    }
    return QString();
}

std::optional<AudioFileFormat> AudioFileFormat::FromText(const QString& text) {
    // simplified() collapses runs of whitespace, so "  pcm  48000 16   2 " still splits into four
    // fields.
    const QStringList fields = text.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (fields.size() < 4 || fields.size() > 5)
        return std::nullopt;
    QList<int> numbers;
    for (qsizetype i = 1; i < fields.size(); ++i) {
        bool ok = false;
        numbers << fields[i].toInt(&ok);
        // Any field after the kind that is not a non-negative integer rejects the whole text.
        if (!ok || numbers.back() < 0)
            return std::nullopt;
    }
    for (const Kind& kind : kKinds) {
        if (fields[0].compare(QLatin1String(kind.name), Qt::CaseInsensitive) != 0)
            continue;
        AudioFileFormat format;
        format.FormatType = kind.type;
        // Non-WAVE kinds get the default tag, so a parsed format compares equal to one built with
        // defaults.
        format.FormatTag = kind.type == kWave ? kind.tag : kTagPcm;
        format.SampleRate = numbers[0];
        format.SampleSize = numbers[1];
        format.Channels = numbers[2];
        // value(3) gives 0 when there is no fifth field.
        format.Compression = numbers.value(3);
        return format;
    }
    return std::nullopt;
}
