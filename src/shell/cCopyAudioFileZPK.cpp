/*
 * Copies decoded audio files, whole or in part, one after another into a single destination file.
 * It converts rate and channels, and can cut the quiet start, normalise to a peak percentage, and
 * hold back the end of each stretch to mix under the start of the next. CreateDestinationFile
 * opens the writer, AddFile calls add the stretches, and FinishDestAudioFile writes any held-back
 * audio and closes the file; AbandonDestAudioFile discards it instead. CopyAudioFile does all of
 * this for one file. Public steps record their code for GetLastErrorDescription, and listeners of
 * the progress signals can cancel.
 */
#include "cCopyAudioFileZPK.h"

#include "AudioLevels.h"
#include "AudioManipulation_FN.h"
#include "bwGeneral.h"
#include "cAudioConverter.h"
#include "cAudioDecoder.h"
#include "cAudioFileWriter.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace {

// Seconds compared to the millisecond, as the stored lengths are.
qint64 milliseconds(double seconds) {
    // For example, 12.3456 s gives 12346, so a float end a fraction short of the source's end
    // still compares equal to it.
    return std::llround(seconds * 1000.0);
}

qint64 framesOf(double seconds, int rate) {
    // For example, 1.5 s at 44100 Hz gives 66150 frames.
    return std::llround(seconds * rate);
}

// No audio file has a rate or a channel count outside these: a header that gives one is
// damaged, and its frames taken at face value could make hours of audio out of seconds.
constexpr int kLowestSourceRate = 1000;
constexpr int kHighestSourceRate = 384000;
constexpr int kMostSourceChannels = 32;

bool isAudioFormat(const AudioFileInfo& info) {
    return info.SampleRate >= kLowestSourceRate && info.SampleRate <= kHighestSourceRate &&
           info.Channels >= 1 && info.Channels <= kMostSourceChannels;
}

} // namespace

struct cCopyAudioFileZPK::Source {
    cAudioDecoder Decoder;
    int Rate() const { return Decoder.Info().SampleRate; }
    int Channels() const { return Decoder.Info().Channels; }
    qint64 Frames() const { return Decoder.Info().Frames; }
    float Duration() const { return float(Decoder.Info().Seconds()); }
};

// A stretch of the source in its frames; what is held back starts at RetainFrame (at
// RetainOutput in the destination's frames), none when negative.
struct cCopyAudioFileZPK::Stretch {
    qint64 StartFrame = 0;
    qint64 Total = 0;
    qint64 RetainFrame = -1;
    qint64 RetainOutput = -1;
};

cCopyAudioFileZPK::cCopyAudioFileZPK(QObject* parent) : QObject(parent) {}

cCopyAudioFileZPK::~cCopyAudioFileZPK() {
    AbandonDestAudioFile();
}

void cCopyAudioFileZPK::SetNormalisePercentage(float percentage) {
    m_normalisePercentage = std::clamp(percentage, 0.00001f, 500.0f);
}

void cCopyAudioFileZPK::SetAutoTopThreshold(float threshold) {
    // A percentage of full scale; handOn divides it by 100 for the level test.
    m_autoTopThreshold = std::clamp(threshold, 0.00001f, 100.0f);
}

void cCopyAudioFileZPK::SetMixVolume(float volume) {
    // Also a percentage: handOn passes m_mixVolume / 100 to the mix, so 50 gives 0.5.
    m_mixVolume = std::clamp(volume, 0.00001f, 100.0f);
}

int cCopyAudioFileZPK::result(int code) {
    // Public entry points return through here, so GetLastErrorDescription describes the latest
    // outcome.
    m_lastErrorCode = code;
    return code;
}

QString cCopyAudioFileZPK::GetLastErrorDescription() const {
    return ErrorDescription(m_lastErrorCode);
}

QString cCopyAudioFileZPK::ErrorDescription(int code) {
    switch (code) {
    case kNoProblem:
        return QStringLiteral("No problem");
    case kSourceInvalid:
        return QStringLiteral("The source file was invalid");
    case kDestinationInvalid:
        return QStringLiteral("The destination file was invalid");
    case kSampleRateInvalid:
        return QStringLiteral("The sample rate was invalid");
    case kChannelsInvalid:
        return QStringLiteral("The number of channels was invalid");
    case kSourceNotOpened:
        return QStringLiteral("The source file could not be opened");
    case kStartInvalid:
        return QStringLiteral("The Start Position in the source file was invalid");
    case kEndInvalid:
        return QStringLiteral("The End Position in the source file was invalid");
    case kStartAfterEnd:
        return QStringLiteral("The Start Position was after the End Position");
    case kCompressorNotLoaded:
        return QStringLiteral("VelmarCompress could not load");
    case kDestinationNotCreated:
        return QStringLiteral("The destination file could not be created");
    case kNoDestinationFormat:
        return QStringLiteral("No Destination Audio Format was supplied");
    case kFormatTypeInvalid:
        return QStringLiteral("The Destination Audio Format Type was invalid");
    case kRetainInvalid:
        return QStringLiteral("The amount of audio to retain was invalid");
    default:
        return QStringLiteral("Unknown problem, the code was ") + QString::number(code);
    }
}

