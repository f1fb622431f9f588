// Memory of a cart package import at the size a package may reach: one WAV entry of 1 GiB
// (silence, deflated) and the cart's record, imported into a cart store several times. Prints
// min, median and max of the resident memory the import adds at its peak and of its time;
// exits 2 when a run adds more than the goal, 1 when it cannot measure.
#include "BenchSupport.h"
#include "DataRoot.h"
#include "ZipCraft.h"
#include "cCartStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <optional>
#include <vector>

namespace {

constexpr quint32 kEntryBytes = (quint32(1) << 30) - 4096; // the record fits beside it
constexpr int kRuns = 3;
// An import holds a few blocks of the entry at a time, never the entry.
constexpr double kGoalMb = 64.0;

void putLittle(QByteArray& out, quint32 value, int bytes) {
    for (int b = 0; b < bytes; ++b)
        out.append(char((value >> (8 * b)) & 0xff));
}

// The header of a 16-bit stereo 44.1 kHz WAV whose samples fill the rest of `size` bytes.
QByteArray wavHeader(quint32 size) {
    QByteArray header("RIFF");
    putLittle(header, size - 8, 4);
    header += "WAVEfmt ";
    putLittle(header, 16, 4);
    putLittle(header, 1, 2);         // PCM
    putLittle(header, 2, 2);         // channels
    putLittle(header, 44100, 4);     // frames a second
    putLittle(header, 44100 * 4, 4); // bytes a second
    putLittle(header, 4, 2);         // bytes a frame
    putLittle(header, 16, 2);        // bits a sample
    header += "data";
    putLittle(header, size - 44, 4);
    return header;
}

// A field of /proc/self/status in kB ("VmRSS", "VmHWM").
double statusKb(const QByteArray& field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1.0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').value(0).toDouble();
    }
    return -1.0;
}

// The peak resident memory starts again from what the process holds now.
bool resetPeak() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

struct Run {
    double AddedMb = 0.0;
    double Seconds = 0.0;
};

std::optional<Run> importOnce(cCartStore& store, const QString& package) {
    if (!resetPeak())
        return std::nullopt;
    const double before = statusKb("VmRSS");
    const qint64 startNs = BenchSupport::steadyNs();
    const bool imported = store.ImportPackage(QStringLiteral("0001"), package);
    const double seconds = double(BenchSupport::steadyNs() - startNs) / 1e9;
    const double peak = statusKb("VmHWM");
    const bool whole = imported && QFileInfo(store.CartFileName(QStringLiteral("0001"))).size() ==
                                       qint64(kEntryBytes);
    store.DeleteCart(QStringLiteral("0001"));
    if (!whole || before < 0 || peak < 0)
        return std::nullopt;
    return Run{(peak - before) / 1024.0, seconds};
}

} // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QCoreApplication app(argc, argv);
    QTemporaryDir root;
    DataRoot::setRoot(root.path());
    const QString folder = root.path() + QStringLiteral("/Carts");
    QDir().mkpath(folder);
    const QString package = root.path() + QStringLiteral("/long.zip");
    {
        QFile file(package);
        const QByteArray bytes = ZipCraft::package(
            {ZipCraft::stored("cart.txt", "Title=Long%20silence"),
             ZipCraft::deflatedZeros("audio.wav", kEntryBytes, wavHeader(kEntryBytes))},
            {0, 1});
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return BenchSupport::cannotMeasure("the package cannot be written");
    }
    cCartStore store(folder);
    std::vector<double> added, seconds;
    for (int run = 0; run < kRuns; ++run) {
        const auto measured = importOnce(store, package);
        if (!measured)
            return BenchSupport::cannotMeasure("the package was not imported whole");
        added.push_back(measured->AddedMb);
        seconds.push_back(measured->Seconds);
    }
    std::printf("cart package of one %.0f MB WAV entry, deflated to %.1f MB\n",
                double(kEntryBytes) / (1 << 20), double(QFileInfo(package).size()) / (1 << 20));
    const auto memory =
        BenchSupport::printSpread("resident memory added by the import", added, "MB");
    BenchSupport::printSpread("import", seconds, "s");
    return BenchSupport::goal(memory.Max <= kGoalMb, "<= 64 MB added in every run") ? 0 : 2;
}
