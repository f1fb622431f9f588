#pragma once

#include "AudioFileFormat.h"

#include <QString>

#include <memory>

class FileReplacement;
struct sf_private_tag;

// Writes a new audio file beside where it goes and puts it in place only when it is complete:
// a write that fails (a full disk), an abandoned file or a stop halfway leave no part of it,
// and whatever stood at the path before stays as it was until then.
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
    bool holdsWrittenFrames() const;

    std::unique_ptr<FileReplacement> m_replacement;
    sf_private_tag* m_file = nullptr;
    int m_fd = -1;
    qint64 m_frames = 0;
    bool m_exactLength = false;
    QString m_error;
};
