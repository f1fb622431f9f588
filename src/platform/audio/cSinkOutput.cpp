#include "cSinkOutput.h"

#include <QAudioFormat>
#include <QAudioSink>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int kChannels = 2;
constexpr double kBufferSeconds = 0.1;

QString errorName(QAudio::Error error) {
    switch (error) {
    case QAudio::OpenError:
        return QStringLiteral("the device could not be opened");
    case QAudio::IOError:
        return QStringLiteral("the device stopped taking audio");
    case QAudio::UnderrunError:
        return QStringLiteral("the device ran out of audio");
    case QAudio::FatalError:
        return QStringLiteral("the device is gone");
    default:
        return QStringLiteral("no error");
    }
}

QAudioFormat formatOf(int sampleRate, QAudioFormat::SampleFormat sampleFormat) {
    QAudioFormat format;
    format.setSampleRate(sampleRate);
    format.setChannelCount(kChannels);
    format.setSampleFormat(sampleFormat);
    return format;
}

} // namespace

cSinkOutput::cSinkOutput(cStreamMixer& mixer, const QAudioDevice& device, int sampleRate,
                         std::function<void(const QString&)> failed)
    : m_mixer(mixer), m_device(device), m_sampleRate(sampleRate), m_failed(std::move(failed)) {}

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
            m_error = QStringLiteral("it takes no stereo at %1 Hz").arg(m_sampleRate);
            return false;
        }
    }
    open(QIODevice::ReadOnly);
    m_sink = std::make_unique<QAudioSink>(m_device, format);
    m_sink->setBufferSize(format.bytesForDuration(qint64(kBufferSeconds * 1e6)));
    m_sink->start(this);
    if (m_sink->error() != QAudio::NoError || m_sink->state() == QAudio::StoppedState) {
        m_error = errorName(m_sink->error());
        return false;
    }
    connect(m_sink.get(), &QAudioSink::stateChanged, this, &cSinkOutput::stateChanged);
    return true;
}

void cSinkOutput::stateChanged() {
    if (m_sink->state() != QAudio::StoppedState)
        return;
    const QAudio::Error error = m_sink->error();
    if (error == QAudio::NoError || error == QAudio::UnderrunError)
        return;
    disconnect(m_sink.get(), nullptr, this, nullptr);
    m_error = errorName(error);
    m_failed(m_error);
    deleteLater();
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
