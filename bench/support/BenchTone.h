#pragma once

#include "AudioTestFiles.h"

#include <QDirIterator>
#include <QFile>

#include <sndfile.h>

#include <cmath>
#include <numbers>

// What a bench's programs start where a recorder at the sink's monitor hears them: a tone that
// begins at full level on its first frame, so that the recorder times its onset to the frame, and
// that lasts long enough to be held to its whole length; silence follows it.
namespace BenchTone {

inline constexpr double kToneSeconds = 0.15;
inline constexpr qint64 kToneNs = qint64(kToneSeconds * 1e9);

// The tone, then silence, seconds long.
inline bool Write(const QString& path, double seconds, int sampleRate, int channels) {
    const auto toneFrames = qint64(kToneSeconds * sampleRate);
    return !AudioTestFiles::WriteWav(path, seconds, sampleRate, channels, [&](qint64 frame, int) {
                return frame < toneFrames ? 0.1f * float(std::sin(2.0 * std::numbers::pi * 440.0 *
                                                                  double(frame) / sampleRate))
                                          : 0.0f;
            }).isEmpty();
}

// Every cart's audio under a program's data root becomes the tone, then silence to the cart's
// own length, in the cart's own format.
inline bool WriteOverCarts(const QString& root) {
    QDirIterator wav(root, {QStringLiteral("*.wav"), QStringLiteral("*.WAV")}, QDir::Files,
                     QDirIterator::Subdirectories);
    bool written = true;
    while (wav.hasNext()) {
        const QString path = wav.next();
        SF_INFO info{};
        SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
        if (!file)
            return false;
        sf_close(file);
        written = written && Write(path, double(info.frames) / info.samplerate, info.samplerate,
                                   info.channels);
    }
    return written;
}

} // namespace BenchTone
