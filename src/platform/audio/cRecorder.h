#pragma once

#include "IPlayoutAudio.h"
#include "IRecorder.h"

#include <QElapsedTimer>
#include <QString>

#include <functional>
#include <memory>

class QAudioSource;
class QIODevice;
struct sf_private_tag;

// Records the default input into a new audio file for a cart; on keeping it, the file
// becomes the cart's audio in the item store. Without a sound server (and in tests) the
// input is silent and the recording as long as the clock says.
class cRecorder : public IRecorder {
public:
    using EventRaiser =
        std::function<void(int code, const QString& reference, float value1, const QString& text)>;

    cRecorder(bool silentInput, EventRaiser raise);
    ~cRecorder() override;

    void SetItemStore(IPlayoutAudio* store) { m_store = store; }

    int Status() const override { return m_status; }
    bool Load(const HDItemPtr& item, IAudioFormat* format, int number, float startPosition,
              int options) override;
    bool Record() override;
    bool Pause() override;
    bool Close(int saveMode) override;
    HDItemPtr RecordedItem() const override { return m_recordedItem; }
    float RecordedLength() const override;
    QString Description() const override { return m_description; }

private:
    bool openInput();
    void takeInput();
    void stopInput();
    void writeSilenceUpToClock();
    bool keep();
    QString notStoredReason() const;

    const bool m_silentInput;
    const EventRaiser m_raise;
    IPlayoutAudio* m_store = nullptr;
    int m_status;
    HDItemPtr m_item;
    HDItemPtr m_recordedItem;
    QString m_description;
    QString m_file;
    sf_private_tag* m_output = nullptr;
    qint64 m_framesWritten = 0;
    qint64 m_clockStartMs = 0; // silent input: when the present stretch of recording began
    qint64 m_clockFrames = 0;  // silent input: frames recorded before it
    std::unique_ptr<QAudioSource> m_source;
    QIODevice* m_input = nullptr;
};