int cCopyAudioFileZPK::CreateDestinationFile(const QString& destFileName,
                                             const AudioFileFormat* format) {
    // The checks run in this order, so an empty name is reported before a missing format. The rate
    // must be one of AudioFileFormat::kSampleRates, and only mono or stereo is accepted.
    if (destFileName.isEmpty())
        return result(kDestinationInvalid);
    if (!format)
        return result(kNoDestinationFormat);
    if (format->FormatType <= 0)
        return result(kFormatTypeInvalid);
    if (std::find(AudioFileFormat::kSampleRates.cbegin(), AudioFileFormat::kSampleRates.cend(),
                  format->SampleRate) == AudioFileFormat::kSampleRates.cend())
        return result(kSampleRateInvalid);
    if (format->Channels != 1 && format->Channels != 2)
        return result(kChannelsInvalid);
    if (m_destination)
        FinishDestAudioFile(); // what was added to it so far is kept
    AudioFileFormat chosen = *format;
    if (chosen.FormatType == AudioFileFormat::kWave &&
        chosen.FormatTag == AudioFileFormat::kTagImaAdpcm) {
        // The encoder takes its settings from an empty file of the format.
        const QString templateFile = bwGeneral::GetTempFile(QString(), QStringLiteral("WAV"));
        const bool made = AudioManipulation_FN::CreateAudioFile(
            templateFile, chosen.SampleRate, chosen.Channels, AudioFileFormat::kTagImaAdpcm);
        const auto fromTemplate = made ? AudioFileFormat::ReadFromFile(templateFile) : std::nullopt;
        QFile::remove(templateFile);
        if (!fromTemplate)
            return result(kDestinationNotCreated);
        chosen = *fromTemplate;
    }
    auto writer = std::make_unique<cAudioFileWriter>();
    if (!writer->Create(destFileName, chosen)) {
        bwGeneral::WriteDebugLog(QStringLiteral("Cannot create the audio file ") + destFileName +
                                 QStringLiteral(" : ") + writer->ErrorText());
        return result(kDestinationNotCreated);
    }
    // Only a successful create replaces the state; after a failure m_destination stays empty, as
    // any earlier file was finished above.
    m_destination = std::move(writer);
    m_destinationFormat = chosen;
    m_destFileName = destFileName;
    m_destinationDuration = 0.0f;
    m_writeFailed = false;
    // A new file starts with no held-back audio from the one before.
    m_mixTail.clear();
    return result(kNoProblem);
}

std::unique_ptr<cCopyAudioFileZPK::Source> cCopyAudioFileZPK::openSource(const QString& file,
                                                                         int& code) const {
    // code starts as kSourceInvalid, so each early return below reports that unless it sets
    // another code.
    code = kSourceInvalid;
    if (QFileInfo(file).size() <= 0)
        return nullptr;
    // The probe open tells a file that cannot be read (kSourceNotOpened) apart from one the
    // decoder rejects.
    if (QFile probe(file); !probe.open(QIODevice::ReadOnly)) {
        code = kSourceNotOpened;
        return nullptr;
    }
    auto source = std::make_unique<Source>();
    // A decoder that opens but reports a rate or channel count outside the limits above counts as
    // an invalid source.
    if (!source->Decoder.Open(file) || !isAudioFormat(source->Decoder.Info()))
        return nullptr;
    code = kNoProblem;
    return source;
}

int cCopyAudioFileZPK::AddFile(const QString& sourceFile, float startTime, float endTime,
                               float retainLastSecs) {
    if (!QFileInfo::exists(sourceFile))
        return result(kSourceInvalid);
    if (!m_destination)
        return result(kDestinationInvalid);
    // After a failed write the destination takes no more audio until a new one is created.
    if (m_writeFailed)
        return result(kDestinationNotCreated);
    int code = kNoProblem;
    const auto source = openSource(sourceFile, code);
    if (!source)
        return result(code);
    // m_sourceFilename names the source while it is being added, and stays set when the add fails.
    m_sourceFilename = sourceFile;
    code = addAudio(*source, startTime, endTime, retainLastSecs);
    if (code == kNoProblem)
        m_sourceFilename.clear();
    return result(code);
}

