/*
 * Ties a log's path to one LogFileWriter, which is registered with the retry thread for the
 * writer's whole life. A new path reopens the writer, and a refused write wakes the retry thread.
 */
#include "LogFile.h"

#include "FileWrite.h"
#include "LogFileWriter.h"
#include "LogRetryThread.h"

LogFile::LogFile() : m_file(std::make_shared<LogFileWriter>()) {
    LogRetryThread::Instance().Add(m_file);
}

LogFile::~LogFile() {
    LogRetryThread::Instance().Remove(m_file.get());
    Close();
}

bool LogFile::Append(const QString& path, const QByteArray& bytes) {
    if (path != m_path) {
        m_path = path;
        m_file->Open(path);
    }
    if (m_file->Write(bytes))
        return true;
    // The refused bytes now wait in the writer, and the retry thread tries them every 100 ms until
    // they go in.
    LogRetryThread::Instance().Wake();
    return false;
}

QString LogFile::Refusal() const {
    return FileWrite::errorText(m_file->LastError());
}

bool LogFile::Flush() {
    return m_file->WriteWaiting();
}

void LogFile::Close() {
    m_file->Close();
    m_path.clear();
}
