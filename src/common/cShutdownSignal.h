#pragma once

#include <QObject>

#include <memory>

class QSocketNotifier;

// SIGTERM and SIGINT reach the event loop through an event counter, so the shut-down runs on the
// main thread in its usual order. A program makes one, before its main window.
class cShutdownSignal : public QObject {
    Q_OBJECT

public:
    explicit cShutdownSignal(QObject* parent = nullptr);
    ~cShutdownSignal() override;

signals:
    void Received();

private:
    void onReadable();

    std::unique_ptr<QSocketNotifier> m_notifier;
};
