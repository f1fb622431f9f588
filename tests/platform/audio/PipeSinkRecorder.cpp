/*
 * Records what a sound server's pipe sink writes by reading the sink's FIFO on a background
 * thread. ForSink asks the server for the sink's pipe path and sample format, and then builds the
 * recorder. The constructor opens the pipe, drains whatever it already held, and starts a reader
 * that calls readAll every kReadEveryMs until a byte arrives on the stop pipe. readAll turns whole
 * frames into floats for LoudStretches and, under m_mutex, notes how many frames had been read and
 * when. ReadUntil waits on that time, and SoundsBetween dates the loud stretches from those notes.
 */
#include "PipeSinkRecorder.h"

#include "Clock.h"
#include "SoundServerQuery.h"
#include "ThreadHandOff.h"

#include <QDeadlineTimer>
#include <QFile>

#include <pulse/introspect.h>
#include <pulse/proplist.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

namespace {

// The reader catches up this often; the pipe holds far more than that.
constexpr int kReadEveryMs = 5;
// At 48000 Hz stereo S16 (4 bytes a frame), the 1 MiB pipe holds about 5.4 s of audio.
constexpr int kPipeBytes = 1 << 20;
constexpr int kReadBytes = 1 << 16;

struct PipeSink {
    QString Path;
    PipeSinkRecorder::Sample Sample;
    int Rate;
    int Channels;
};

// Only native-endian S16, S32 and float formats map to a Sample; any other format gives nullopt,
// so pipeSinkNamed passes that sink over.
std::optional<PipeSinkRecorder::Sample> sampleOf(pa_sample_format_t format) {
    switch (format) {
    case PA_SAMPLE_S16NE:
        return PipeSinkRecorder::Sample::S16;
    case PA_SAMPLE_S32NE:
        return PipeSinkRecorder::Sample::S32;
    case PA_SAMPLE_FLOAT32NE:
        return PipeSinkRecorder::Sample::Float32;
    default:
        return std::nullopt;
    }
}

int bytesOf(PipeSinkRecorder::Sample sample) {
    return sample == PipeSinkRecorder::Sample::S16 ? 2 : 4;
}

// found stays empty unless the callback sees a module-pipe-sink sink that has both a device string
// (its pipe path) and a readable format. The callback captures nothing so that it converts to
// pa_sink_info_cb_t, and it reaches found through the userdata pointer.
std::optional<PipeSink> pipeSinkNamed(const QByteArray& sinkName, const QByteArray& server) {
    std::optional<PipeSink> found;
    const pa_sink_info_cb_t described = [](pa_context*, const pa_sink_info* info, int, void* into) {
        if (!info || !info->driver || !QByteArray(info->driver).contains("module-pipe-sink"))
            return;
        const char* path = pa_proplist_gets(info->proplist, PA_PROP_DEVICE_STRING);
        const auto sample = sampleOf(info->sample_spec.format);
        if (path && sample)
            *static_cast<std::optional<PipeSink>*>(into) =
                PipeSink{QFile::decodeName(path), *sample, int(info->sample_spec.rate),
                         int(info->sample_spec.channels)};
    };
    const QByteArray name = sinkName.isEmpty() ? QByteArray("@DEFAULT_SINK@") : sinkName;
    SoundServerQuery::Ask(
        [&](pa_context* context) {
            return pa_context_get_sink_info_by_name(context, name.constData(), described, &found);
        },
        SoundServerQuery::kTimeoutMs, server);
    return found;
}

} // namespace

std::unique_ptr<PipeSinkRecorder> PipeSinkRecorder::ForSink(const QByteArray& sinkName,
                                                            const QByteArray& server) {
    const std::optional<PipeSink> sink = pipeSinkNamed(sinkName, server);
    if (!sink)
        return nullptr;
    auto recorder =
        std::make_unique<PipeSinkRecorder>(sink->Path, sink->Sample, sink->Rate, sink->Channels);
    // A constructor that fails to open either pipe leaves m_pipe at -1 rather than throwing, so a
    // recorder that cannot read is dropped here.
    return recorder->IsReading() ? std::move(recorder) : nullptr;
}

PipeSinkRecorder::PipeSinkRecorder(const QString& path, Sample sample, int rate, int channels)
    : m_sample(sample), m_rate(rate), m_channels(channels),
      m_frameBytes(bytesOf(sample) * channels), m_stretches(kGapNs * rate / 1'000'000'000) {
    // O_NONBLOCK keeps the FIFO open from waiting for a writer, and it makes reads of an empty
    // pipe fail with EAGAIN instead of blocking.
    const int pipe = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (pipe < 0)
        return;
    // m_stop is a self-pipe: a byte written to m_stop[1] wakes the reader's poll on m_stop[0].
    if (::pipe2(m_stop, O_CLOEXEC) != 0) {
        ::close(pipe);
        return;
    }
    // Room for seconds of a busy machine's holding the reader back: a full pipe drops frames.
    ::fcntl(pipe, F_SETPIPE_SZ, kPipeBytes);
    // What the pipe held already was rendered before this recorder began.
    char discarded[kReadBytes];
    while (::read(pipe, discarded, sizeof discarded) > 0) {
    }
    m_pipe = pipe;
    // The do-while reads once before the first poll. A poll timeout returns 0 and the loop goes
    // on; the stop byte, or a poll error, ends it.
    m_reader = std::thread([this] {
        pollfd stop{m_stop[0], POLLIN, 0};
        do
            readAll();
        while (::poll(&stop, 1, kReadEveryMs) == 0);
    });
}

