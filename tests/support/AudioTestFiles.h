#pragma once

#include "cCartStore.h"

#include <QString>

class QFile;

#include <functional>
#include <memory>

// Short audio files and carts for tests of the engine and of everything that plays carts.
namespace AudioTestFiles {

// The value of each sample of a generated file, from -1 to 1, by frame and channel.
using Sample = std::function<float(qint64 frame, int channel)>;

// A 16-bit WAV file of the samples, with a title tag when one is given; returns the path, empty
// when it cannot be written.
QString WriteWav(const QString& path, double seconds, int sampleRate, int channels,
                 const Sample& sample, const QString& title = QString());
// A WAV file of a quiet tone; returns the path.
QString WriteWav(const QString& path, double seconds, int sampleRate = 48000, int channels = 2);

// Plays on the silent output from now on (the default of every later engine in this test).
void UseSilentOutput();

} // namespace AudioTestFiles

// A cart store in the test's data root whose carts are generated WAV files.
class TemporaryCartStore {
public:
    TemporaryCartStore();

    cCartStore& Store() { return *m_store; }
    // Registers cart reference with a new file of that length; extro and intro in seconds.
    bool AddCart(const QString& reference, double seconds, const QString& title = QString(),
                 double extroPoint = 0.0, double introEnd = 0.0, int sampleRate = 48000,
                 int channels = 2);
    // Registers cart reference with a file of silence of that length.
    bool AddSilentCart(const QString& reference, double seconds);
    // Registers a cart whose file in the store is a link to the target cart's file there, as a
    // take kept once.
    bool AddLinkedCart(const QString& reference, const QString& target);
    // Registers a cart whose file does not exist.
    bool AddMissingCart(const QString& reference, const QString& title = QString());
    // Adds records of other carts (from 50000 on) until the catalogue holds at least that many
    // bytes: a nearly full disk then takes a short cart's audio, but not the catalogue.
    bool GrowCatalogue(qint64 bytes);
    // Adds the records of `count` carts from `first` on, without audio, to the end of the
    // catalogue file, as another program writes it.
    bool AddCatalogueRecords(int first, int count);
    QString Folder() const { return m_folder; }

private:
    // Appends records of carts from `first` on while `more` says so.
    bool appendRecords(int first, const std::function<bool(const QFile&, int added)>& more);
    bool addCartOfFile(const QString& reference, const QString& file, const QString& title,
                       double extroPoint, double introEnd);

    QString m_folder;
    std::unique_ptr<cCartStore> m_store;
};
