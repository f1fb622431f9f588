/*
 * Writes empty WAVE files whose format chunk matches what an encoder would suggest, beside a few
 * small lookups. CreateAudioFile checks its arguments and takes a 16-bit PCM base from
 * suggestedPcm and the chunk size of the tag from largestFormatSize. It derives the tag's format
 * with suggestedFor and lays out the bytes with emptyWaveFile. Every path out of CreateAudioFile
 * writes one outdenting log line, which closes the indent its start opened.
 */
#include "AudioManipulation_FN.h"

#include "AudioFileFormat.h"
#include "FileReplacement.h"
#include "IPlayoutGeneral.h"
#include "ShellGlobals.h"
#include "SoundServerQuery.h"
#include "bwGeneral.h"

#include <algorithm>
#include <optional>

namespace {

constexpr int kLogLevel = 5;
// The encoder's answer when it has no such format.
constexpr int kNotPossible = 512;

// The format chunk of a WAVE file, as the encoder suggests it.
struct WaveFormat {
    quint16 Tag = AudioFileFormat::kTagPcm;
    quint16 Channels = 0;
    quint32 SampleRate = 0;
    quint32 AverageBytesPerSecond = 0;
    quint16 BlockAlign = 0;
    quint16 BitsPerSample = 0;
    quint16 SamplesPerBlock = 0; // IMA ADPCM only
};

// The largest format of each tag the encoder has, in bytes; nothing for a tag it lacks.
std::optional<int> largestFormatSize(int tag) {
    if (tag == AudioFileFormat::kTagPcm)
        return 16;
    if (tag == AudioFileFormat::kTagImaAdpcm)
        return 20;
    return std::nullopt;
}

// Only mono or stereo at 1 to 192000 Hz is accepted; 44100 Hz stereo at 2 bytes a sample gives
// BlockAlign 4 and 176400 bytes a second.
std::optional<WaveFormat> suggestedPcm(int sampleRate, int channels) {
    if (channels < 1 || channels > 2 || sampleRate < 1 || sampleRate > 192000)
        return std::nullopt;
    WaveFormat pcm;
    pcm.Channels = quint16(channels);
    pcm.SampleRate = quint32(sampleRate);
    pcm.BitsPerSample = 16;
    pcm.BlockAlign = quint16(channels * 2);
    pcm.AverageBytesPerSecond = pcm.SampleRate * pcm.BlockAlign;
    return pcm;
}

// IMA ADPCM codes 4 bits a sample in blocks of 256 bytes a channel, and more at higher rates.
WaveFormat suggestedFor(int tag, const WaveFormat& pcm) {
    if (tag == AudioFileFormat::kTagPcm)
        return pcm;
    WaveFormat adpcm = pcm;
    adpcm.Tag = quint16(tag);
    adpcm.BitsPerSample = 4;
    // The block gets 256 bytes a channel for each whole 11025 Hz of rate, and at least once: 44100
    // Hz stereo gives 256 * 2 * 4 = 2048, while 8000 Hz mono gives 256.
    adpcm.BlockAlign = quint16(256 * pcm.Channels * std::max<quint32>(1, pcm.SampleRate / 11025));
    // This is the block less 4 bytes a channel, at two 4-bit codes a byte shared over the
    // channels, plus one: that stereo block gives (2048 - 8) * 8 / 8 + 1 = 2041.
    adpcm.SamplesPerBlock =
        quint16((adpcm.BlockAlign - 4 * pcm.Channels) * 8 / (4 * pcm.Channels) + 1);
    // The product is taken in 64 bits and rounded down: 44100 * 2048 / 2041 = 44251.
    adpcm.AverageBytesPerSecond =
        quint32(quint64(pcm.SampleRate) * adpcm.BlockAlign / adpcm.SamplesPerBlock);
    return adpcm;
}

// Writes the least significant byte first: 0x1234 at size 2 appends 0x34, then 0x12.
void putLE(QByteArray& bytes, quint32 value, int size) {
    for (int i = 0; i < size; ++i)
        bytes.append(char((value >> (8 * i)) & 0xFF));
}

// A RIFF WAVE file with the format chunk at its full size and an empty data chunk.
QByteArray emptyWaveFile(const WaveFormat& format, int formatSize) {
    QByteArray fmt;
    putLE(fmt, format.Tag, 2);
    putLE(fmt, format.Channels, 2);
    putLE(fmt, format.SampleRate, 4);
    putLE(fmt, format.AverageBytesPerSecond, 4);
    putLE(fmt, format.BlockAlign, 2);
    putLE(fmt, format.BitsPerSample, 2);
    // The extra-size field counts the bytes that follow it: 20 - 18 = 2, the samples per block.
    if (formatSize > 16) {
        putLE(fmt, quint32(formatSize - 18), 2);
        putLE(fmt, format.SamplesPerBlock, 2);
    }
    fmt.resize(formatSize, '\0');
    QByteArray file("RIFF");
    // The RIFF size counts what follows its own field: 4 for the form type, 8 for each chunk
    // header, and the format chunk. That is 36 for PCM, in a 44-byte file.
    putLE(file, quint32(4 + 8 + fmt.size() + 8), 4);
    file.append("WAVEfmt ");
    putLE(file, quint32(fmt.size()), 4);
    file.append(fmt);
    file.append("data");
    putLE(file, 0, 4);
    return file;
}

// Each reason carries its own closing parenthesis. The false it returns is what CreateAudioFile
// hands back.
bool exitCreateAudioFile(const QString& reason) {
    bwGeneral::WriteDebugLog(QStringLiteral("Exit CreateAudioFile (") + reason, kLogLevel,
                             bwGeneral::bwOutdent);
    return false;
}

} // namespace

