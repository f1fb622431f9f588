#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class LogFileWriter;

// The process's one log writer: a thread of its own that writes the bytes handed to the log
// files into them, so that they reach the disk whether or not the thread that logs them ever
// returns to its event loop. Woken by the first bytes handed to a file, it lets more gather for
// kGatherMs and writes them in one go: busy logs cost a write per gathering, not per line.
class LogWriterThread {
public:
    static constexpr int kGatherMs = 10;

    // Made by the first log file before that file is whole, so that it ends after every log file
    // kept until the process ends.
    static LogWriterThread& Instance();
    // Stops the thread, waits for it and writes out what still waits.
    ~LogWriterThread();
    LogWriterThread(const LogWriterThread&) = delete;
    LogWriterThread& operator=(const LogWriterThread&) = delete;

    void Add(const std::shared_ptr<LogFileWriter>& file);
    void Remove(const LogFileWriter* file);
    // Bytes wait in a file.
    void Wake();
    // Every file's waiting bytes written out, on the calling thread.
    void WriteAll();

private:
    LogWriterThread();
    void run();
    std::vector<std::shared_ptr<LogFileWriter>> files();

    std::mutex m_lock;
    std::condition_variable m_woken;
    bool m_wake = false;
    bool m_stopping = false;
    std::vector<std::weak_ptr<LogFileWriter>> m_files;
    std::thread m_thread; // last: started once everything it reads is made
};
