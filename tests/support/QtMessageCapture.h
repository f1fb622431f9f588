#pragma once

#include <QStringList>
#include <QtGlobal>

// Keeps the messages Qt writes to standard error (warnings of its devices among them) while it
// lives, so that a test can say none was written.
class QtMessageCapture {
public:
    QtMessageCapture() { m_previous = qInstallMessageHandler(&QtMessageCapture::keep); }
    ~QtMessageCapture() {
        qInstallMessageHandler(m_previous);
        messages().clear();
    }
    QtMessageCapture(const QtMessageCapture&) = delete;
    QtMessageCapture& operator=(const QtMessageCapture&) = delete;

    static QStringList& messages() {
        static QStringList kept;
        return kept;
    }

private:
    static void keep(QtMsgType, const QMessageLogContext&, const QString& text) {
        messages().append(text);
    }

    QtMessageHandler m_previous = nullptr;
};
