#pragma once

#include "AudioFileFormat.h"

#include <QString>

#include <memory>

class FileReplacement;
struct AudioFileOutput;
struct sf_private_tag;

// Writes a new audio file beside where it goes and puts it in place only when it is complete:
// a write that fails (a full disk), an abandoned file or a stop halfway leave no part of it,
// and whatever stood at the path before stays as it was until then. Every byte an encoder
// hands over is checked as it is written, and the finished file's length is read back against
// the frames written before it takes its place.
class cAudioFileWriter {
public:
    cAudioFileWriter();
    ~cAudioFileWriter(); // abandons a file that was not finished
    cAudioFileWriter(const cAudioFileWriter&) = delete;
    cAudioFileWriter& operator=(const cAudioFileWriter&) = delete;

    bool Create(const QString& path, const AudioFileFormat& format);
    bool IsOpen() const { return m_file != nullptr; }
    // Interleaved frames of the format's channels; false when not all of them went in.
    bool Write(const float* frames, qint64 count);
    // The source's title, artist and other texts go into the file as well.
    void CopyTagsFrom(const QString& sourcePath);
    // Closes the file and puts it in place; false when it could not be completed.
    bool Finish();
    void Abandon();

    qint64 FramesWritten() const { return m_frames; }
    const QString& ErrorText() const { return m_error; }

private:
    bool fail(const QString& error);
    bool outputFailed();
    qint64 framesReadBack() const;
    bool holdsWrittenFrames(qint64 framesInFile) const;

    std::unique_ptr<FileReplacement> m_replacement;
    std::unique_ptr<AudioFileOutput> m_output;
    sf_private_tag* m_file = nullptr;
    qint64 m_frames = 0;
    bool m_paddedToBlocks = false;
    QString m_error;
};
