#pragma once

#include <QObject>
#include <QSerialPort>
#include <QString>

#include <functional>
#include <optional>

// The serial I/O box of one card: its port, and the received text cut into messages that start
// with "!" and end with a carriage return. Text is upper-cased as it arrives; anything before a
// "!" is noise and dropped.
class cSerialIOBox : public QObject {
    Q_OBJECT
public:
    // Received text kept while waiting for a carriage return or for checking to resume.
    static constexpr int kMaxBuffer = 1024;

    explicit cSerialIOBox(int card, QObject* parent = nullptr);
    ~cSerialIOBox() override;

    // The device of COM port n, as the machine settings of the links map it.
    static QString DevicePath(int port);
    // The input value of an "!I" message: the decimal number after "!I" rounded to a whole
    // number (halves to even), 0 without digits, its low eight bits; nothing for a number too
    // long to read, which then changes no line.
    static std::optional<int> InputValue(const QString& message);

    bool Open(int port, QString& error);
    void Close();
    bool IsOpen() const { return m_port.isOpen(); }
    // Sends the message and a carriage return; false when it could not be written.
    bool Send(const QString& message);

    // Whether complete messages may be taken now; when false they wait in the buffer.
    void SetMessageGate(std::function<bool()> gate) { m_gate = std::move(gate); }
    // Takes what waits in the port and every complete message the gate lets through.
    void ProcessReceived();
    const QString& Buffer() const { return m_buffer; }

signals:
    void MessageReceived(int card, const QString& message);

private:
    void dropNoise();
    void bound();

    int m_card;
    QSerialPort m_port;
    QString m_buffer;
    std::function<bool()> m_gate;
};
