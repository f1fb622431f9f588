/*
 * Wraps libsndfile. openFile opens a path, refuses headers without a rate or channels, and fills
 * AudioFileInfo. ReadInfo closes the handle at once, while Open keeps it in m_file for Read and
 * Seek until Close or destruction.
 */
#include "cAudioDecoder.h"

#include <QFile>

#include <sndfile.h>

namespace {

SNDFILE* openFile(const QString& path, AudioFileInfo& info, QString& error) {
    SF_INFO sfInfo{};
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &sfInfo);
    if (!file) {
        // With a null handle, libsndfile reports the error of the last failed open.
        error = QString::fromUtf8(sf_strerror(nullptr));
        return nullptr;
    }
    if (sfInfo.samplerate <= 0 || sfInfo.channels <= 0) {
        error = QStringLiteral("no audio in the file");
        sf_close(file);
        return nullptr;
    }
    info.Frames = sfInfo.frames;
    info.SampleRate = sfInfo.samplerate;
    info.Channels = sfInfo.channels;
    return file;
}

} // namespace

cAudioDecoder::cAudioDecoder() = default;

cAudioDecoder::~cAudioDecoder() {
    Close();
}

bool cAudioDecoder::ReadInfo(const QString& path, AudioFileInfo& info) {
    QString error;
    SNDFILE* file = openFile(path, info, error);
    if (!file)
        return false;
    sf_close(file);
    return true;
}

bool cAudioDecoder::Open(const QString& path) {
    // Closing first means reopening does not leak the previous handle.
    Close();
    m_error.clear();
    m_info = {};
    m_file = openFile(path, m_info, m_error);
    return m_file != nullptr;
}

void cAudioDecoder::Close() {
    if (m_file)
        sf_close(m_file);
    // Nulling the handle makes a second Close, such as the destructor's, do nothing.
    m_file = nullptr;
}

qint64 cAudioDecoder::Read(float* buffer, qint64 frames) {
    if (!m_file)
        return 0;
    return sf_readf_float(m_file, buffer, frames);
}

bool cAudioDecoder::Seek(qint64 frame) {
    // frame may equal Frames, which places reads at the end, where Read returns 0. sf_seek returns
    // the new offset, so success means equality.
    return m_file && frame >= 0 && frame <= m_info.Frames &&
           sf_seek(m_file, frame, SEEK_SET) == frame;
}