int cCopyAudioFileZPK::stretchOf(const Source& source, float startTime, float endTime,
                                 float retainLastSecs, Stretch& stretch) const {
    const int rate = source.Rate();
    // -1 means from the start; any other start must lie within the source's duration.
    if (startTime == -1.0f)
        startTime = 0.0f;
    else if (!(startTime >= 0.0f && startTime <= source.Duration()))
        return kStartInvalid;
    // Clamped so that rounding can never place the start past the source's last frame.
    stretch.StartFrame = std::min(framesOf(startTime, rate), source.Frames());
    // An end at or past the source's, to the millisecond, is its end.
    const bool toTheEnd =
        endTime == -1.0f || milliseconds(endTime) >= milliseconds(source.Duration());
    const qint64 endFrame = toTheEnd ? source.Frames() : framesOf(endTime, rate);
    // An end before the start fails; an end equal to the start gives an empty stretch.
    if (endFrame < stretch.StartFrame)
        return kStartAfterEnd;
    stretch.Total = endFrame - stretch.StartFrame;
    // For example, 10 s at 44100 Hz with 2 s retained gives Total 441000 and RetainFrame 352800,
    // and at 48000 Hz RetainOutput is 384000. A retain longer than the stretch holds back all of
    // it, with RetainFrame 0.
    if (retainLastSecs > 0.0f) {
        stretch.RetainFrame =
            std::clamp<qint64>(stretch.Total - framesOf(retainLastSecs, rate), 0, stretch.Total);
        stretch.RetainOutput =
            std::llround(double(stretch.RetainFrame) * m_destinationFormat.SampleRate / rate);
    }
    return kNoProblem;
}

int cCopyAudioFileZPK::addAudio(Source& source, float startTime, float endTime,
                                float retainLastSecs) {
    if (!m_destination)
        return kDestinationInvalid;
    Stretch stretch;
    if (const int code = stretchOf(source, startTime, endTime, retainLastSecs, stretch))
        return code;
    float gain = 1.0f;
    // The peak scan reads the whole stretch once, before the copy reads it again from its start.
    if (m_normalise) {
        bool cancel = false;
        emit NormaliseStart(cancel);
        float peak = 0.0f;
        if (cancel || !scanPeak(source, stretch, peak))
            return kCancelled;
        const float peakPercent = peak * 100.0f;
        // With a target of 50 and a peak of 0.25 (25 per cent), gain is 50 / 25 = 2; silence, with
        // a peak of 0, gives a gain of 0.
        gain = peakPercent > 0.0f ? m_normalisePercentage / peakPercent : 0.0f;
        emit NormaliseProgress(100, cancel);
        emit NormaliseComplete();
        if (cancel)
            return kCancelled;
    }
    bool cancel = false;
    emit CopyStart(cancel);
    if (cancel)
        return kCancelled;
    // With auto-top off the stretch counts as already topped, so handOn cuts nothing.
    m_topped = !m_autoTop;
    m_retained.clear();
    // A false return means either a failed write or a cancel, and m_writeFailed tells the two
    // apart.
    if (!copyBlocks(source, stretch, gain))
        return m_writeFailed ? kDestinationNotCreated : kCancelled;
    // The end just held back goes before whatever of the previous tail this stretch did not use
    // up, and the whole becomes the tail mixed under the next stretch.
    if (!m_retained.empty()) {
        m_retained.insert(m_retained.end(), m_mixTail.cbegin(), m_mixTail.cend());
        m_mixTail = std::move(m_retained);
        m_retained.clear();
    }
    emit CopyProgress(100, cancel);
    emit CopyComplete();
    return kNoProblem;
}

bool cCopyAudioFileZPK::reportProgress(qint64 done, qint64 total, int& lastPercent,
                                       bool normalising) {
    // For example, 220500 of 441000 frames gives 50; with no total the percentage is 0.
    const int percent =
        total > 0 ? std::clamp(int(std::llround(double(done) * 100.0 / double(total))), 0, 100) : 0;
    // Signals go out only when the whole percentage changes, so at most 101 times per pass.
    if (percent == lastPercent)
        return true;
    lastPercent = percent;
    bool cancel = false;
    if (normalising)
        emit NormaliseProgress(percent, cancel);
    else
        emit CopyProgress(percent, cancel);
    return !cancel;
}

