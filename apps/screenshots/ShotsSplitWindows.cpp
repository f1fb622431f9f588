#include "Screenshots.h"

#include "Clock.h"
#include "DemoProfile.h"
#include "IProfileLibrary.h"
#include "TavrinNet3_FN.h"
#include "cSettings.h"
#include "cSplit.h"
#include "cSplits.h"
#include "frmMain.h"
#include "frmSplitDisplay.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QMdiSubWindow>

#include <functional>

namespace {

class DemoLibrary : public IProfileLibrary {
public:
    QStringList Profiles() const override { return {DemoProfile::kProfileName}; }
    int ProfileCount() const override { return 1; }
    QString SuggestedProfile() const override { return DemoProfile::kProfileName; }
    void SetSuggestedProfile(const QString&) override {}
    QString ChooseProfile(const QString&) override { return DemoProfile::kProfileName; }
};

void runEvents(int milliseconds) {
    QDeadlineTimer deadline(milliseconds);
    while (!deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

// The demo profile's first split window, its breaks starting at firstBreak (the clock stands at
// 09:58:30), after the action given; saved as name.
bool shootSplitWindow(const QString& name, const QTime& firstBreak,
                      const std::function<void(frmMain&)>& action) {
    DemoProfile::Options options;
    options.FirstBreak = QDateTime(QDate(2025, 3, 12), firstBreak);
    options.AutoPlay = false;
    if (!DemoProfile::Create(options))
        return false;
    TavrinNet3_FN::SetProfileLibraryFactory([] { return std::make_unique<DemoLibrary>(); });
    bool saved = false;
    {
        frmMain window;
        window.resize(1280, 800);
        if (window.Load()) {
            // The demo's splits carry breaks of different lengths; a wide threshold lets the
            // blocks show their play state rather than the mismatch.
            window.Splits()->Settings().SetBreakLengthMismatchThreshold(60.0f);
            runEvents(300);
            action(window);
            QMdiSubWindow* sub = window.SplitSubWindow(1);
            auto* split = sub ? qobject_cast<frmSplitDisplay*>(sub->widget()) : nullptr;
            if (split) {
                sub->resize(460, 700);
                // Layout only: the main tick would move a late break on.
                QApplication::processEvents();
                split->UpdateLogDisplay(false);
                saved = Screenshots::Save(*sub, name);
            }
            window.Unload();
        }
    }
    TavrinNet3_FN::SetProfileLibraryFactory({});
    return saved;
}

} // namespace

// A split window a minute and a half before its next break.
TAVRIN_SCREENSHOT("split-window-idle") {
    return shootSplitWindow(QStringLiteral("split-window-idle"), QTime(10, 0), [](frmMain&) {});
}

// The same window while the break plays: the green block and the log player's progress.
TAVRIN_SCREENSHOT("split-window-playing") {
    return shootSplitWindow(QStringLiteral("split-window-playing"), QTime(10, 0), [](frmMain& w) {
        if (w.Splits())
            w.Splits()->BreakPlay(false, 0);
        // Three seconds into the break, in steps the engine reports.
        for (int step = 0; step < 30; ++step) {
            Clock::advance(100);
            runEvents(20);
        }
    });
}

// Late: the clock has passed the current break (10:00 at 10:01:30) and it still waits, cued.
// The default mismatch threshold is kept here, so the breaks whose lengths differ between the
// demo's two splits show red.
TAVRIN_SCREENSHOT("split-window-late") {
    return shootSplitWindow(QStringLiteral("split-window-late"), QTime(10, 0), [](frmMain& w) {
        w.Splits()->Settings().SetBreakLengthMismatchThreshold(0.5f);
        Clock::setNow(QDateTime(QDate(2025, 3, 12), QTime(10, 1, 30)));
    });
}
