#pragma once

#include "LinkSettings.h"

#include <QByteArray>
#include <QSocketNotifier>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <memory>

// The serial I/O box's end of a pseudo-terminal: collects the messages the program sends
// (without their carriage returns) and writes whatever bytes a test gives it.
class FakeSerialBox {
public:
    FakeSerialBox() {
        char name[256] = {};
        if (openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0)
            return;
        m_path = QString::fromLocal8Bit(name);
        termios raw{};
        tcgetattr(m_slave, &raw);
        cfmakeraw(&raw);
        tcsetattr(m_slave, TCSANOW, &raw);
        fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);
        m_notifier = std::make_unique<QSocketNotifier>(m_master, QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { readAll(); });
    }
    ~FakeSerialBox() {
        m_notifier.reset();
        if (m_master >= 0)
            close(m_master);
        if (m_slave >= 0)
            close(m_slave);
    }
    FakeSerialBox(const FakeSerialBox&) = delete;
    FakeSerialBox& operator=(const FakeSerialBox&) = delete;

    bool ok() const { return !m_path.isEmpty(); }
    QString path() const { return m_path; }
    // Makes COM port n of this machine lead to the box.
    void attachAs(int port) const { LinkSettings::setSerialDevice(port, m_path); }

    void send(const QByteArray& bytes) const {
        if (::write(m_master, bytes.constData(), static_cast<size_t>(bytes.size())) != bytes.size())
            ADD_FAILURE() << "the box could not write";
    }
    // Waits until the program has sent at least count messages.
    bool waitForMessages(int count, int timeoutMs = 5000) {
        return QTest::qWaitFor([&] { return messages.size() >= count; }, timeoutMs);
    }
    // Gives the program time to send more: waits until the given message arrives.
    bool waitFor(const QString& message, int timeoutMs = 5000) {
        return QTest::qWaitFor([&] { return messages.contains(message); }, timeoutMs);
    }

    QStringList messages;
    QByteArray pending;

private:
    void readAll() {
        char buffer[256];
        ssize_t got = 0;
        while ((got = ::read(m_master, buffer, sizeof buffer)) > 0)
            pending.append(buffer, static_cast<int>(got));
        int end = 0;
        while ((end = pending.indexOf('\r')) >= 0) {
            messages.append(QString::fromLatin1(pending.left(end)));
            pending.remove(0, end + 1);
        }
    }

    int m_master = -1;
    int m_slave = -1;
    QString m_path;
    std::unique_ptr<QSocketNotifier> m_notifier;
};
