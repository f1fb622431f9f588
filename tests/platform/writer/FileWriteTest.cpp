#include "FileWrite.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

// /dev/full refuses every write as a full disk does: the reason says so, in words a station's
// operator reads, with the system's own text beside them.
TEST(FileWrite, AFullDiskIsNamedAsSuch) {
    const int fd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    int error = 0;
    EXPECT_EQ(FileWrite::writeAll(fd, QByteArray(4096, 'x'), &error), 0);
    ::close(fd);
    EXPECT_EQ(error, ENOSPC);
    EXPECT_EQ(FileWrite::errorText(error), "the disk is full (No space left on device)");
    EXPECT_EQ(FileWrite::errorText(EFBIG), "File too large");
}

} // namespace
