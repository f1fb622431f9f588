/*
 * Records stereo 16-bit 48 kHz audio into a temporary WAV file for a cart. Load opens the file and
 * cues, and Record and Pause alternate. Close ends the recording, keeps it or deletes it, and
 * reports through the event raiser. With silent input no device is opened; silence as long as the
 * elapsed clock time is written when each stretch ends. A kept recording is imported into the item
 * store, or without one becomes an item that uses the file itself.
 */
#include "cRecorder.h"

#include "Clock.h"
#include "DataRoot.h"
#include "LogSink.h"
#include "MessageBox.h"
#include "PlayerCodes.h"
#include "cHDItem.h"

#include <QAudioSource>
#include <QDir>
#include <QFile>
#include <QMediaDevices>

#include <sndfile.h>

#include <vector>

using namespace PlayerCodes;

namespace {

// Both the input format and the file format use this rate and channel count, so bytes map straight
// to frames.
constexpr int kRate = 48000;
constexpr int kChannels = 2;

} // namespace

cRecorder::cRecorder(bool silentInput, EventRaiser raise)
    : m_silentInput(silentInput), m_raise(std::move(raise)), m_status(kRecorderIdle) {}

// A file still named here was never kept, so it is removed.
cRecorder::~cRecorder() {
    stopInput();
    if (m_output)
        sf_close(m_output);
    if (!m_file.isEmpty())
        QFile::remove(m_file);
}

bool cRecorder::Load(const HDItemPtr& item, [[maybe_unused]] IAudioFormat* format,
                     [[maybe_unused]] int number, [[maybe_unused]] float startPosition,
                     [[maybe_unused]] int options) {
    // Only an idle recorder can load; a second Load before Close fails.
    if (!item || m_status != kRecorderIdle)
        return false;
    const QString folder = DataRoot::tempFolder();
    QDir().mkpath(folder);
    // The cart reference and a millisecond timestamp make each file name unique.
    m_file = QStringLiteral("%1/recording-%2-%3.wav")
                 .arg(folder, item->Reference(),
                      Clock::now().toString(QStringLiteral("yyyyMMddhhmmsszzz")));
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = kChannels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    m_output = sf_open(QFile::encodeName(m_file).constData(), SFM_WRITE, &info);
    // If the file cannot be opened, the recorder stays idle with no file name.
    if (!m_output) {
        LogSink::Write(QStringLiteral("Recorder cannot write '%1'").arg(m_file));
        m_file.clear();
        return false;
    }
    m_item = item;
    m_recordedItem.reset();
    m_description = QStringLiteral("Cart %1 - %2").arg(item->Reference(), item->Title());
    m_framesWritten = 0;
    m_clockFrames = 0;
    m_status = kRecorderCued;
    return true;
}

bool cRecorder::openInput() {
    // Silent input only marks when this stretch began; its frames are written in stopInput.
    if (m_silentInput) {
        m_clockStartMs = Clock::monotonicMs();
        return true;
    }
    QAudioFormat format;
    format.setSampleRate(kRate);
    format.setChannelCount(kChannels);
    format.setSampleFormat(QAudioFormat::Int16);
    m_source = std::make_unique<QAudioSource>(QMediaDevices::defaultAudioInput(), format);
    // If the device cannot start, Record fails and the status stays as it was.
    m_input = m_source->start();
    if (!m_input)
        return false;
    QObject::connect(m_input, &QIODevice::readyRead, m_input, [this] { takeInput(); });
    return true;
}

void cRecorder::takeInput() {
    if (!m_input || !m_output)
        return;
    const QByteArray data = m_input->readAll();
    std::vector<short> samples(static_cast<size_t>(data.size()) / sizeof(short));
    std::memcpy(samples.data(), data.constData(), samples.size() * sizeof(short));
    // 19200 bytes are 9600 samples, which are 4800 stereo frames, or 0.1 s.
    m_framesWritten +=
        sf_writef_short(m_output, samples.data(), sf_count_t(samples.size() / kChannels));
}

void cRecorder::writeSilenceUpToClock() {
    // Earlier stretches plus this one: 250 ms at 48000 Hz adds 12000 frames.
    const qint64 frames = m_clockFrames + (Clock::monotonicMs() - m_clockStartMs) * kRate / 1000;
    std::vector<short> silence(4096 * kChannels, 0);
    while (m_framesWritten < frames) {
        // Silence is written at most 4096 frames at a time.
        const sf_count_t step = std::min<sf_count_t>(4096, frames - m_framesWritten);
        m_framesWritten += sf_writef_short(m_output, silence.data(), step);
    }
    // The total becomes the base for the next stretch; openInput restarts the stretch clock.
    m_clockFrames = frames;
}

