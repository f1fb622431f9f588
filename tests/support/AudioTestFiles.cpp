/*
 * Writes 16-bit PCM WAV files through libsndfile, taking each sample from a function of frame and
 * channel. It also builds a cart store in a TestCarts folder under the data root, whose records
 * point at such files, at links to them, or at files never written. The Add methods write any
 * audio first and then add a record, and return false if either step fails. The catalogue can be
 * padded by appending record text straight to its file. UseSilentOutput sets the engine's default
 * output mode to silent.
 */
#include "AudioTestFiles.h"

#include "DataRoot.h"
#include "cAudioEngine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sndfile.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace AudioTestFiles {

// Returns the path on success, or an empty string when libsndfile cannot open the file;
// addCartOfFile relies on that empty string.
QString WriteWav(const QString& path, double seconds, int sampleRate, int channels,
                 const Sample& sample, const QString& title) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    if (!file)
        return QString();
    if (!title.isEmpty())
        sf_set_string(file, SF_STR_TITLE, title.toUtf8().constData());
    // Seconds are rounded to whole frames; 1.5 s at 44100 Hz gives 66150 frames.
    const auto frames = static_cast<sf_count_t>(std::llround(seconds * sampleRate));
    std::vector<float> block(4096 * static_cast<size_t>(channels));
    for (sf_count_t done = 0; done < frames;) {
        // Frames are written in blocks of at most 4096. For 10000 frames that is 4096, 4096 and
        // then 1808.
        const sf_count_t step = std::min<sf_count_t>(4096, frames - done);
        for (sf_count_t i = 0; i < step; ++i) {
            for (int c = 0; c < channels; ++c)
                block[size_t(i * channels + c)] = sample(done + i, c);
        }
        sf_writef_float(file, block.data(), step);
        done += step;
    }
    sf_close(file);
    return path;
}

QString WriteWav(const QString& path, double seconds, int sampleRate, int channels) {
    // The default signal is a 440 Hz sine at 0.1 amplitude, the same on every channel.
    return WriteWav(path, seconds, sampleRate, channels, [sampleRate](qint64 frame, int) {
        return 0.1f * float(std::sin(2.0 * std::numbers::pi * 440.0 * double(frame) / sampleRate));
    });
}

void UseSilentOutput() {
    cAudioEngine::SetDefaultOutputMode(cAudioEngine::OutputMode::Silent);
}

} // namespace AudioTestFiles

TemporaryCartStore::TemporaryCartStore()
    : m_folder(DataRoot::root() + QStringLiteral("/TestCarts")),
      m_store(std::make_unique<cCartStore>(m_folder + QStringLiteral("/Store"))) {
    // Only the cart folder is made here; the store itself lives in its Store subfolder.
    QDir().mkpath(m_folder);
}

bool TemporaryCartStore::AddCart(const QString& reference, double seconds, const QString& title,
                                 double extroPoint, double introEnd, int sampleRate, int channels) {
    // The audio is written as <reference>.wav directly in the cart folder.
    const QString file = AudioTestFiles::WriteWav(m_folder + QStringLiteral("/") + reference +
                                                      QStringLiteral(".wav"),
                                                  seconds, sampleRate, channels);
    return addCartOfFile(reference, file, title, extroPoint, introEnd);
}

bool TemporaryCartStore::AddSilentCart(const QString& reference, double seconds) {
    const QString file = AudioTestFiles::WriteWav(
        m_folder + QStringLiteral("/") + reference + QStringLiteral(".wav"), seconds, 48000, 2,
        [](qint64, int) { return 0.0f; });
    return addCartOfFile(reference, file, QString(), 0.0, 0.0);
}

bool TemporaryCartStore::addCartOfFile(const QString& reference, const QString& file,
                                       const QString& title, double extroPoint, double introEnd) {
    // An empty name means WriteWav failed, so no record is added.
    if (file.isEmpty())
        return false;
    CartRecord record;
    record.Reference = reference;
    record.File = file;
    // With no title given, the record's title is "Cart " followed by the reference.
    record.Title = title.isEmpty() ? QStringLiteral("Cart ") + reference : title;
    record.ExtroPoint = float(extroPoint);
    record.IntroEnd = float(introEnd);
    return m_store->AddCart(record);
}

bool TemporaryCartStore::AddLinkedCart(const QString& reference, const QString& target) {
    const QString name = reference + QStringLiteral(".wav");
    // The link is made in the store's audio folder with the target's bare file name, so it
    // resolves relative to that folder; the record then names the link only by its file name.
    if (!QFile::link(QFileInfo(m_store->CartFileName(target)).fileName(),
                     m_store->AudioFolder() + QLatin1Char('/') + name))
        return false;
    CartRecord record;
    record.Reference = reference;
    record.File = name;
    record.Title = QStringLiteral("Cart ") + reference;
    return m_store->AddCart(record);
}

bool TemporaryCartStore::AddMissingCart(const QString& reference, const QString& title) {
    // The missing- file is never written, so the record names audio that does not exist.
    return addCartOfFile(
        reference, m_folder + QStringLiteral("/missing-") + reference + QStringLiteral(".wav"),
        title.isEmpty() ? QStringLiteral("Missing ") + reference : title, 0.0, 0.0);
}

bool TemporaryCartStore::appendRecords(int first,
                                       const std::function<bool(const QFile&, int added)>& more) {
    QFile catalogue(m_store->CataloguePath());
    if (!catalogue.open(QIODevice::Append))
        return false;
    // The callback is asked before each record with the count added so far, and appending stops
    // when it returns false. Records are numbered first, first + 1, and so on.
    for (int cart = first; more(catalogue, cart - first); ++cart) {
        const QByteArray record =
            "[" + QByteArray::number(cart) + "]\r\nTitle=Other cart\r\nFile=other.wav\r\n";
        // A short write ends the append with false, and what was already written stays in the
        // catalogue.
        if (catalogue.write(record) != record.size())
            return false;
    }
    return catalogue.flush();
}

bool TemporaryCartStore::GrowCatalogue(qint64 bytes) {
    // The size is checked before each record, so a catalogue already at least bytes long gets
    // nothing, and the last record may take it past bytes.
    return appendRecords(50000, [bytes](const QFile& file, int) { return file.size() < bytes; });
}

bool TemporaryCartStore::AddCatalogueRecords(int first, int count) {
    // A count of 0 appends nothing, but the catalogue is still opened and flushed.
    return appendRecords(first, [count](const QFile&, int added) { return added < count; });
}
