#include "Screenshots.h"

#include "AudioManipulation_FN.h"
#include "Clock.h"
#include "DemoProfile.h"
#include "IGraphicsRenderer.h"
#include "IProfileLibrary.h"
#include "TavrinNet3_FN.h"
#include "cSettings.h"
#include "cSplit.h"
#include "cSplits.h"
#include "frmAdLogViewer.h"
#include "frmEditBreak.h"
#include "frmMain.h"
#include "frmSplitDisplay.h"
#include "frmSplitSettings.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QTabWidget>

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

// The main window on the demo profile (of that many splits), its breaks starting at firstBreak
// (the clock stands at 09:58:30), loaded and handed to shoot; false when it did not load or the
// shot failed.
bool withDemoMainWindow(const QTime& firstBreak, const std::function<bool(frmMain&)>& shoot,
                        int splits = 2) {
    DemoProfile::Options options;
    options.FirstBreak = QDateTime(QDate(2025, 3, 12), firstBreak);
    options.AutoPlay = false;
    options.Splits = splits;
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
            saved = shoot(window);
            window.Unload();
        }
    }
    TavrinNet3_FN::SetProfileLibraryFactory({});
    return saved;
}

// The demo profile's first split window after the action given; saved as name.
bool shootSplitWindow(const QString& name, const QTime& firstBreak,
                      const std::function<void(frmMain&)>& action) {
    return withDemoMainWindow(firstBreak, [&](frmMain& window) {
        action(window);
        QMdiSubWindow* sub = window.SplitSubWindow(1);
        auto* split = sub ? qobject_cast<frmSplitDisplay*>(sub->widget()) : nullptr;
        if (!split)
            return false;
        sub->resize(460, 700);
        // Layout only, no timers: the main tick would move a late break on.
        QApplication::sendPostedEvents();
        split->UpdateLogDisplay(false);
        return Screenshots::Save(*sub, name);
    });
}

// The advert log viewer as the main window opens it, then turned to the day given from the hour
// given; saved as name.
bool shootLogViewer(const QString& name, int daysFromToday, int hour) {
    return withDemoMainWindow(QTime(10, 0), [&](frmMain& window) {
        window.ViewLogSplit(1);
        frmAdLogViewer* viewer = window.AdLogViewer();
        if (!viewer)
            return false;
        viewer->DisplayLog(window.Splits()->Split(1),
                           window.Splits()->GetCurrentBreakDate().Day + daysFromToday,
                           float(hour * 3600));
        QDeadlineTimer deadline(10000);
        while (viewer->IsReading() && !deadline.hasExpired())
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        runEvents(200);
        const bool saved = Screenshots::Save(*viewer, name);
        viewer->close();
        return saved;
    });
}

// A dialog over the main window, shown on the tab given, saved as name.
bool shootSplitSettings(const QString& name, int tab) {
    return withDemoMainWindow(QTime(10, 0), [&](frmMain& window) {
        frmSplitSettings dialog(*window.Splits(), {AudioManipulation_FN::GetWaveOutDeviceName, {}},
                                &window);
        dialog.LoadSplit(*window.Splits()->Split(2));
        dialog.Tabs()->setCurrentIndex(tab);
        dialog.show();
        runEvents(200);
        return Screenshots::Save(dialog, name);
    });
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
        // The new hour's re-sync, whenever a tick falls due before the shot, would cue the next
        // break in its place.
        w.Splits()->Settings().SetLogResyncMode(0);
        Clock::setNow(QDateTime(QDate(2025, 3, 12), QTime(10, 1, 30)));
    });
}

// A split's settings: its name, how its logs are named and where they come from and go.
TAVRIN_SCREENSHOT("split-settings") {
    return shootSplitSettings(QStringLiteral("split-settings"), frmSplitSettings::tabGeneral);
}

// The 10:00 break of every demo split side by side in the break editor, with a cart the store
// does not hold, as the editor marks it, in the last split.
bool shootBreakEditor(const QString& name, int splits, const QString& unknownCart) {
    return withDemoMainWindow(
        QTime(10, 0),
        [&](frmMain& window) {
            frmEditBreak::Services services;
            services.BackgroundColour = [&window] {
                return window.GraphicsRenderer()->BackgroundColour();
            };
            frmEditBreak editor(*window.Splits(), services, &window);
            editor.LoadBreak({window.Splits()->GetCurrentBreakDate().Day, 10 * 3600.0f});
            editor.CartBox(splits)->setText(unknownCart);
            editor.cmdAddHD_Click(splits);
            editor.show();
            runEvents(200);
            return Screenshots::Save(editor, name);
        },
        splits);
}

TAVRIN_SCREENSHOT("break-editor") {
    return shootBreakEditor(QStringLiteral("break-editor"), 2, QStringLiteral("4444"));
}

// Four splits, the widest the editor gets, and an unknown cart of the box's five digits.
TAVRIN_SCREENSHOT("break-editor-four-splits") {
    return shootBreakEditor(QStringLiteral("break-editor-four-splits"), 4, QStringLiteral("99999"));
}

// Today's log, copied in, from ten o'clock.
TAVRIN_SCREENSHOT("log-viewer") {
    return shootLogViewer(QStringLiteral("log-viewer"), 0, 10);
}

// Tomorrow's log, still only in the source folder.
TAVRIN_SCREENSHOT("log-viewer-not-copied") {
    return shootLogViewer(QStringLiteral("log-viewer-not-copied"), 1, 0);
}

// A day a month ahead, for which there is no log yet: the list says so.
TAVRIN_SCREENSHOT("log-viewer-no-log") {
    return shootLogViewer(QStringLiteral("log-viewer-no-log"), 30, 0);
}
