#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

class LogFileWriter;

// The process's one log writer: a thread of its own that writes the bytes handed to the log
// files into them, so that they reach the disk whether or not the thread that logs them ever
// returns to its event loop. Woken by the first bytes handed to a file, it lets more gather for
// kGatherMs and writes them in one go: busy logs cost a write per gathering, not per line.
class LogWriterThread {
public:
    static constexpr int kGatherMs = 10;

    // Started with the first log file and never stopped: whatever logs while the process ends
    // still finds it. The files write themselves out when they are let go.
    static LogWriterThread& Instance();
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
    std::vector<std::weak_ptr<LogFileWriter>> m_files;
};
