#include "cItemReader.h"

namespace {

constexpr qint64 kChunkFrames = 4096;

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