void cRecorder::stopInput() {
    if (m_silentInput) {
        // Silence is written only when a recording stretch ends.
        if (m_status == kRecorderRecording && m_output)
            writeSilenceUpToClock();
        return;
    }
    if (m_source) {
        // Audio still buffered is written before the device stops.
        takeInput();
        m_source->stop();
    }
    m_input = nullptr;
    m_source.reset();
}

bool cRecorder::Record() {
    if (m_status != kRecorderCued && m_status != kRecorderPaused)
        return false;
    // The started event is raised only on the first Record after Load, not after a pause.
    const bool first = m_status == kRecorderCued;
    if (!openInput())
        return false;
    m_status = kRecorderRecording;
    if (first)
        m_raise(kRecorderEventStarted, m_item->Reference(), 0.0f, m_description);
    return true;
}

bool cRecorder::Pause() {
    if (m_status != kRecorderRecording)
        return false;
    stopInput();
    m_status = kRecorderPaused;
    return true;
}

float cRecorder::RecordedLength() const {
    // This is in seconds: 96000 frames is 2.0 s.
    return float(m_framesWritten) / kRate;
}

bool cRecorder::keep() {
    if (m_store) {
        // With a store, m_file stays set, so Close deletes the recorded file after the import.
        if (!m_store->ImportFile(m_item->Reference(), m_file))
            return false;
        m_recordedItem = m_store->GetItem(m_item->Reference());
        return m_recordedItem != nullptr;
    }
    CartRecord record;
    record.Reference = m_item->Reference();
    record.Title = m_item->Title();
    m_recordedItem = std::make_shared<cHDItem>(record, m_file, RecordedLength());
    // Without a store, the file name is cleared, so Close leaves the file for the item.
    m_file.clear(); // the item now uses the file
    return true;
}

QString cRecorder::notStoredReason() const {
    const QString reason = m_store ? m_store->LastFailure() : QString();
    // A store without a stated reason gets a general one.
    return reason.isEmpty() ? QStringLiteral("the store could not give it back as the cart's item")
                            : reason;
}

bool cRecorder::Close(int saveMode) {
    if (m_status == kRecorderIdle)
        return false;
    stopInput();
    // The file is closed before it is imported or deleted.
    sf_close(m_output);
    m_output = nullptr;
    // With nobody there to say (the program is ending, before the question or while it was on
    // screen) it is neither stored nor thrown away.
    bool unanswered = false;
    const bool asked = saveMode == kSaveAsk;
    if (asked) {
        const std::optional<MessageBox::Answer> answer =
            MessageBox::ask(QStringLiteral("Do you want to keep the recording for cart %1?")
                                .arg(m_item->Reference()),
                            MessageBox::Buttons::YesNo);
        unanswered = !answer;
        // An answer of No, or no answer, means discard, but unanswered keeps the file.
        saveMode = answer == MessageBox::Answer::Yes ? kSaveKeep : kSaveDiscard;
    }
    const bool kept = saveMode == kSaveKeep && keep();
    // A recording that was to be kept but could not be stored stays where it was recorded.
    const bool lost = saveMode == kSaveKeep && !kept;
    // A lost or unanswered recording keeps its file, and the log names where it is.
    if (lost || unanswered) {
        const QString text =
            QStringLiteral("The recording for cart %1 %2; it is kept in '%3'")
                .arg(m_item->Reference(),
                     lost ? QStringLiteral("could not be stored: ") + notStoredReason()
                          : QStringLiteral("was not stored, as nobody was there to say whether "
                                           "to keep it"),
                     m_file);
        LogSink::Write(text);
        // Whoever answered that it be kept is told why it was not.
        if (lost && asked)
            MessageBox::show(text, MessageBox::Buttons::Ok, MessageBox::Icon::Exclamation);
    } else if (!m_file.isEmpty()) {
        QFile::remove(m_file);
    }
    m_file.clear();
    m_status = kRecorderIdle;
    const QString reference = m_item->Reference();
    m_item.reset();
    // Value1 is 1 if the recording was kept and 0 otherwise; the item is already released.
    m_raise(kRecorderEventClosed, reference, kept ? 1.0f : 0.0f, m_description);
    // Only a recording that was to be kept but could not be stored counts as failure.
    return !lost;
}
