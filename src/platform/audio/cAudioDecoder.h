#pragma once

#include <QString>

#include <memory>

struct sf_private_tag;

// What a file holds, read from its header.
struct AudioFileInfo {
    qint64 Frames = 0;
    int SampleRate = 0;
    int Channels = 0;
    double Seconds() const { return SampleRate > 0 ? double(Frames) / SampleRate : 0.0; }
};

// Reads an audio file (WAV, FLAC, Ogg, MP3 where the library has it) as interleaved floats.
class cAudioDecoder {
public:
    cAudioDecoder();
    ~cAudioDecoder();
    cAudioDecoder(const cAudioDecoder&) = delete;
    cAudioDecoder& operator=(const cAudioDecoder&) = delete;

    // Only the header: cheap enough for a lookup.
    static bool ReadInfo(const QString& path, AudioFileInfo& info);

    bool Open(const QString& path);
    void Close();
    bool IsOpen() const { return m_file != nullptr; }
    const AudioFileInfo& Info() const { return m_info; }
    QString ErrorText() const { return m_error; }
    // Up to frames frames into buffer (frames * Channels floats); 0 at the end.
    qint64 Read(float* buffer, qint64 frames);
    // The next read starts at this frame; false outside the file.
    bool Seek(qint64 frame);

private:
    sf_private_tag* m_file = nullptr;
    AudioFileInfo m_info;
    QString m_error;
};
