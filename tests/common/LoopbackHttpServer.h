#pragma once

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QSemaphore>
#include <QThread>

#include <atomic>

// A small HTTP server on 127.0.0.1 running in a thread of its own, so that a transfer that
// blocks the test's thread can still be answered. Each path gives a fixed answer.
class LoopbackHttpServer : public QThread {
public:
    struct Answer {
        int status = 200;
        QByteArray body;
        // Closes the connection after this many bytes of the body while announcing all of it;
        // -1 sends the whole body.
        qsizetype cutAfter = -1;
    };

    LoopbackHttpServer();
    ~LoopbackHttpServer() override;

    // Starts the thread and waits until the server listens; 0 when it cannot.
    quint16 start();
    void setAnswer(const QByteArray& path, const Answer& answer);
    QString url(const QByteArray& path) const;

protected:
    void run() override;

private:
    Answer answerFor(const QByteArray& path);

    QMutex m_mutex;
    QHash<QByteArray, Answer> m_answers;
    QSemaphore m_ready;
    // Atomic: the semaphore hands it over in a way the thread checker cannot see.
    std::atomic<quint16> m_port{0};
};
