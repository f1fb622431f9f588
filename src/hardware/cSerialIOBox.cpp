#include "cSerialIOBox.h"

#include "CheckedNumber.h"
#include "DeviceAccess.h"
#include "LinkSettings.h"

#include <cmath>

cSerialIOBox::cSerialIOBox(int card, QObject* parent) : QObject(parent), m_card(card) {
    connect(&m_port, &QSerialPort::readyRead, this, &cSerialIOBox::ProcessReceived);
}

cSerialIOBox::~cSerialIOBox() {
    Close();
}

QString cSerialIOBox::DevicePath(int port) {
    return LinkSettings::serialDevice(port);
}

std::optional<int> cSerialIOBox::InputValue(const QString& message) {
    // The number read as far as it can belong to one: digits with at most one point.
    QString digits;
    bool point = false;
    for (int i = 2; i < message.size(); ++i) {
        const QChar c = message.at(i);
        if (c.isDigit() && c.unicode() < 128) {
            digits += c;
        } else if (c == QLatin1Char('.') && !point) {
            point = true;
            digits += c;
        } else {
            break;
        }
    }
    // A number too long to read (an infinity) has no low eight bits.
    const double whole =
        CheckedNumber::Rounded(digits.toDouble(), CheckedNumber::Rounding::HalfEven);
    return CheckedNumber::Whole<int>(std::fmod(whole, 256.0));
}

bool cSerialIOBox::Open(int port, QString& error) {
    Close();
    m_port.setPortName(DevicePath(port));
    m_port.setBaudRate(QSerialPort::Baud9600);
    m_port.setDataBits(QSerialPort::Data8);
    m_port.setParity(QSerialPort::NoParity);
    m_port.setStopBits(QSerialPort::OneStop);
    m_port.setFlowControl(QSerialPort::NoFlowControl);
    if (!m_port.open(QIODevice::ReadWrite)) {
        error = DeviceAccess::Reason(DevicePath(port), m_port.errorString());
        return false;
    }
    return true;
}

void cSerialIOBox::Close() {
    if (!m_port.isOpen())
        return;
    // The port's close drops what it still buffers: the last outputs sent go out first.
    m_port.flush();
    m_port.close();
}

bool cSerialIOBox::Send(const QString& message) {
    if (!m_port.isOpen())
        return false;
    const QByteArray bytes = message.toLatin1() + '\r';
    return m_port.write(bytes) == bytes.size();
}

void cSerialIOBox::dropNoise() {
    const int start = m_buffer.indexOf(QLatin1Char('!'));
    if (start < 0)
        m_buffer.clear();
    else if (start > 0)
        m_buffer.remove(0, start);
}

// A box that never ends its messages, or messages piling up while checking is held, must not
// grow the buffer without end: the oldest messages go first.
void cSerialIOBox::bound() {
    while (m_buffer.size() > kMaxBuffer) {
        const int next = m_buffer.indexOf(QLatin1Char('!'), 1);
        if (next < 0) {
            m_buffer.clear();
            return;
        }
        m_buffer.remove(0, next);
    }
}

void cSerialIOBox::ProcessReceived() {
    for (;;) {
        if (m_port.isOpen() && m_port.bytesAvailable() > 0)
            m_buffer += QString::fromLatin1(m_port.readAll()).toUpper();
        dropNoise();
        bound();
        const int end = m_buffer.indexOf(QLatin1Char('\r'));
        if (end < 0 || (m_gate && !m_gate()))
            return;
        const QString message = m_buffer.left(end + 1);
        m_buffer.remove(0, end + 1);
        emit MessageReceived(m_card, message);
    }
}
