#include "cSinkOutput.h"

#include "LogSink.h"

#include <QAudioFormat>
#include <QAudioSink>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int kChannels = 2;
constexpr double kBufferSeconds = 0.1;

QAudioFormat formatOf(int sampleRate, QAudioFormat::SampleFormat sampleFormat) {
    QAudioFormat format;
    format.setSampleRate(sampleRate);
    format.setChannelCount(kChannels);
    format.setSampleFormat(sampleFormat);
    return format;
}

} // namespace

cSinkOutput::cSinkOutput(cStreamMixer& mixer, const QAudioDevice& device, int sampleRate)
    : m_mixer(mixer), m_device(device), m_sampleRate(sampleRate) {}

cSinkOutput::~cSinkOutput() {
    if (m_sink)
        m_sink->stop();
}

bool cSinkOutput::Start() {
    QAudioFormat format = formatOf(m_sampleRate, QAudioFormat::Float);
    m_floatSamples = m_device.isFormatSupported(format);
    if (!m_floatSamples) {
        format = formatOf(m_sampleRate, QAudioFormat::Int16);
        if (!m_device.isFormatSupported(format)) {
            LogSink::Write(QStringLiteral("Audio device '%1' takes no stereo at %2 Hz")
                               .arg(m_device.description())
                               .arg(m_sampleRate));
            return false;
        }
    }
    open(QIODevice::ReadOnly);
    m_sink = std::make_unique<QAudioSink>(m_device, format);
    m_sink->setBufferSize(format.bytesForDuration(qint64(kBufferSeconds * 1e6)));
    m_sink->start(this);
    return m_sink->error() == QAudio::NoError;
}

qint64 cSinkOutput::readData(char* data, qint64 maxSize) {
    const int bytesPerFrame = kChannels * (m_floatSamples ? int(sizeof(float)) : 2);
    const qint64 frames = maxSize / bytesPerFrame;
    if (frames <= 0)
        return 0;
    m_mix.resize(static_cast<size_t>(frames * kChannels));
    m_mixer.Mix(m_mix.data(), frames);
    if (m_floatSamples) {
        std::memcpy(data, m_mix.data(), m_mix.size() * sizeof(float));
    } else {
        for (size_t i = 0; i < m_mix.size(); ++i) {
            const auto sample = qint16(std::lround(std::clamp(m_mix[i], -1.0f, 1.0f) * 32767.0f));
            std::memcpy(data + i * 2, &sample, 2);
        }
    }
    return frames * bytesPerFrame;
}