bool cCopyAudioFileZPK::scanPeak(Source& source, const Stretch& stretch, float& peak) {
    source.Decoder.Seek(stretch.StartFrame);
    const int channels = source.Channels();
    // One second of interleaved samples, the most read at a time.
    std::vector<float> block(size_t(source.Rate()) * size_t(channels));
    int lastPercent = -1;
    for (qint64 read = 0; read < stretch.Total;) {
        if (!reportProgress(read, stretch.Total, lastPercent, true))
            return false;
        const qint64 wanted = std::min<qint64>(source.Rate(), stretch.Total - read);
        const qint64 got = source.Decoder.Read(block.data(), wanted);
        // A read that yields nothing ends the scan without failing, and the peak covers what was
        // read.
        if (got <= 0)
            break;
        // got counts frames, so got * channels samples are measured.
        peak = std::max(peak, AudioLevels::Peak(block.data(), got * channels));
        read += got;
    }
    return true;
}

// One second of the source at a time; the stretch's held-back end is read as one block, and
// a block over held-back audio no longer than that audio.
bool cCopyAudioFileZPK::copyBlocks(Source& source, const Stretch& stretch, float gain) {
    source.Decoder.Seek(stretch.StartFrame);
    const int rate = source.Rate();
    const int channels = source.Channels();
    const int outChannels = m_destinationFormat.Channels;
    // With matching rate and channels, blocks bypass the converter and nothing is flushed at the
    // end.
    const bool convert = rate != m_destinationFormat.SampleRate || channels != outChannels;
    cAudioConverter converter;
    converter.Setup(rate, channels, m_destinationFormat.SampleRate, outChannels, stretch.Total);
    std::vector<float> input;
    std::vector<float> output;
    qint64 position = 0; // in the destination's frames
    int lastPercent = -1;
    for (qint64 read = 0; read < stretch.Total;) {
        if (!reportProgress(read, stretch.Total, lastPercent, false))
            return false;
        qint64 frames = std::min<qint64>(rate, stretch.Total - read);
        // Blocks stop at RetainFrame, and from there the held-back end is read as one block. For
        // example, with Total 441000 at 44100 Hz and RetainFrame 352800, eight one-second blocks
        // are read, then one of 88200 frames.
        if (stretch.RetainFrame >= 0)
            frames = read < stretch.RetainFrame ? std::min(frames, stretch.RetainFrame - read)
                                                : stretch.Total - read;
        if (!m_mixTail.empty())
            frames = std::min<qint64>(frames, qint64(m_mixTail.size()) / outChannels);
        input.resize(size_t(frames) * size_t(channels));
        const qint64 got = frames < 1 ? 0 : source.Decoder.Read(input.data(), frames);
        // A read that yields nothing stops the copy without an error, and what was written so far
        // is kept.
        if (got <= 0)
            break;
        read += got;
        output.clear();
        if (convert)
            converter.Process(input.data(), got, output);
        else
            output.assign(input.cbegin(), input.cbegin() + got * channels);
        // position is where this block begins in the destination's frames, which handOn compares
        // with RetainOutput.
        if (!handOn(output, position, stretch, gain))
            return false;
        position += qint64(output.size()) / outChannels;
    }
    // The converter's Finish output goes through handOn like any other block, at the position
    // reached.
    if (!convert)
        return true;
    output.clear();
    converter.Finish(output);
    return handOn(output, position, stretch, gain);
}

// A converted block on its way: its quiet start cut, the gain, the held-back audio mixed in,
// then written or held back.
bool cCopyAudioFileZPK::handOn(std::vector<float>& block, qint64 firstFrame, const Stretch& stretch,
                               float gain) {
    const int channels = m_destinationFormat.Channels;
    const qint64 frames = qint64(block.size()) / channels;
    qint64 from = 0;
    // Until the audio reaches the threshold, each block is searched for its first frame at that
    // level, and everything before it is dropped. A block with at most one sample left after the
    // cut is dropped whole, and the search goes on in the next block.
    if (!m_topped) {
        from = AudioLevels::FirstFrameAtLevel(block.data(), frames, channels,
                                              m_autoTopThreshold / 100.0f);
        if ((frames - from) * channels <= 1)
            return true;
        m_topped = true;
    }
    float* samples = block.data() + from * channels;
    const qint64 count = frames - from;
    if (m_normalise)
        AudioLevels::ApplyGain(samples, count * channels, gain);
    if (!m_mixTail.empty()) {
        // The tail is mixed over the start of this block for as many frames as both have, and the
        // mixed part leaves the tail.
        const qint64 mixed = std::min<qint64>(count, qint64(m_mixTail.size()) / channels);
        AudioLevels::MixOver(samples, m_mixTail.data(), mixed * channels, m_mixVolume / 100.0f);
        m_mixTail.erase(m_mixTail.begin(), m_mixTail.begin() + mixed * channels);
    }
    // Frames up to RetainOutput are written and the rest are held back. For example, with
    // RetainOutput 384000, a 48000-frame block at position 360000 with nothing cut writes 24000
    // frames and holds back 24000.
    const qint64 written =
        stretch.RetainOutput < 0
            ? count
            : std::clamp<qint64>(stretch.RetainOutput - (firstFrame + from), 0, count);
    if (!writeBlock(samples, written))
        return false;
    // When nothing is held back, written equals count and this adds nothing.
    m_retained.insert(m_retained.end(), samples + written * channels, samples + count * channels);
    return true;
}