PipeSinkRecorder::~PipeSinkRecorder() {
    // The reader is joinable only when both pipes opened. The write is retried on EINTR so the
    // join cannot wait forever.
    if (m_reader.joinable()) {
        const char stop = 0;
        while (::write(m_stop[1], &stop, 1) < 0 && errno == EINTR) {
        }
        m_reader.join();
    }
    for (const int fd : {m_pipe, m_stop[0], m_stop[1]}) {
        if (fd >= 0)
            ::close(fd);
    }
}

void PipeSinkRecorder::readAll() {
    // All the sink wrote before this moment is read below.
    const qint64 startedNs = Clock::steadyNs();
    // Bytes are appended after the cut frame kept from the last call. Reads continue until read
    // returns 0, or fails with anything but EINTR, such as EAGAIN once the pipe is drained.
    QByteArray bytes = m_partial;
    for (;;) {
        const qsizetype had = bytes.size();
        bytes.resize(had + kReadBytes);
        const ssize_t got = ::read(m_pipe, bytes.data() + had, kReadBytes);
        bytes.resize(had + std::max<ssize_t>(got, 0));
        if (got == 0 || (got < 0 && errno != EINTR))
            break;
    }
    // With 4-byte frames, 10 bytes give 2 frames, and the remaining 2 bytes wait in m_partial.
    const qint64 frames = bytes.size() / m_frameBytes;
    m_partial = bytes.mid(frames * m_frameBytes);
    const ThreadHandOff::OrderedLock lock(m_mutex);
    take(bytes.constData(), frames);
    if (frames > 0)
        m_reads.push_back({m_stretches.Frames(), Clock::steadyNs()});
    // This is set even when nothing was read, because an empty pipe still shows that the sink
    // wrote nothing before startedNs.
    m_readUntilNs = startedNs;
}

void PipeSinkRecorder::take(const char* bytes, qint64 frames) {
    std::vector<float> samples(size_t(frames * m_channels));
    for (size_t i = 0; i < samples.size(); ++i) {
        const char* at = bytes + i * size_t(bytesOf(m_sample));
        if (m_sample == Sample::S16) {
            qint16 value;
            std::memcpy(&value, at, sizeof value);
            samples[i] = float(value) / 32768.0f;
        } else if (m_sample == Sample::S32) {
            qint32 value;
            std::memcpy(&value, at, sizeof value);
            // The division is done in double because float cannot hold 2^31-scale values exactly.
            // memcpy avoids unaligned reads from the byte buffer.
            samples[i] = float(double(value) / 2147483648.0);
        } else
            std::memcpy(&samples[i], at, sizeof(float));
    }
    m_stretches.Take(samples.data(), frames, m_channels);
}

// The lock is dropped before sleeping so the reader can advance m_readUntilNs. A wait that is
// already met returns true even with a zero timeout.
bool PipeSinkRecorder::ReadUntil(qint64 untilNs, int timeoutMs) const {
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        {
            const ThreadHandOff::OrderedLock lock(m_mutex);
            if (m_readUntilNs >= untilNs)
                return true;
        }
        if (deadline.hasExpired() || !IsReading())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(kReadEveryMs));
    }
}

// The caller must hold m_mutex. Example: a read ending at frame 4800 at time T at 48000 Hz dates
// frame 2400 at T - 50 ms. A frame past every read gets the last read's time, or 0 if there were
// no reads.
qint64 PipeSinkRecorder::nsOf(qint64 frame) const {
    // Dated against the first read that took it: the frames up to that read's last were
    // rendered one after another, the last just before the read.
    const auto read = std::lower_bound(m_reads.begin(), m_reads.end(), frame,
                                       [](const Read& r, qint64 f) { return r.EndFrame < f; });
    if (read == m_reads.end())
        return m_reads.empty() ? 0 : m_reads.back().Ns;
    return read->Ns - (read->EndFrame - frame) * 1'000'000'000 / m_rate;
}

std::vector<PipeSinkRecorder::Span> PipeSinkRecorder::SoundsBetween(qint64 fromNs,
                                                                    qint64 toNs) const {
    const ThreadHandOff::OrderedLock lock(m_mutex);
    std::vector<Span> found;
    for (const LoudStretches::Stretch& stretch : m_stretches.All()) {
        if (!stretch.Loud)
            continue;
        // Its length is exact: the frames rendered.
        const qint64 startNs = nsOf(stretch.FirstFrame);
        const Span span{startNs,
                        startNs + (stretch.EndFrame - stretch.FirstFrame) * 1'000'000'000 / m_rate};
        // The overlap test is strict, so a sound ending exactly at fromNs is left out.
        if (span.EndNs > fromNs && span.StartNs < toNs)
            found.push_back(span);
    }
    return found;
}
