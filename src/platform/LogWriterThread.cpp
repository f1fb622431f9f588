/*
 * Runs one background thread that sleeps until Wake, waits kGatherMs more for further bytes, then
 * calls WritePending on each registered file outside the lock. Files are held by weak_ptr, so
 * files() skips a file that has died and Remove prunes it. The destructor stops the thread and
 * writes out the rest on the caller's thread.
 */
#include "LogWriterThread.h"

#include "LogFileWriter.h"

#include <algorithm>
#include <chrono>

LogWriterThread& LogWriterThread::Instance() {
    static LogWriterThread writer;
    return writer;
}

// m_thread is declared last and built last, so run() starts only once the mutex, flags and file
// list exist.
LogWriterThread::LogWriterThread() : m_thread([this] { run(); }) {}

LogWriterThread::~LogWriterThread() {
    {
        const std::lock_guard lock(m_lock);
        m_stopping = true;
    }
    m_woken.notify_all();
    m_thread.join();
    // This runs after join, so the final write cannot overlap one from run().
    WriteAll();
}

void LogWriterThread::Add(const std::shared_ptr<LogFileWriter>& file) {
    const std::lock_guard lock(m_lock);
    m_files.push_back(file);
}

void LogWriterThread::Remove(const LogFileWriter* file) {
    const std::lock_guard lock(m_lock);
    std::erase_if(m_files, [file](const std::weak_ptr<LogFileWriter>& each) {
        const std::shared_ptr<LogFileWriter> held = each.lock();
        // This also drops entries whose file has expired, so dead weak pointers do not pile up.
        return !held || held.get() == file;
    });
}

void LogWriterThread::Wake() {
    {
        const std::lock_guard lock(m_lock);
        m_wake = true;
    }
    m_woken.notify_all();
}

void LogWriterThread::WriteAll() {
    for (const std::shared_ptr<LogFileWriter>& file : files())
        file->WritePending();
}

// Each weak pointer is locked under m_lock and copied out strong. WriteAll can then write without
// holding the lock, and no file dies mid-write.
std::vector<std::shared_ptr<LogFileWriter>> LogWriterThread::files() {
    const std::lock_guard lock(m_lock);
    std::vector<std::shared_ptr<LogFileWriter>> held;
    for (const std::weak_ptr<LogFileWriter>& each : m_files) {
        if (std::shared_ptr<LogFileWriter> file = each.lock())
            held.push_back(std::move(file));
    }
    return held;
}

void LogWriterThread::run() {
    std::unique_lock lock(m_lock);
    for (;;) {
        // The predicate covers spurious wakeups and a Wake that came before this wait, since
        // m_wake stays set until it is cleared below.
        m_woken.wait(lock, [this] { return m_wake || m_stopping; });
        // Bytes that come close together go out in one write; a stop cuts the gathering short.
        m_woken.wait_for(lock, std::chrono::milliseconds(kGatherMs), [this] { return m_stopping; });
        if (m_stopping)
            return; // the destructor writes out what waits
        // Cleared before the files are read: bytes handed over from here on wake it again.
        m_wake = false;
        // The lock is released while writing, so Add, Remove and Wake on other threads never wait
        // behind the disk.
        lock.unlock();
        WriteAll();
        lock.lock();
    }
}
