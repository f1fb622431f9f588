#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class LogFileWriter;

// The process's one thread that tries the log lines the disk refused again, every kRetryMs while
// any wait, so that they reach their files once there is room whether or not the thread that
// logged them ever logs again or returns to its event loop. Asleep while nothing waits.
class LogRetryThread {
public:
    static constexpr int kRetryMs = 100;

    // Made by the first log file before that file is whole, so that it ends after every log file
    // kept until the process ends.
    static LogRetryThread& Instance();
    // Stops the thread, waits for it and tries what still waits once more.
    ~LogRetryThread();
    LogRetryThread(const LogRetryThread&) = delete;
    LogRetryThread& operator=(const LogRetryThread&) = delete;

    void Add(const std::shared_ptr<LogFileWriter>& file);
    void Remove(const LogFileWriter* file);
    // Bytes wait in a file.
    void Wake();

private:
    LogRetryThread();
    void run();
    // True when no file has bytes waiting any more.
    bool writeWaiting();
    std::vector<std::shared_ptr<LogFileWriter>> files();

    std::mutex m_lock;
    std::condition_variable m_woken;
    // Set under the lock, which a wake-up needs; atomic as well, as the wait takes the lock again
    // where the thread checker cannot be told of it (ThreadHandOff::OrderedLock).
    std::atomic<bool> m_wake{false};
    std::atomic<bool> m_stopping{false};
    std::vector<std::weak_ptr<LogFileWriter>> m_files;
    std::thread m_thread; // last: started once everything it reads is made
};
