#pragma once

#include "cStreamMixer.h"

#include <QAudioDevice>
#include <QIODevice>

#include <functional>
#include <memory>
#include <vector>

class QAudioSink;

// An output to a sound device through QAudioSink. It lives on the engine thread; the sink
// pulls the mix from it as it needs it.
class cSinkOutput : public QIODevice {
    Q_OBJECT
public:
    // failed runs on the engine thread when the device stops with an error after its start.
    cSinkOutput(cStreamMixer& mixer, const QAudioDevice& device, int sampleRate,
                std::function<void(const QString&)> failed);
    ~cSinkOutput() override;

    // False when the device does not take our format or cannot be opened; ErrorText says why.
    bool Start();
    QString ErrorText() const { return m_error; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    void stateChanged();

    cStreamMixer& m_mixer;
    QAudioDevice m_device;
    const int m_sampleRate;
    const std::function<void(const QString&)> m_failed;
    std::unique_ptr<QAudioSink> m_sink;
    QString m_error;
    bool m_floatSamples = true;
    std::vector<float> m_mix;
};
