#pragma once

#include "cStreamMixer.h"

#include <QAudioDevice>
#include <QIODevice>

#include <memory>
#include <vector>

class QAudioSink;

// An output to a sound device through QAudioSink. It lives on the engine thread; the sink
// pulls the mix from it as it needs it.
class cSinkOutput : public QIODevice {
    Q_OBJECT
public:
    cSinkOutput(cStreamMixer& mixer, const QAudioDevice& device, int sampleRate);
    ~cSinkOutput() override;

    // False when the device does not take our format.
    bool Start();

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    cStreamMixer& m_mixer;
    QAudioDevice m_device;
    const int m_sampleRate;
    std::unique_ptr<QAudioSink> m_sink;
    bool m_floatSamples = true;
    std::vector<float> m_mix;
};
