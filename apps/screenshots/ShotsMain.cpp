#include "Screenshots.h"

#include "Clock.h"
#include "DemoProfile.h"
#include "IProfileLibrary.h"
#include "TavrinNet3_FN.h"
#include "cCartGroup.h"
#include "cCartPad.h"
#include "cCommandProcessor.h"
#include "cProgramRoot.h"
#include "cSettings.h"
#include "cSplit.h"
#include "cSplits.h"
#include "frmAudioBrowser.h"
#include "frmMain.h"
#include "frmPad.h"
#include "uAudioBrowser.h"
#include "uPanel3.h"

#include <functional>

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

// A station's first range of cart groups: named groups (one whose name takes two lines), a group
// known by its first cart, and one without carts, which shows greyed.
void fillCartGroups(frmMain& window) {
    cSplits& splits = *window.Splits();
    cSettings& settings = splits.Settings();
    settings.SetCartGroupRangeName(1, QStringLiteral("&Imaging"));
    settings.SetCartGroupRangeName(2, QStringLiteral("Sport"));
    settings.SetCartGroupRangeName(3, QStringLiteral("News"));
    settings.SetCartGroupRangeName(7, QStringLiteral("Christmas"));
    const char* const names[] = {"Station ID",
                                 "Top of hour",
                                 "Sweepers",
                                 "Liners",
                                 "Traffic bed",
                                 "Weather bed",
                                 "",
                                 "",
                                 "News intro",
                                 "Sport sting",
                                 "Promo: Drive",
                                 "Riverside Pharmacy Morning"};
    for (int g = 1; g <= 12; ++g)
        settings.CartGroup(g)->SetGroupName(QLatin1String(names[g - 1]));
    for (int g = 1; g <= 12; ++g) {
        if (g == 11)
            continue; // named, but no carts yet
        const QString first = QStringLiteral("10%1").arg(g, 2, 10, QLatin1Char('0'));
        const QString second = QStringLiteral("10%1").arg(g + 12, 2, 10, QLatin1Char('0'));
        for (int n = 1; n <= splits.NumberSplits(); ++n)
            splits.Split(n)->GetCartGroupSplit(g)->SetHDReferences({n == 1 ? first : second});
    }
    window.UpdateCartGroupTabs();
    window.UpdateCartGroupDisplay();
}

// The main window on the demo profile (of that many splits), a minute and a half before its
// first break, with a first range of cart groups; arrange sets the window up before it is
// rendered, and subject names the window that is saved (the main window unless given).
bool shootMainWindow(const QString& name, const std::function<void(frmMain&)>& arrange,
                     const std::function<QWidget&(frmMain&)>& subject = {}, int splits = 2) {
    DemoProfile::Options options;
    options.FirstBreak = QDateTime(QDate(2025, 3, 12), QTime(10, 0));
    options.Splits = splits;
    if (!DemoProfile::Create(options))
        return false;
    TavrinNet3_FN::SetProfileLibraryFactory([] { return std::make_unique<DemoLibrary>(); });
    bool saved = false;
    {
        frmMain window;
        window.resize(1280, 800);
        if (window.Load()) {
            fillCartGroups(window);
            arrange(window);
            Screenshots::RunEvents(300);
            saved = Screenshots::Save(subject ? subject(window) : window, name);
        }
        window.Unload();
    }
    TavrinNet3_FN::SetProfileLibraryFactory({});
    return saved;
}

} // namespace

// One panel lit up, as its group has just been played.
TAVRIN_SCREENSHOT("main-window") {
    return shootMainWindow(QStringLiteral("main-window"),
                           [](frmMain& window) { window.CartGroupPanel(2)->SetHighlight(1); });
}

// Two, three and four splits in the smallest main window: every text reads whole.
TAVRIN_SCREENSHOT("main-window-two-splits") {
    return shootMainWindow(
        QStringLiteral("main-window-two-splits"),
        [](frmMain& window) { window.resize(window.minimumSize()); }, {}, 2);
}

TAVRIN_SCREENSHOT("main-window-three-splits") {
    return shootMainWindow(
        QStringLiteral("main-window-three-splits"),
        [](frmMain& window) { window.resize(window.minimumSize()); }, {}, 3);
}

TAVRIN_SCREENSHOT("main-window-four-splits") {
    return shootMainWindow(
        QStringLiteral("main-window-four-splits"),
        [](frmMain& window) { window.resize(window.minimumSize()); }, {}, 4);
}

// The range chooser laid over the cart-group panels, opened from the "More" tab while a range
// behind it is shown.
TAVRIN_SCREENSHOT("main-window-range-chooser") {
    return shootMainWindow(QStringLiteral("main-window-range-chooser"), [](frmMain& window) {
        window.SetDisplayCartGroupRangeBase(120, false);
        window.ShowCartGroupRangeDisplay();
    });
}

// The audio browser as View > Audio Browser shows it, a search typed and a cart selected.
TAVRIN_SCREENSHOT("audio-browser") {
    return shootMainWindow(
        QStringLiteral("audio-browser"),
        [](frmMain& window) {
            window.mnuAudioBrowser_Click();
            window.AudioBrowser()->ctlBrowser()->SetSearchText(QStringLiteral("Bakery"));
            window.AudioBrowser()->SetHDReference(QStringLiteral("1011"));
            Screenshots::RunEvents(300);
        },
        [](frmMain& window) -> QWidget& { return *window.AudioBrowser(); });
}

// The pad filled and started by macro lines, its first cart marked.
TAVRIN_SCREENSHOT("cart-pad") {
    return shootMainWindow(
        QStringLiteral("cart-pad"),
        [](frmMain& window) {
            gCommandProcessor->ProcessMacro(QString(), QStringLiteral("PAD ADDRANGE 1001,1006"),
                                            true);
            window.Root()->Pad().Run(false, true);
            window.PadWindow().resize(window.PadWindow().width(), 300);
        },
        [](frmMain& window) -> QWidget& { return window.PadWindow(); });
}
