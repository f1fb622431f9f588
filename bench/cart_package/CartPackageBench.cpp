// A cart package import at the size a package may reach: one WAV entry of 1 GiB (silence,
// deflated) and the cart's record, imported into a cart store several times, each run beside a
// bare reference taking turns with it: a plain copy of the same WAV into the store's folder,
// synced, and one hash of its bytes, the hash the store's writer keeps of a new file. Prints min,
// median and max of the resident memory the import adds at its peak, of its time, of the bare
// reference's and of their ratio; exits 1 when a run adds more than the memory goal, the median
// ratio is over its goal or the import fails, 2 when it cannot measure.
// Usage: cart_package_bench [--runs=<n>]
#include "AudioTestFiles.h"
#include "BenchDataRoot.h"
#include "BenchSupport.h"
#include "ContentHash.h"
#include "FileWrite.h"
#include "ZipCraft.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr quint32 kEntryBytes = (quint32(1) << 30) - 4096; // the record fits beside it
constexpr int kRuns = 3;
// An import holds a few blocks of the entry at a time, never the entry.
constexpr double kGoalMb = 64.0;
// An import writes the entry twice, each synced (the work file it checks, then the cart's file),
// and inflates it; the reference copies it once. Two copies and a hash, with room for the
// inflating and for a busy disk's spread between the runs.
constexpr double kGoalRatio = 3.0;
constexpr qint64 kCopyBlockBytes = 1 << 20;

// The header of a 16-bit stereo 44.1 kHz WAV whose samples fill the rest of `size` bytes.
QByteArray wavHeader(quint32 size) {
    QByteArray header("RIFF");
    ZipCraft::put32(header, size - 8);
    header += "WAVEfmt ";
    ZipCraft::put32(header, 16);
    ZipCraft::put16(header, 1);         // PCM
    ZipCraft::put16(header, 2);         // channels
    ZipCraft::put32(header, 44100);     // frames a second
    ZipCraft::put32(header, 44100 * 4); // bytes a second
    ZipCraft::put16(header, 4);         // bytes a frame
    ZipCraft::put16(header, 16);        // bits a sample
    header += "data";
    ZipCraft::put32(header, size - 44);
    return header;
}

// The peak resident memory starts again from what the process holds now.
bool resetPeak() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

struct Run {
    double AddedMb = 0.0;
    double Seconds = 0.0;
    bool Whole = false; // the cart's audio file holds the whole entry
};

double secondsSince(qint64 startNs) {
    return double(BenchSupport::steadyNs() - startNs) / 1e9;
}

// The WAV the package holds, as a file of its own: what the bare reference copies.
bool writeEntry(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray header = wavHeader(kEntryBytes);
    const QByteArray zeros(kCopyBlockBytes, '\0');
    qint64 left = qint64(kEntryBytes) - header.size();
    bool written = file.write(header) == header.size();
    for (; written && left > 0; left -= kCopyBlockBytes)
        written = file.write(zeros.constData(), std::min(left, kCopyBlockBytes)) > 0;
    return written && file.flush();
}

// The least any import of the entry must do: its bytes copied into a new file beside the
// store's, synced, and hashed once. Its time; nothing when it could not be done.
std::optional<double> bareCopyAndHash(const QString& from, const QString& to) {
    const qint64 startNs = BenchSupport::steadyNs();
    const int target = ::open(FileWrite::systemName(to).constData(),
                              O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const bool copied = target >= 0 && FileWrite::copyInto(from, target) == 0;
    if (target >= 0)
        ::close(target);
    const std::optional<QByteArray> hash = copied ? ContentHash::of(to) : std::nullopt;
    const double seconds = secondsSince(startNs);
    QFile::remove(to);
    if (!hash)
        return std::nullopt;
    return seconds;
}

// Nothing when the process's memory cannot be read.
std::optional<Run> importOnce(cCartStore& store, const QString& package) {
    if (!resetPeak())
        return std::nullopt;
    const qint64 self = QCoreApplication::applicationPid();
    const double before = BenchSupport::statusKb(self, "VmRSS");
    const qint64 startNs = BenchSupport::steadyNs();
    const bool imported = store.ImportPackage(QStringLiteral("0001"), package);
    const double seconds = secondsSince(startNs);
    const double peak = BenchSupport::statusKb(self, "VmHWM");
    const bool whole = imported && QFileInfo(store.CartFileName(QStringLiteral("0001"))).size() ==
                                       qint64(kEntryBytes);
    store.DeleteCart(QStringLiteral("0001"));
    if (before < 0 || peak < 0)
        return std::nullopt;
    return Run{(peak - before) / 1024.0, seconds, whole};
}

} // namespace

int main(int argc, char** argv) {
    BenchSupport::startBench();
    QCoreApplication app(argc, argv);
    const int runs = BenchSupport::runsOption(QCoreApplication::arguments(), kRuns);
    const BenchDataRoot root;
    if (!root.IsMade())
        return BenchSupport::cannotMeasure("no temporary folder");
    TemporaryCartStore carts;
    const QString package = root.Path() + QStringLiteral("/long.zip");
    {
        QFile file(package);
        const QByteArray bytes = ZipCraft::package(
            {ZipCraft::stored("cart.txt", "Title=Long%20silence"),
             ZipCraft::deflatedZeros("audio.wav", kEntryBytes, wavHeader(kEntryBytes))},
            {0, 1});
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return BenchSupport::cannotMeasure("the package cannot be written");
    }
    const QString entry = root.Path() + QStringLiteral("/entry.wav");
    if (!writeEntry(entry))
        return BenchSupport::cannotMeasure("the bare reference's WAV cannot be written");
    const QString bareCopy = carts.Folder() + QStringLiteral("/bare-copy.wav");
    std::vector<double> added, seconds, bareSeconds, ratios;
    for (int run = 0; run < runs; ++run) {
        const auto measured = importOnce(carts.Store(), package);
        if (!measured)
            return BenchSupport::cannotMeasure("the process's peak memory cannot be reset or read");
        if (!measured->Whole)
            return BenchSupport::failed("the package was not imported whole");
        const std::optional<double> bare = bareCopyAndHash(entry, bareCopy);
        if (!bare)
            return BenchSupport::cannotMeasure("the bare copy could not be made or read");
        std::printf("  run %d: import %.2f s, bare copy and hash %.2f s, ratio %.2f\n", run + 1,
                    measured->Seconds, *bare, measured->Seconds / *bare);
        added.push_back(measured->AddedMb);
        seconds.push_back(measured->Seconds);
        bareSeconds.push_back(*bare);
        ratios.push_back(measured->Seconds / *bare);
    }
    std::printf("cart package of one %.0f MB WAV entry, deflated to %.1f MB\n",
                double(kEntryBytes) / (1 << 20), double(QFileInfo(package).size()) / (1 << 20));
    const auto memory =
        BenchSupport::printSpread("resident memory added by the import", added, "MB");
    BenchSupport::printSpread("import", seconds, "s");
    BenchSupport::printSpread("bare copy, synced, and one hash of the same bytes", bareSeconds,
                              "s");
    const auto ratio = BenchSupport::printSpread("import / bare, each run", ratios, "");
    const bool small = BenchSupport::goal(memory.Max <= kGoalMb, "<= 64 MB added in every run");
    const bool quick = BenchSupport::goal(ratio.Median <= kGoalRatio,
                                          "import <= 3 x the bare copy and hash (median)");
    return BenchSupport::exitStatus(small && quick);
}
