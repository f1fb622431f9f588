/*
 * Keeps one LogFileWriter shared with the process's log writer thread, which writes out what
 * Append hands it. Append, Flush and Close act on the writer from the logging thread.
 */
#include "BufferedLogFile.h"

#include "LogFileWriter.h"
#include "LogWriterThread.h"

BufferedLogFile::BufferedLogFile() : m_file(std::make_shared<LogFileWriter>()) {
    LogWriterThread::Instance().Add(m_file);
}

BufferedLogFile::~BufferedLogFile() {
    LogWriterThread::Instance().Remove(m_file.get());
    Close();
}

void BufferedLogFile::FlushAll() {
    LogWriterThread::Instance().WriteAll();
}

bool BufferedLogFile::Append(const QString& path, const QByteArray& bytes) {
    // A new path, or a file that is no longer open, opens the file again before the bytes go in.
    if (path != m_path || !m_file->IsOpen()) {
        m_path = path;
        if (!m_file->Open(path)) {
            m_file->TakeFailure();
            return false;
        }
    }
    if (m_file->Hand(bytes))
        LogWriterThread::Instance().Wake();
    if (m_file->Waiting() > kMaxWaitingBytes)
        m_file->WritePending();
    return m_file->TakeFailure();
}

bool BufferedLogFile::Flush() {
    m_file->WritePending();
    return m_file->TakeFailure();
}

void BufferedLogFile::Close() {
    m_file->Close();
    m_path.clear();
}
