// The print preview opening a very large UPDATES.RTF and laying it out to its end, as the user
// scrolling to the bottom makes it: a million line breaks in one paragraph, 1 MB of format runs
// in one paragraph, and 1 MB of short paragraphs. Prints min/median/max of the rounds for each
// and exits non-zero when a median misses the goal. Run without a display:
// QT_QPA_PLATFORM=offscreen.
#include "DataRoot.h"
#include "frmPrintPreview.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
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

bool measure(const char* what, const QString& path, const QByteArray& rtf) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(rtf) != rtf.size())
        return false;
    file.close();
    std::vector<double> ms;
    for (int round = 0; round < kRounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        frmPrintPreview::DisplayFile(path, QString(), 0, false);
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
    return median <= kGoalMs;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QTemporaryDir root;
    if (!root.isValid())
        return 1;
    DataRoot::setRoot(root.path());
    const QString path = root.path() + "/UPDATES.RTF";
    bool met =
        measure("1,000,000 line breaks in one paragraph", path, repeated("x\\line ", 7 * 1000000));
    met = measure("1 MB of format runs in one paragraph", path, repeated("{\\b a}b", kMegabyte)) &&
          met;
    met = measure("1 MB of short paragraphs", path, repeated("{\\b a}b\\par ", kMegabyte)) && met;
    return met ? 0 : 1;
}
