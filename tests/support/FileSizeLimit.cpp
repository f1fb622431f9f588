/*
 * Lowers the soft RLIMIT_FSIZE of the process and ignores SIGXFSZ, keeping both previous settings
 * to restore in the destructor.
 */
#include "FileSizeLimit.h"

#include <gtest/gtest.h>

FileSizeLimit::FileSizeLimit(qint64 bytes) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    // The signal is ignored before the cap is lowered, so no write in between can end the process.
    EXPECT_EQ(sigaction(SIGXFSZ, &ignore, &m_previousAction), 0);
    EXPECT_EQ(getrlimit(RLIMIT_FSIZE, &m_previous), 0);
    rlimit capped = m_previous;
    capped.rlim_cur = static_cast<rlim_t>(bytes);
    EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &capped), 0);
}

FileSizeLimit::~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &m_previous);
    sigaction(SIGXFSZ, &m_previousAction, nullptr);
}
