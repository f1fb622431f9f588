#pragma once

#include "AudioFileFormat.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class cAudioDecoder;
class cAudioFileWriter;

// Copies stretches of audio files into a new audio file, converting rate, channels and format
// on the way; can normalise a stretch to a peak, drop its quiet start and hold back its last
// seconds to mix them over the start of the next stretch. Each operation answers with a result
// code that GetLastErrorDescription puts into words. The new file takes its place only when it
// is complete: a failure or a cancel leaves nothing of it.
class cCopyAudioFileZPK : public QObject {
    Q_OBJECT
public:
    static constexpr int kNoProblem = 0;
    static constexpr int kSourceInvalid = -1;
    static constexpr int kDestinationInvalid = -2;
    static constexpr int kSampleRateInvalid = -3;
    static constexpr int kChannelsInvalid = -4;
    static constexpr int kSourceNotOpened = -5;
    static constexpr int kStartInvalid = -6;
    static constexpr int kEndInvalid = -7;
    static constexpr int kStartAfterEnd = -8;
    static constexpr int kCompressorNotLoaded = -9;
    static constexpr int kDestinationNotCreated = -10;
    static constexpr int kNoDestinationFormat = -11;
    static constexpr int kFormatTypeInvalid = -12;
    static constexpr int kRetainInvalid = -13;
    static constexpr int kCancelled = -14;

    explicit cCopyAudioFileZPK(QObject* parent = nullptr);
    ~cCopyAudioFileZPK() override; // an open destination is abandoned

    int CreateDestinationFile(const QString& destFileName, const AudioFileFormat* format);
    // StartTime -1 is the start of the file, EndTime -1 its end (seconds).
    int AddFile(const QString& sourceFile, float startTime, float endTime, float retainLastSecs);
    // Writes the held-back audio and puts the destination in place.
    int FinishDestAudioFile();
    // Drops the destination: nothing of it is left.
    void AbandonDestAudioFile();
    // Without a format the source's own is used, and handed back in format.
    int CopyAudioFile(const QString& sourceFile, const QString& destFile,
                      std::optional<AudioFileFormat>& format, float startTime, float endTime,
                      bool copyTags);
    QString GetLastErrorDescription() const;
    static QString ErrorDescription(int code);

    QString SourceFilename() const { return m_sourceFilename; }
    QString DestFileName() const { return m_destFileName; }
    QString CopyDescription() const { return m_copyDescription; }
    void SetCopyDescription(const QString& description) { m_copyDescription = description; }
    bool Normalise() const { return m_normalise; }
    void SetNormalise(bool normalise) { m_normalise = normalise; }
    float NormalisePercentage() const { return m_normalisePercentage; }
    void SetNormalisePercentage(float percentage);
    bool AutoTop() const { return m_autoTop; }
    void SetAutoTop(bool autoTop) { m_autoTop = autoTop; }
    float AutoTopThreshold() const { return m_autoTopThreshold; }
    void SetAutoTopThreshold(float threshold);
    float MixVolume() const { return m_mixVolume; }
    void SetMixVolume(float volume);
    int LastErrorCode() const { return m_lastErrorCode; }
    float DestinationDuration() const { return m_destinationDuration; }

signals:
    void NormaliseStart(bool& cancel);
    void NormaliseProgress(int percentComplete, bool& cancel);
    void NormaliseComplete();
    void CopyStart(bool& cancel);
    void CopyProgress(int percentComplete, bool& cancel);
    void CopyComplete();

private:
    struct Stretch;
    struct Source;

    int result(int code);
    std::unique_ptr<Source> openSource(const QString& file, int& code) const;
    int addAudio(Source& source, float startTime, float endTime, float retainLastSecs);
    int stretchOf(const Source& source, float startTime, float endTime, float retainLastSecs,
                  Stretch& stretch) const;
    bool scanPeak(Source& source, const Stretch& stretch, float& peak);
    bool copyBlocks(Source& source, const Stretch& stretch, float gain);
    bool handOn(std::vector<float>& block, qint64 firstFrame, const Stretch& stretch, float gain);
    bool writeBlock(const float* samples, qint64 frames);
    bool reportProgress(qint64 done, qint64 total, int& lastPercent, bool normalising);

    QString m_sourceFilename;
    QString m_destFileName;
    QString m_copyDescription;
    bool m_normalise = false;
    float m_normalisePercentage = 0.0f;
    bool m_autoTop = false;
    float m_autoTopThreshold = 0.0f;
    float m_mixVolume = 75.0f;
    int m_lastErrorCode = 0;
    float m_destinationDuration = 0.0f;

    std::unique_ptr<cAudioFileWriter> m_destination;
    AudioFileFormat m_destinationFormat;
    bool m_writeFailed = false;
    // Held back from the end of the last stretch, to be mixed over the next.
    std::vector<float> m_mixTail;
    std::vector<float> m_retained;
    bool m_topped = true;
};
