#pragma once

#include <QtGlobal>

#include <sys/resource.h>

#include <csignal>

// A cap on the size of every file the process writes, as a nearly full disk gives: a write
// past it falls short and the next one fails (EFBIG). SIGXFSZ is ignored while the cap holds,
// so the failure comes back as an error instead of ending the process. Both are restored when
// the cap goes. Needs no privilege, unlike a small mount.
class FileSizeLimit {
public:
    explicit FileSizeLimit(qint64 bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_previous{};
    struct sigaction m_previousAction {};
};
