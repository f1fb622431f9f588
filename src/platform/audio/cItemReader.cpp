#include "cItemReader.h"

#include <QDir>
#include <QTemporaryFile>

#include <sndfile.h>

namespace {

constexpr qint64 kChunkFrames = 4096;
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
    const std::vector<float> silence(size_t(kChunkFrames) * 2 * 2, 0.0f);
    const bool written = sf_writef_float(out, silence.data(), kChunkFrames * 2) == kChunkFrames * 2;
    return sf_close(out) == 0 && written;
}

} // namespace

bool cItemReader::Open(const QString& path, int outputRate, double ratio) {
    m_done = true;
    if (!m_decoder.Open(path))
        return false;
    const AudioFileInfo& info = m_decoder.Info();
    m_stretcher.Setup(info.SampleRate, info.Channels, outputRate, ratio, info.Frames);
    m_input.resize(static_cast<size_t>(kChunkFrames * info.Channels));
    m_done = false;
    return true;
}

void cItemReader::ReadChunk(std::vector<float>& out) {
    if (m_done)
        return;
    const qint64 frames =
        m_stretcher.IsComplete() ? 0 : m_decoder.Read(m_input.data(), kChunkFrames);
    if (frames > 0) {
        m_stretcher.Process(m_input.data(), frames, out);
        return;
    }
    // End of the file (or a read error, which ends the item early but in time).
    m_stretcher.Finish(out);
    m_decoder.Close();
    m_done = true;
}

void cItemReader::WarmUp(int outputRate) {
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/warm-up-XXXXXX.wav"));
    cItemReader reader;
    if (!file.open() || !writeSilence(file) ||
        !reader.Open(file.fileName(), outputRate, kWarmUpRatio))
        return;
    std::vector<float> out;
    while (!reader.IsDone()) {
        reader.ReadChunk(out);
        out.clear();
    }
}
