// Memory of a cart package import at the size a package may reach: one WAV entry of 1 GiB
// (silence, deflated) and the cart's record, imported into a cart store several times. Prints
// min, median and max of the resident memory the import adds at its peak and of its time;
// exits 1 when a run adds more than the goal or the import fails, 2 when it cannot measure.
#include "AudioTestFiles.h"
#include "BenchDataRoot.h"
#include "BenchSupport.h"
#include "ZipCraft.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <optional>
#include <vector>

namespace {

constexpr quint32 kEntryBytes = (quint32(1) << 30) - 4096; // the record fits beside it
constexpr int kRuns = 3;
// An import holds a few blocks of the entry at a time, never the entry.
constexpr double kGoalMb = 64.0;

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

// Nothing when the process's memory cannot be read.
std::optional<Run> importOnce(cCartStore& store, const QString& package) {
    if (!resetPeak())
        return std::nullopt;
    const qint64 self = QCoreApplication::applicationPid();
    const double before = BenchSupport::statusKb(self, "VmRSS");
    const qint64 startNs = BenchSupport::steadyNs();
    const bool imported = store.ImportPackage(QStringLiteral("0001"), package);
    const double seconds = double(BenchSupport::steadyNs() - startNs) / 1e9;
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
    std::vector<double> added, seconds;
    for (int run = 0; run < kRuns; ++run) {
        const auto measured = importOnce(carts.Store(), package);
        if (!measured)
            return BenchSupport::cannotMeasure("the process's peak memory cannot be reset or read");
        if (!measured->Whole)
            return BenchSupport::failed("the package was not imported whole");
        added.push_back(measured->AddedMb);
        seconds.push_back(measured->Seconds);
    }
    std::printf("cart package of one %.0f MB WAV entry, deflated to %.1f MB\n",
                double(kEntryBytes) / (1 << 20), double(QFileInfo(package).size()) / (1 << 20));
    const auto memory =
        BenchSupport::printSpread("resident memory added by the import", added, "MB");
    BenchSupport::printSpread("import", seconds, "s");
    return BenchSupport::exitStatus(
        BenchSupport::goal(memory.Max <= kGoalMb, "<= 64 MB added in every run"));
}
