// The print preview opening a very large UPDATES.RTF and laying it out to its end, as the user
// scrolling to the bottom makes it: a million line breaks in one paragraph, 1 MB of format runs
// in one paragraph, and 1 MB of short paragraphs. Prints min/median/max of the rounds for each
// and exits 1 when a median misses the goal or the preview does not open the file, 2 when it
// cannot measure. Run without a display: QT_QPA_PLATFORM=offscreen.
#include "BenchDataRoot.h"
#include "BenchSupport.h"
#include "frmPrintPreview.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTextEdit>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kRounds = 3;
constexpr double kGoalMs = 1000.0;
constexpr qsizetype kMegabyte = 1024 * 1024;

QByteArray repeated(const QByteArray& unit, qsizetype bytes) {
    QByteArray text = "{\\rtf1\\ansi ";
    text.reserve(bytes + 16);
    while (text.size() < bytes)
        text += unit;
    return text + "}";
}

// The case's exit status.
int measure(const char* what, const QString& path, const QByteArray& rtf) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(rtf) != rtf.size())
        return BenchSupport::cannotMeasure("UPDATES.RTF cannot be written");
    file.close();
    std::vector<double> ms;
    for (int round = 0; round < kRounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        frmPrintPreview::DisplayFile(path, QString(), 0, false);
        if (!frmPrintPreview::Loaded())
            return BenchSupport::failed("the print preview did not open UPDATES.RTF");
        QTextEdit& view = *frmPrintPreview::Loaded()->rtfFile;
        view.moveCursor(QTextCursor::End);
        view.ensureCursorVisible();
        view.viewport()->repaint();
        ms.push_back(timer.nsecsElapsed() / 1e6);
        frmPrintPreview::UnloadLoaded();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    std::sort(ms.begin(), ms.end());
    const double median = ms[ms.size() / 2];
    std::printf("%s (%lld bytes): min %.0f ms, median %.0f ms, max %.0f ms (goal %.0f ms)\n", what,
                static_cast<long long>(rtf.size()), ms.front(), median, ms.back(), kGoalMs);
    return BenchSupport::exitStatus(median <= kGoalMs);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const BenchDataRoot root;
    if (!root.IsMade())
        return BenchSupport::cannotMeasure("no temporary folder");
    const QString path = root.Path() + "/UPDATES.RTF";
    int status =
        measure("1,000,000 line breaks in one paragraph", path, repeated("x\\line ", 7 * 1000000));
    status = BenchSupport::combinedStatus(status, measure("1 MB of format runs in one paragraph",
                                                          path, repeated("{\\b a}b", kMegabyte)));
    status = BenchSupport::combinedStatus(
        status, measure("1 MB of short paragraphs", path, repeated("{\\b a}b\\par ", kMegabyte)));
    return status;
}
