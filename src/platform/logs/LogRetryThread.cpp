/*
 * One background thread holds weak references to every log writer. Once woken by a refused write,
 * it calls WriteWaiting on each writer every kRetryMs until none has bytes left, then sleeps until
 * the next wake. The writers are copied to shared pointers under the lock and written without it,
 * so Add, Remove and Wake never wait on a slow disk.
 */
#include "LogRetryThread.h"

#include "LogFileWriter.h"
#include "ThreadHandOff.h"

#include <algorithm>
#include <chrono>

LogRetryThread& LogRetryThread::Instance() {
    static LogRetryThread thread;
    return thread;
}

LogRetryThread::LogRetryThread() : m_thread([this] { run(); }) {}

LogRetryThread::~LogRetryThread() {
    {
        const std::lock_guard lock(m_lock);
        m_stopping = true;
    }
    m_woken.notify_all();
    m_thread.join();
    // After the join, no other thread retries here, so this is the last try the thread itself
    // makes.
    writeWaiting();
}

void LogRetryThread::Add(const std::shared_ptr<LogFileWriter>& file) {
    const ThreadHandOff::OrderedLock lock(m_lock);
    m_files.push_back(file);
}

void LogRetryThread::Remove(const LogFileWriter* file) {
    const ThreadHandOff::OrderedLock lock(m_lock);
    // Also sweeps out writers that are already destroyed.
    std::erase_if(m_files, [file](const std::weak_ptr<LogFileWriter>& each) {
        const std::shared_ptr<LogFileWriter> held = each.lock();
        return !held || held.get() == file;
    });
}

void LogRetryThread::Wake() {
    {
        const std::lock_guard lock(m_lock);
        m_wake = true;
    }
    m_woken.notify_all();
}

bool LogRetryThread::writeWaiting() {
    bool allWritten = true;
    for (const std::shared_ptr<LogFileWriter>& file : files())
        allWritten = file->WriteWaiting() && allWritten;
    return allWritten;
}

std::vector<std::shared_ptr<LogFileWriter>> LogRetryThread::files() {
    const ThreadHandOff::OrderedLock lock(m_lock);
    std::vector<std::shared_ptr<LogFileWriter>> held;
    for (const std::weak_ptr<LogFileWriter>& each : m_files) {
        if (std::shared_ptr<LogFileWriter> file = each.lock())
            held.push_back(std::move(file));
    }
    return held;
}

void LogRetryThread::run() {
    std::unique_lock lock(m_lock);
    for (;;) {
        m_woken.wait(lock, [this] { return m_wake || m_stopping; });
        // Bytes refused from here on wake it again.
        m_wake = false;
        bool allWritten = false;
        while (!allWritten) {
            // The first retry comes kRetryMs after the wake, not at once.
            if (m_woken.wait_for(lock, std::chrono::milliseconds(kRetryMs),
                                 [this] { return m_stopping.load(); }))
                return; // the destructor tries what waits once more
            lock.unlock();
            allWritten = writeWaiting();
            lock.lock();
        }
    }
}
