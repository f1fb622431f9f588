#include "cAudioFileWriter.h"

#include "FileReplacement.h"

#include <QFile>

#include <sndfile.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <unistd.h>

cAudioFileWriter::cAudioFileWriter() = default;

cAudioFileWriter::~cAudioFileWriter() {
    Abandon();
}

bool cAudioFileWriter::fail(const QString& error) {
    if (m_error.isEmpty())
        m_error = error;
    Abandon();
    return false;
}

bool cAudioFileWriter::Create(const QString& path, const AudioFileFormat& format) {
    Abandon();
    m_error.clear();
    m_frames = 0;
    SF_INFO info{};
    info.format = format.SndFileFormat();
    info.samplerate = format.SampleRate;
    info.channels = format.Channels;
    if (!format.IsWritable())
        return fail(QStringLiteral("the format '%1' cannot be written").arg(format.ToText()));
    m_replacement = std::make_unique<FileReplacement>();
    m_fd = m_replacement->addOpen(path);
    if (m_fd < 0)
        return fail(m_replacement->errorString());
    m_file = sf_open_fd(m_fd, SFM_WRITE, &info, SF_FALSE);
    // Block-coded audio is padded to whole blocks; other headers count every frame.
    m_exactLength = format.FormatType == AudioFileFormat::kFlac ||
                    (format.FormatType == AudioFileFormat::kWave &&
                     format.FormatTag != AudioFileFormat::kTagImaAdpcm);
    if (!m_file)
        return fail(QString::fromUtf8(sf_strerror(nullptr)));
    // Samples past full scale (a gain) are cut off rather than wrapped round.
    sf_command(m_file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    if (format.Compression > 0) {
        double level = 1.0 - std::min(format.Compression, 100) / 100.0;
        sf_command(m_file, SFC_SET_COMPRESSION_LEVEL, &level, sizeof(level));
    }
    return true;
}

bool cAudioFileWriter::Write(const float* frames, qint64 count) {
    if (!m_file)
        return false;
    if (count <= 0)
        return true;
    const sf_count_t written = sf_writef_float(m_file, frames, count);
    m_frames += written;
    if (written != count)
        return fail(QStringLiteral("cannot write: ") + QString::fromUtf8(sf_strerror(m_file)));
    return true;
}

void cAudioFileWriter::CopyTagsFrom(const QString& sourcePath) {
    if (!m_file)
        return;
    SF_INFO info{};
    SNDFILE* source = sf_open(QFile::encodeName(sourcePath).constData(), SFM_READ, &info);
    if (!source)
        return;
    for (int tag = SF_STR_FIRST; tag <= SF_STR_LAST; ++tag) {
        if (const char* text = sf_get_string(source, tag); text && *text)
            sf_set_string(m_file, tag, text);
    }
    sf_close(source);
}

bool cAudioFileWriter::Finish() {
    if (!m_file)
        return false;
    // The header is filled in as the file closes; a disk that is full by then fails it.
    sf_write_sync(m_file);
    const int closed = sf_close(m_file);
    m_file = nullptr;
    int error = closed == 0 ? 0 : EIO;
    if (error == 0 && ::fsync(m_fd) != 0 && errno != EINVAL)
        error = errno;
    if (error == 0 && m_exactLength && !holdsWrittenFrames())
        error = EIO;
    if (::close(m_fd) != 0 && error == 0)
        error = errno;
    m_fd = -1;
    if (error != 0)
        return fail(QStringLiteral("cannot complete the file: ") +
                    QString::fromLocal8Bit(std::strerror(error)));
    if (!m_replacement->commit())
        return fail(m_replacement->errorString());
    m_replacement.reset();
    return true;
}

// The header, filled in last, must tell of every frame that went in.
bool cAudioFileWriter::holdsWrittenFrames() const {
    if (::lseek(m_fd, 0, SEEK_SET) != 0)
        return false;
    SF_INFO info{};
    SNDFILE* check = sf_open_fd(m_fd, SFM_READ, &info, SF_FALSE);
    if (!check)
        return false;
    sf_close(check);
    return info.frames == m_frames;
}

void cAudioFileWriter::Abandon() {
    if (m_file)
        sf_close(m_file);
    m_file = nullptr;
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_replacement.reset(); // removes what was written beside the path
}
