#pragma once

#include "cStreamMixer.h"

#include <QAudioDevice>
#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

class QAudioSink;
class QIODevice;

// An output to a sound device through QAudioSink. It lives on the output thread and writes the
// mix in small steps, so that little audio waits in the device ahead of a start; while nothing
// plays it stops writing and the device is held suspended.
class cSinkOutput : public QObject {
    Q_OBJECT
public:
    // failed runs on the output thread when the device stops with an error after its start.
    cSinkOutput(cStreamMixer& mixer, const QAudioDevice& device, int sampleRate,
                std::function<void(const QString&)> failed);
    ~cSinkOutput() override;

    // Opens the device, suspended. False when it does not take our format or cannot be opened;
    // ErrorText says why. A sink that failed stays, inert, until the output thread ends.
    bool Start();
    QString ErrorText() const { return m_error; }
    // Something is to play, or its audio has come in: resume the device and write at once.
    void Wake();

private:
    void feed();
    void stateChanged();

    cStreamMixer& m_mixer;
    QAudioDevice m_device;
    const int m_sampleRate;
    const std::function<void(const QString&)> m_failed;
    std::unique_ptr<QAudioSink> m_sink;
    QIODevice* m_io = nullptr; // owned by m_sink
    QTimer m_timer{this};      // a child, so that it moves to the output thread with the sink
    bool m_running = false;
    bool m_floatSamples = true;
    int m_bytesPerFrame = 8;
    qint64 m_idleFrames = 0; // silence written since the mixer last had work
    std::vector<float> m_mix;
    std::vector<char> m_bytes;
    QString m_error; // set once it has failed: it writes nothing more
};
