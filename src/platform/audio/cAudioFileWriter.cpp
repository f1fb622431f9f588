#include "cAudioFileWriter.h"

#include "FileReplacement.h"
#include "FileWrite.h"

#include <QFile>

#include <sndfile.h>

#include <algorithm>
#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

// The file being written, and the first error that a write to it met: encoders that buffer
// their output answer for the frames they took, not for the bytes that reached the disk.
struct AudioFileOutput {
    int fd = -1;
    int error = 0;
};

namespace {

// IMA ADPCM pads the audio to whole blocks, of at most this many frames.
constexpr qint64 kLongestBlockFrames = 4089;

AudioFileOutput& outputOf(void* user) {
    return *static_cast<AudioFileOutput*>(user);
}

sf_count_t outputLength(void* user) {
    struct stat info {};
    return ::fstat(outputOf(user).fd, &info) == 0 ? sf_count_t(info.st_size) : -1;
}

sf_count_t outputSeek(sf_count_t offset, int whence, void* user) {
    return ::lseek(outputOf(user).fd, offset, whence);
}

sf_count_t outputRead(void* data, sf_count_t count, void* user) {
    const ssize_t got = ::read(outputOf(user).fd, data, size_t(count));
    return got < 0 ? 0 : got;
}

// The encoder is always told that its bytes went in: the first error is kept here, and the
// writer gives the file up on it after the call, while the encoder goes on to a close that frees
// all it holds. (Told of a failed first page, libsndfile's Ogg Vorbis encoder sets its stream up
// once more as it closes and never frees the first.)
sf_count_t outputWrite(const void* data, sf_count_t count, void* user) {
    AudioFileOutput& output = outputOf(user);
    if (output.error != 0)
        return count; // the file is given up already
    int error = 0;
    const qsizetype written = FileWrite::writeAll(
        output.fd, QByteArray::fromRawData(static_cast<const char*>(data), qsizetype(count)),
        &error);
    if (written != count)
        output.error = error != 0 ? error : EIO;
    return count;
}

sf_count_t outputTell(void* user) {
    return ::lseek(outputOf(user).fd, 0, SEEK_CUR);
}

SF_VIRTUAL_IO outputCalls() {
    return {outputLength, outputSeek, outputRead, outputWrite, outputTell};
}

} // namespace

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

bool cAudioFileWriter::outputFailed() {
    if (m_output->error == 0)
        return false;
    fail(QStringLiteral("cannot write: ") + FileWrite::errorText(m_output->error));
    return true;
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
    m_output = std::make_unique<AudioFileOutput>();
    m_output->fd = m_replacement->addOpen(path);
    if (m_output->fd < 0)
        return fail(m_replacement->errorString());
    SF_VIRTUAL_IO calls = outputCalls();
    m_file = sf_open_virtual(&calls, SFM_WRITE, &info, m_output.get());
    m_paddedToBlocks = format.FormatType == AudioFileFormat::kWave &&
                       format.FormatTag == AudioFileFormat::kTagImaAdpcm;
    if (!m_file)
        return fail(QString::fromUtf8(sf_strerror(nullptr)));
    // Samples past full scale (a gain) are cut off rather than wrapped round.
    sf_command(m_file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    if (format.Compression > 0) {
        double level = 1.0 - std::min(format.Compression, 100) / 100.0;
        sf_command(m_file, SFC_SET_COMPRESSION_LEVEL, &level, sizeof(level));
    }
    return !outputFailed();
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
    return !outputFailed();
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
    // The encoder's last blocks and the header go out as the file closes; a disk that is full
    // by then fails it.
    sf_write_sync(m_file);
    const int closed = sf_close(m_file);
    m_file = nullptr;
    if (outputFailed())
        return false;
    if (closed != 0)
        return fail(QStringLiteral("cannot complete the file: ") +
                    QString::fromUtf8(sf_error_number(closed)));
    if (const qint64 inFile = framesReadBack(); !holdsWrittenFrames(inFile))
        return fail(QStringLiteral("the finished file holds %1 frames of the %2 written")
                        .arg(inFile)
                        .arg(m_frames));
    const int error = FileWrite::syncAndClose(m_output->fd);
    m_output->fd = -1;
    if (error != 0)
        return fail(QStringLiteral("cannot complete the file: ") + FileWrite::errorText(error));
    if (!m_replacement->commit())
        return fail(m_replacement->errorString());
    m_replacement.reset();
    return true;
}

// The length the finished file's header gives, as every reader of it will see it; -1 when it
// cannot be read as audio.
qint64 cAudioFileWriter::framesReadBack() const {
    if (::lseek(m_output->fd, 0, SEEK_SET) != 0)
        return -1;
    SF_INFO info{};
    SNDFILE* check = sf_open_fd(m_output->fd, SFM_READ, &info, SF_FALSE);
    if (!check)
        return -1;
    sf_close(check);
    return info.frames;
}

bool cAudioFileWriter::holdsWrittenFrames(qint64 framesInFile) const {
    if (m_paddedToBlocks)
        return framesInFile >= m_frames && framesInFile < m_frames + kLongestBlockFrames;
    return framesInFile == m_frames;
}

void cAudioFileWriter::Abandon() {
    if (m_file)
        sf_close(m_file);
    m_file = nullptr;
    if (m_output && m_output->fd >= 0)
        ::close(m_output->fd);
    m_output.reset();
    m_replacement.reset(); // removes what was written beside the path
}
