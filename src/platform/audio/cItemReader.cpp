/*
 * Decodes one item's file and hands out stereo float frames. Where the stretcher allows, frames
 * are decoded straight into the caller's buffer. Otherwise they pass through the stretcher a chunk
 * at a time, and whatever does not fit waits in m_pending for the next Read. Open must come before
 * Read. Read stops short only once the decoder has ended and nothing is pending. WarmUp runs a
 * short silent file through the same path once.
 */
#include "cItemReader.h"

#include <QDir>
#include <QTemporaryFile>

#include <sndfile.h>

#include <algorithm>

namespace {

constexpr int kChannels = 2;
constexpr int kWarmUpRate = 44100;
constexpr double kWarmUpRatio = 0.95;

// Two chunks of silence as a 16-bit WAV file; false when it cannot be written.
bool writeSilence(QTemporaryFile& file) {
    SF_INFO info{};
    info.samplerate = kWarmUpRate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* out = sf_open_fd(file.handle(), SFM_WRITE, &info, SF_FALSE);
    if (!out)
        return false;
    // Two chunks of 4096 frames make 8192 frames, which is 16384 interleaved float samples of
    // silence.
    const qint64 frames = cItemReader::kChunkFrames * 2;
    const std::vector<float> silence(size_t(frames) * 2, 0.0f);
    const bool written = sf_writef_float(out, silence.data(), frames) == frames;
    return sf_close(out) == 0 && written;
}

} // namespace

bool cItemReader::Open(const QString& path, int outputRate, double ratio) {
    // Set first, so that a failed open leaves Read with nothing to decode.
    m_done = true;
    if (!m_decoder.Open(path))
        return false;
    const AudioFileInfo& info = m_decoder.Info();
    m_stretcher.Setup(info.SampleRate, info.Channels, outputRate, ratio, info.Frames);
    // Room for one chunk of interleaved input at the file's own channel count.
    m_input.resize(static_cast<size_t>(kChunkFrames * info.Channels));
    m_pending.clear();
    m_pendingAt = 0;
    m_done = false;
    return true;
}

qint64 cItemReader::Read(float* out, qint64 frames) {
    qint64 given = 0;
    while (given < frames) {
        // Stretched output left over from an earlier chunk goes out before anything new is
        // decoded, which keeps the frames in order.
        if (m_pendingAt < m_pending.size()) {
            given += takePending(out + given * kChannels, frames - given);
            continue;
        }
        if (m_done)
            break;
        // A positive count is decoded straight into out. A count of 0, or a straight read that
        // yields nothing, sends the loop to readChunk instead.
        const qint64 straight = m_stretcher.StraightFrames(frames - given);
        const qint64 read = straight > 0 ? m_decoder.Read(out + given * kChannels, straight) : 0;
        if (read > 0) {
            m_stretcher.TookStraight(read);
            given += read;
        } else {
            readChunk();
        }
    }
    return given;
}

qint64 cItemReader::takePending(float* out, qint64 frames) {
    const qint64 taken =
        std::min<qint64>(frames, qint64(m_pending.size() - m_pendingAt) / kChannels);
    std::copy_n(m_pending.cbegin() + qint64(m_pendingAt), taken * kChannels, out);
    m_pendingAt += size_t(taken * kChannels);
    // Reset once drained, so the buffer does not keep growing and IsDone can become true.
    if (m_pendingAt == m_pending.size()) {
        m_pending.clear();
        m_pendingAt = 0;
    }
    return taken;
}

// The output of one chunk of input into m_pending.
void cItemReader::readChunk() {
    const qint64 frames =
        m_stretcher.IsComplete() ? 0 : m_decoder.Read(m_input.data(), kChunkFrames);
    if (frames > 0) {
        m_stretcher.Process(m_input.data(), frames, m_pending);
        return;
    }
    // End of the file (or a read error, which ends the item early but in time).
    m_stretcher.Finish(m_pending);
    m_decoder.Close();
    m_done = true;
}

void cItemReader::WarmUp(int outputRate) {
    // QTemporaryFile removes the file when it goes out of scope.
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/warm-up-XXXXXX.wav"));
    cItemReader reader;
    if (!file.open() || !writeSilence(file) ||
        !reader.Open(file.fileName(), outputRate, kWarmUpRatio))
        return;
    std::vector<float> out(size_t(kChunkFrames) * kChannels);
    // Reads until done so that every stage, Finish included, runs once. The output is thrown away.
    while (!reader.IsDone())
        reader.Read(out.data(), kChunkFrames);
}
