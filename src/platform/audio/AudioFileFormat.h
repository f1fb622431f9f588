#pragma once

#include <QString>

#include <array>
#include <optional>

// The format of an audio file to write: its type, encoding, rate and channels. As a text it is
// "<kind> <rate> <bits> <channels>" with an optional quality after it, e.g. "PCM 48000 16 2";
// the kinds are PCM, FLOAT and ADPCM (WAVE files), FLAC, OGG (Vorbis), MP3 and OPUS.
struct AudioFileFormat {
    static constexpr int kWave = 2;
    static constexpr int kFlac = 4;
    static constexpr int kVorbis = 8;
    static constexpr int kMpeg = 16;
    static constexpr int kOpus = 32;
    static constexpr int kTagPcm = 1;
    static constexpr int kTagFloat = 3;
    static constexpr int kTagImaAdpcm = 17;
    // The sample rates an audio file may be written at.
    static constexpr std::array kSampleRates{8000, 11025, 22050, 32000, 33075, 44100, 48000, 96000};

    int FormatType = kWave;
    int FormatTag = kTagPcm; // WAVE files only
    int SampleRate = 0;
    int Channels = 0;
    int SampleSize = 16; // bits of a sample, where the encoding has a size
    int Compression = 0; // quality of lossy and FLAC encodings, 1 to 100; 0: the encoder's own

    // The format code of the audio file library; 0 when it has none for this format.
    int SndFileFormat() const;
    // Whether the library can write audio of this format (rate and channels included).
    bool IsWritable() const;
    // The format a file of the library's format code is written again in.
    static AudioFileFormat FromSndFile(int format, int sampleRate, int channels);
    // The format of an existing audio file; nothing when it cannot be read.
    static std::optional<AudioFileFormat> ReadFromFile(const QString& path);

    QString ToText() const;
    static std::optional<AudioFileFormat> FromText(const QString& text);

    bool operator==(const AudioFileFormat&) const = default;
};
