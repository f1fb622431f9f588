#include "cSinkOutput.h"

#include <QAudioFormat>
#include <QAudioSink>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int kChannels = 2;
// What waits in the device ahead of a start; it must outlast one write period on a busy machine.
constexpr qint64 kBufferUs = 20000;
constexpr int kWritePeriodMs = 10;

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
    : m_mixer(mixer), m_device(device), m_sampleRate(sampleRate), m_failed(std::move(failed)) {
    m_timer.setInterval(kWritePeriodMs);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &cSinkOutput::feed);
}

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
    m_bytesPerFrame = format.bytesPerFrame();
    m_sink = std::make_unique<QAudioSink>(m_device, format);
    m_sink->setBufferSize(format.bytesForDuration(kBufferUs));
    m_io = m_sink->start();
    if (!m_io || m_sink->error() != QAudio::NoError || m_sink->state() == QAudio::StoppedState) {
        m_error = errorName(m_sink->error());
        m_sink.reset();
        return false;
    }
    connect(m_sink.get(), &QAudioSink::stateChanged, this, &cSinkOutput::stateChanged);
    m_sink->suspend();
    return true;
}

void cSinkOutput::Wake() {
    if (!m_sink || !m_error.isEmpty())
        return;
    if (m_running) {
        feed();
        return;
    }
    m_running = true;
    m_idleFrames = 0;
    m_sink->resume();
    feed();
    m_timer.start();
}

void cSinkOutput::feed() {
    if (!m_running || !m_sink)
        return;
    const qint64 free = m_sink->bytesFree();
    const qint64 frames = free / m_bytesPerFrame;
    if (frames > 0) {
        const qint64 queued = std::max<qint64>(0, m_sink->bufferSize() - free) / m_bytesPerFrame;
        const bool working = m_mixer.HasWork();
        m_mix.resize(static_cast<size_t>(frames * kChannels));
        m_mixer.Mix(m_mix.data(), frames, queued);
        m_bytes.resize(static_cast<size_t>(frames * m_bytesPerFrame));
        if (m_floatSamples) {
            std::memcpy(m_bytes.data(), m_mix.data(), m_bytes.size());
        } else {
            for (size_t i = 0; i < m_mix.size(); ++i) {
                const auto sample =
                    qint16(std::lround(std::clamp(m_mix[i], -1.0f, 1.0f) * 32767.0f));
                std::memcpy(m_bytes.data() + i * 2, &sample, 2);
            }
        }
        m_io->write(m_bytes.data(), qint64(m_bytes.size()));
        m_idleFrames = working ? 0 : m_idleFrames + frames;
    }
    // Once the end of the last play has gone out behind a buffer of silence, stop writing.
    if (!m_mixer.HasWork() && m_idleFrames * 1000000 >= 2 * kBufferUs * m_sampleRate) {
        m_timer.stop();
        m_running = false;
        m_sink->suspend();
    }
}

void cSinkOutput::stateChanged() {
    if (m_sink->state() != QAudio::StoppedState)
        return;
    const QAudio::Error error = m_sink->error();
    if (error == QAudio::NoError || error == QAudio::UnderrunError)
        return;
    disconnect(m_sink.get(), nullptr, this, nullptr);
    m_timer.stop();
    m_running = false;
    m_error = errorName(error);
    m_failed(m_error);
}
