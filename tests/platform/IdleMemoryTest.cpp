#include "IdleMemory.h"
#include "SanitizerBuild.h"
#include "ThreadPageFaults.h"

#include <QEventLoop>
#include <QFile>
#include <QTemporaryFile>
#include <QTimer>

#include <sys/mman.h>

#include <gtest/gtest.h>

namespace {

constexpr std::size_t kBytes = 8u << 20;
constexpr std::size_t kPage = 4096;

struct Pages {
    long ResidentKb = -1;
    long ReferencedKb = -1;
};

// What the kernel says of the mapping that begins at address.
Pages pagesOf(const void* address) {
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly))
        return {};
    const QByteArray start = QByteArray::number(quintptr(address), 16) + '-';
    bool inMapping = false;
    Pages pages;
    for (const QByteArray& line : smaps.readAll().split('\n')) {
        if (!line.isEmpty() && !line.contains(':'))
            continue;
        if (line.contains('-') && line.indexOf(' ') > line.indexOf('-')) {
            inMapping = line.startsWith(start);
            continue;
        }
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (inMapping && fields.value(0) == "Rss:")
            pages.ResidentKb = fields.value(1).toLong();
        if (inMapping && fields.value(0) == "Referenced:")
            pages.ReferencedKb = fields.value(1).toLong();
    }
    return pages;
}

// Runs the marking on a loop of its own: a wait that sleeps between its looks would sleep
// between the slices. Whether it said it was done.
bool markUnused() {
    QEventLoop loop;
    bool done = false;
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    IdleMemory::MarkUnusedInSlices([&] {
        done = true;
        loop.quit();
    });
    loop.exec();
    return done;
}

// Touched pages are no longer marked as used lately, yet stay where they are with what they
// hold: reading them again takes no fault.
TEST(IdleMemory, MarksTouchedPagesUnusedAndKeepsThem) {
    void* mapping =
        mmap(nullptr, kBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mapping, MAP_FAILED);
    auto* bytes = static_cast<volatile unsigned char*>(mapping);
    for (std::size_t at = 0; at < kBytes; at += kPage)
        bytes[at] = static_cast<unsigned char>(at / kPage);
    const Pages touched = pagesOf(mapping);

    ASSERT_TRUE(markUnused());

    const Pages marked = pagesOf(mapping);
    const long faults = ThreadMinorFaults();
    bool intact = true;
    for (std::size_t at = 0; at < kBytes; at += kPage)
        intact = intact && bytes[at] == static_cast<unsigned char>(at / kPage);
    const long faultsReading = ThreadMinorFaults() - faults;
    munmap(mapping, kBytes);
    EXPECT_TRUE(intact);

    if (SanitizerBuild::kActive)
        GTEST_SKIP() << SanitizerBuild::kPageFigures;
    ASSERT_EQ(touched.ResidentKb, long(kBytes / 1024));
    ASSERT_GT(touched.ReferencedKb, touched.ResidentKb / 2);
    EXPECT_EQ(marked.ResidentKb, touched.ResidentKb);
    EXPECT_LT(marked.ReferencedKb, touched.ResidentKb / 10);
    EXPECT_EQ(faultsReading, 0);
}

// A page mapped twice, as a library's pages are mapped by every program using it, is marked
// too in both mappings, and stays with what it holds.
TEST(IdleMemory, MarksPagesSharedWithAnotherMapping) {
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    QByteArray content(kBytes, '\0');
    for (std::size_t at = 0; at < kBytes; at += kPage)
        content[qsizetype(at)] = char(at / kPage);
    ASSERT_EQ(file.write(content), qint64(kBytes));
    ASSERT_TRUE(file.flush());
    void* first = mmap(nullptr, kBytes, PROT_READ, MAP_SHARED, file.handle(), 0);
    void* second = mmap(nullptr, kBytes, PROT_READ, MAP_SHARED, file.handle(), 0);
    ASSERT_NE(first, MAP_FAILED);
    ASSERT_NE(second, MAP_FAILED);
    const auto touch = [](const void* mapping) {
        const auto* bytes = static_cast<const volatile unsigned char*>(mapping);
        bool intact = true;
        for (std::size_t at = 0; at < kBytes; at += kPage)
            intact = intact && bytes[at] == static_cast<unsigned char>(at / kPage);
        return intact;
    };
    EXPECT_TRUE(touch(first));
    EXPECT_TRUE(touch(second));
    const Pages touched[] = {pagesOf(first), pagesOf(second)};

    const bool done = markUnused();
    const Pages marked[] = {pagesOf(first), pagesOf(second)};
    const bool intact = touch(first) && touch(second);
    munmap(first, kBytes);
    munmap(second, kBytes);
    ASSERT_TRUE(done);
    EXPECT_TRUE(intact);

    if (SanitizerBuild::kActive)
        GTEST_SKIP() << SanitizerBuild::kPageFigures;
    for (int mapping = 0; mapping < 2; ++mapping) {
        SCOPED_TRACE(mapping);
        ASSERT_EQ(touched[mapping].ResidentKb, long(kBytes / 1024));
        ASSERT_GT(touched[mapping].ReferencedKb, touched[mapping].ResidentKb / 2);
        EXPECT_EQ(marked[mapping].ResidentKb, touched[mapping].ResidentKb);
        EXPECT_LT(marked[mapping].ReferencedKb, touched[mapping].ResidentKb / 10);
    }
}

} // namespace