namespace AudioManipulation_FN {

// Device n is entry n - 1 of the sound server's list; 0, negatives and indexes past the list give
// an empty name.
QString GetWaveOutDeviceName(int deviceIndex) {
    const QList<SoundServerQuery::Sink> devices = SoundServerQuery::List().All;
    if (deviceIndex < 1 || deviceIndex > devices.size())
        return QString();
    return devices.at(deviceIndex - 1).Description;
}

bool CanEditCart(const QString&, bool) {
    return false;
}

QString GetFreePersonalCart() {
    return QString();
}

bool PlayerKeyCommandsAllowed() {
    if (!gAudioSettings)
        return false;
    const int mode = gAudioSettings->KeyLockMode();
    return mode == 0 || mode == 255;
}

// References that the store does not find are skipped. Without a play-out interface none are
// found, and a list that stays empty comes back as nullptr.
ItemListPtr GetDroppedAudioItems(const HDItemPtr& item) {
    if (!item || item->ExtraText(1).isEmpty() || item->Length() != 0.0f)
        return nullptr;
    IPlayoutAudio* store = gPlayoutGeneral ? gPlayoutGeneral->Audio() : nullptr;
    ItemListPtr list = IItemList::Create();
    for (const QString& reference : item->ExtraText(1).split(QLatin1Char(','))) {
        if (HDItemPtr found = store ? store->GetItem(reference, 3) : nullptr)
            list->Add(found, 1, 0, QString(), 0);
    }
    return list->Count() > 0 ? list : nullptr;
}

} // namespace AudioManipulation_FN

namespace AudioManipulation_FN {

// Zero rate or zero channels are reported by name before suggestedPcm turns down other rates and
// channel counts. That failure and a tag with no format both log kNotPossible as the code.
bool CreateAudioFile(const QString& filename, int sampleRate, qint16 channels, qint16 formatTag) {
    bwGeneral::WriteDebugLog(QStringLiteral("Start CreateAudioFile"), kLogLevel,
                             bwGeneral::bwIndent);
    if (filename.isEmpty())
        return exitCreateAudioFile(QStringLiteral("Filename = \"\")"));
    if (sampleRate == 0)
        return exitCreateAudioFile(QStringLiteral("SampleRate = 0)"));
    if (channels == 0)
        return exitCreateAudioFile(QStringLiteral("Channels = 0)"));
    const std::optional<WaveFormat> pcm = suggestedPcm(sampleRate, channels);
    if (!pcm)
        return exitCreateAudioFile(QStringLiteral("acmFormatSuggestFailed. rc = ") +
                                   QString::number(kNotPossible));
    const std::optional<int> formatSize = largestFormatSize(formatTag);
    if (!formatSize)
        return exitCreateAudioFile(QStringLiteral("acmFormatTagDetails failed. rc = ") +
                                   QString::number(kNotPossible));
    QString error;
    const bool written = FileReplacement::write(
        filename, emptyWaveFile(suggestedFor(formatTag, *pcm), *formatSize), &error);
    if (!written)
        bwGeneral::WriteDebugLog(QStringLiteral("CreateAudioFile: ") + error, kLogLevel);
    bwGeneral::WriteDebugLog(QStringLiteral("Finish CreateAudioFile"), kLogLevel,
                             bwGeneral::bwOutdent);
    return written;
}

} // namespace AudioManipulation_FN