bool cCopyAudioFileZPK::writeBlock(const float* samples, qint64 frames) {
    if (frames <= 0)
        return true;
    if (!m_destination->Write(samples, frames)) {
        bwGeneral::WriteDebugLog(QStringLiteral("Cannot write the audio file ") + m_destFileName +
                                 QStringLiteral(" : ") + m_destination->ErrorText());
        // The failure stays set: AddFile refuses until a new destination is created, and
        // FinishDestAudioFile will not complete the file.
        m_writeFailed = true;
        return false;
    }
    // A running total in seconds; for example, 24000 frames at 48000 Hz add 0.5.
    m_destinationDuration += float(frames) / float(m_destinationFormat.SampleRate);
    return true;
}

int cCopyAudioFileZPK::FinishDestAudioFile() {
    if (!m_destination)
        return result(kDestinationInvalid);
    // Any tail left from the last stretch is written unmixed before the writer finishes, and the
    // chain stops at the first failure.
    const bool complete =
        !m_writeFailed &&
        writeBlock(m_mixTail.data(), qint64(m_mixTail.size()) / m_destinationFormat.Channels) &&
        m_destination->Finish();
    if (!complete)
        bwGeneral::WriteDebugLog(QStringLiteral("The audio file ") + m_destFileName +
                                 QStringLiteral(" was not completed : ") +
                                 m_destination->ErrorText());
    // On success the duration comes from the writer's own count of frames; a failed file reports
    // 0.
    m_destinationDuration =
        complete ? float(m_destination->FramesWritten()) / float(m_destinationFormat.SampleRate)
                 : 0.0f;
    // The destination is closed whatever the outcome, so a new one must be created before more
    // audio is added.
    m_destination.reset();
    m_destFileName.clear();
    m_mixTail.clear();
    return result(complete ? kNoProblem : kDestinationNotCreated);
}

void cCopyAudioFileZPK::AbandonDestAudioFile() {
    if (!m_destination)
        return;
    // Unlike FinishDestAudioFile, this drops the tail instead of writing it.
    m_destination->Abandon();
    m_destination.reset();
    m_destFileName.clear();
    m_mixTail.clear();
}

int cCopyAudioFileZPK::CopyAudioFile(const QString& sourceFile, const QString& destFile,
                                     std::optional<AudioFileFormat>& format, float startTime,
                                     float endTime, bool copyTags) {
    if (!QFileInfo::exists(sourceFile))
        return result(kSourceInvalid);
    int code = kNoProblem;
    const auto source = openSource(sourceFile, code);
    if (!source)
        return result(code);
    m_sourceFilename = sourceFile;
    // The source's own format fills whatever the caller left unset; when that format cannot be
    // read, one is built from the decoder's rate and channels.
    const AudioFileFormat own =
        AudioFileFormat::ReadFromFile(sourceFile)
            .value_or(AudioFileFormat::FromSndFile(0, source->Rate(), source->Channels()));
    // format is both read and written: an empty one comes back as the format used, and unset
    // fields are filled in place.
    if (!format)
        format = own;
    if (format->Channels < 1)
        format->Channels = source->Channels();
    if (format->SampleRate < 1)
        format->SampleRate = source->Rate();
    if (format->FormatType == AudioFileFormat::kWave && format->FormatTag < 1)
        format->FormatTag = own.FormatTag;
    if ((code = CreateDestinationFile(destFile, &*format)) != kNoProblem) {
        m_sourceFilename.clear();
        return code;
    }
    // No audio is retained for a single copy, and a failed copy abandons the partial destination.
    if ((code = addAudio(*source, startTime, endTime, 0.0f)) != kNoProblem) {
        m_sourceFilename.clear();
        AbandonDestAudioFile();
        return result(code);
    }
    // Tags are copied only after the audio is written, and before the file is finished.
    if (copyTags)
        m_destination->CopyTagsFrom(sourceFile);
    code = FinishDestAudioFile();
    m_sourceFilename.clear();
    return code;
}
