#include "Screenshots.h"

#include "Clock.h"
#include "DemoProfile.h"
#include "IProfileLibrary.h"
#include "TavrinNet3_FN.h"
#include "frmMain.h"

#include <QApplication>
#include <QDeadlineTimer>

namespace {

// Answers the profile question with the demo profile.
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

} // namespace

// The main window on the demo profile, a minute and a half before its first break.
TAVRIN_SCREENSHOT("main-window") {
    DemoProfile::Options options;
    options.FirstBreak = QDateTime(QDate(2025, 3, 12), QTime(10, 0));
    if (!DemoProfile::Create(options))
        return false;
    TavrinNet3_FN::SetProfileLibraryFactory([] { return std::make_unique<DemoLibrary>(); });
    bool saved = false;
    {
        frmMain window;
        window.resize(1280, 800);
        if (!window.Load())
            return false;
        runEvents(300);
        saved = Screenshots::Save(window, QStringLiteral("main-window"));
        window.Unload();
    }
    TavrinNet3_FN::SetProfileLibraryFactory({});
    return saved;
}
