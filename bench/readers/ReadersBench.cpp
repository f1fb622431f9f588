// A control source page of 1,000 items (a table of title, artist and type), each field found by
// a prefix of its own and running to the end of the page, read by a profile of 1,000 item
// definitions: the time of one read (min/median/max of several). Then a language file of
// 10,000 languages with a text of id 32767: the memory its table takes. Exits 1 when either
// misses its goal or reads wrongly, 2 when it cannot measure. Arguments: [items [rounds
// [languages]]].
#include "BenchDataRoot.h"
#include "BenchSupport.h"
#include "DataRoot.h"
#include "LocalisationFN.h"
#include "cQVTFileSource.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <unistd.h>

namespace {

// The station's case; another count and number of rounds may be given on the command line.
int gItems = 1000;
int gRounds = 5;
int gLanguages = 10000;
constexpr double kGoalMs = 1000.0;
constexpr double kGoalLanguageMb = 64.0;

bool write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray profile() {
    QByteArray text = "[QVTSourceSettings]\r\nLinePerItem=0\r\n";
    for (int i = 1; i <= gItems; ++i) {
        const QByteArray name =
            i == 1 ? QByteArray("QVTItem.Current")
                   : "QVTItem.Next" + QByteArray::number(i - 1).rightJustified(2, '0');
        const QByteArray n = QByteArray::number(i);
        text += "[" + name + "]\r\nTitle.Prefix=<b>T" + n + ":\r\nArtist.Prefix=<i>A" + n +
                ":\r\nType.Prefix=<u>Y" + n + ":\r\n";
    }
    return text;
}

QByteArray page() {
    QByteArray html = "<html><head><title>On air</title></head><body><table>";
    for (int i = 1; i <= gItems; ++i) {
        const QByteArray n = QByteArray::number(i);
        html += "<tr><td><b>T" + n + ":Title " + n + "</b></td><td><i>A" + n + ":Artist " + n +
                "</i></td><td><u>Y" + n + ":Song</u></td></tr>\n";
    }
    return html + "</table></body></html>";
}

long residentKb() {
    QFile statm("/proc/self/statm");
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    return statm.readAll().split(' ').value(1).toLong() * (::sysconf(_SC_PAGESIZE) / 1024);
}

// The part's exit status.
int controlSource(const QString& folder) {
    const QString profilePath = folder + "/Source.ns3";
    const QString pagePath = folder + "/now.html";
    if (!write(profilePath, profile()) || !write(pagePath, page()))
        return BenchSupport::cannotMeasure("the control source's files cannot be written");
    cQVTFileSource source;
    if (!source.ReadFromConfigFile(profilePath))
        return BenchSupport::failed("the item definitions were not read");
    source.SetSourceLocation(pagePath);
    std::vector<double> ms;
    for (int round = 0; round < gRounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        if (!source.CheckSource(true) || source.LogItems()->Count() != gItems)
            return BenchSupport::failed("the control source was not read whole");
        ms.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    const double median = ms[ms.size() / 2];
    std::printf("control source, %d items from %d bytes of HTML: min %.1f ms, median %.1f ms, "
                "max %.1f ms (goal %.0f ms)\n",
                gItems, int(page().size()), ms.front(), median, ms.back(), kGoalMs);
    return BenchSupport::exitStatus(median <= kGoalMs);
}

// The part's exit status.
int languageFile() {
    QByteArray header = "Id";
    for (int i = 1; i <= gLanguages; ++i)
        header += "\tL";
    const QByteArray text = header + "\n32767\tlast\n1\tfirst\n";
    if (!write(DataRoot::programFolder() + "/lang-44.txt", text))
        return BenchSupport::cannotMeasure("the language file cannot be written");
    const long before = residentKb();
    LocalisationFN::InitialiseLocalisationFrom({44, "United Kingdom", "United Kingdom", "1252"},
                                               true);
    const double grownMb = double(residentKb() - before) / 1024.0;
    std::printf("language file of %d bytes, %d languages, id 32767: %.1f MB more resident "
                "(goal %.0f MB)\n",
                int(text.size()), gLanguages, grownMb, kGoalLanguageMb);
    if (LocalisationFN::gLanguages.size() != gLanguages + 1)
        return BenchSupport::failed("the language file's languages were not all read");
    return BenchSupport::exitStatus(grownMb <= kGoalLanguageMb);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc > 1)
        gItems = std::clamp(QByteArray(argv[1]).toInt(), 1, cQVTFileSource::kMaxItems);
    if (argc > 2)
        gRounds = std::max(1, QByteArray(argv[2]).toInt());
    if (argc > 3)
        gLanguages = std::max(1, QByteArray(argv[3]).toInt());
    const BenchDataRoot root;
    if (!root.IsMade())
        return BenchSupport::cannotMeasure("no temporary folder");
    QDir().mkpath(DataRoot::programFolder());
    const int sourceStatus = controlSource(root.Path());
    const int languagesStatus = languageFile();
    std::printf("peak memory %ld MB\n", BenchSupport::peakMemoryKb() / 1024);
    return BenchSupport::combinedStatus(sourceStatus, languagesStatus);
}
