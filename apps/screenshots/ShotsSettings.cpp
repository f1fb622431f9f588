// The settings dialog's four tabs, the network-master preset grid and the cart-group editor,
// on the demo profile.
#include "Screenshots.h"

#include "DemoProfile.h"
#include "IPlayoutGeneral.h"
#include "cCartStore.h"
#include "cNetworkControl.h"
#include "cPlayoutGeneral.h"
#include "cSettings.h"
#include "cSplits.h"
#include "cSplitsCartGroupLists.h"
#include "frmCartGroups.h"
#include "frmSettings.h"
#include "uNetworkMasterPresets.h"

#include <QApplication>
#include <QTabWidget>
#include <QTableWidget>

#include <memory>

namespace {

// The demo profile read as the program reads it, with a few presets and cart groups filled in.
struct DemoSettings {
    // ready holds only when the profile was made, its settings read and the profile loaded, and &&
    // stops at the first failure. The store and the presets are set up either way, but the cart
    // groups only when ready.
    DemoSettings() {
        DemoProfile::Options options;
        options.FirstBreak = QDateTime(QDate(2025, 3, 12), QTime(10, 0));
        ready = DemoProfile::Create(options) &&
                splits.Settings().ReadSettings(DemoProfile::kProfileName) &&
                splits.LoadProfile(DemoProfile::kProfileName);
        cPlayoutGeneral playout;
        store = std::make_unique<cCartStore>(playout.BaseFolder(IPlayoutGeneral::kFolderData) +
                                             QStringLiteral("/Carts"));
        cSettings& settings = splits.Settings();
        // The store pointer handed over here stays valid for as long as this object lives, since
        // the object owns the store.
        settings.SetDialogServices({{}, store.get(), {}, nullptr});
        cNetworkControl& control = settings.NetworkControl();
        // Four network-master presets of different modes: the two network ones carry a host name,
        // and the serial one carries an address and a source file.
        control.SetMasterHWBCDMode(1, nmTavrin);
        control.SetMasterHWBCDMode(2, nmTavrinNetwork);
        control.SetMasterHWBCDAddress(2, QStringLiteral("studio-a"));
        control.SetMasterHWBCDMode(3, nmTavrinNetwork);
        control.SetMasterHWBCDAddress(3, QStringLiteral("studio-b"));
        control.SetMasterHWBCDMode(4, nmSerial);
        control.SetMasterHWBCDAddress(4, QStringLiteral("automation:7001"));
        control.SetMasterHWBCDQVTSource(4, QStringLiteral("/srv/onair/nowplaying.txt"));
        if (!ready)
            return;
        const char* names[] = {"Station jingles", "Traffic beds", "Weather sponsors"};
        for (int g = 1; g <= 3; ++g)
            settings.CartGroup(g)->SetGroupName(QLatin1String(names[g - 1]));
        settings.CartGroup(2)->SetRequiredLength(12.5f);
        settings.SetCartGroupRangeName(1, QStringLiteral("Imaging"));
        // Every split gets cart group 1 with 1001, 1004 and one cart of its own, so split 1 takes
        // 1007 and split 2 takes 1008.
        for (int s = 1; s <= settings.NumberSplits(); ++s)
            lists.SetCartGroupSplit(s, 1, {"1001", "1004", QString::number(1006 + s)}, 0);
        // A cart the store does not hold, as the editor marks it.
        lists.SetCartGroupSplit(2, 1, {"1001", "1004", "1008", "99999"}, 0);
        // Only split 1 has a cart in group 3.
        lists.SetCartGroupSplit(1, 3, {"1010"}, 0);
    }

    cSplits splits;
    // Declared after splits, which it is built on, so splits exists first and outlives it.
    cSplitsCartGroupLists lists{splits};
    std::unique_ptr<cCartStore> store;
    bool ready = false;
};

// tab goes straight to QTabWidget::setCurrentIndex, so it is the zero-based index that the
// frmSettings constants give.
bool settingsTab(int tab, const QString& name) {
    DemoSettings demo;
    // A profile that could not be read ends the shot with false and no picture.
    if (!demo.ready)
        return false;
    frmSettings dialog(demo.splits.Settings());
    dialog.Tabs()->setCurrentIndex(tab);
    return Screenshots::Save(dialog, name);
}

} // namespace

TAVRIN_SCREENSHOT("settings-general") {
    return settingsTab(frmSettings::tabGeneral, QStringLiteral("settings-general"));
}

TAVRIN_SCREENSHOT("settings-network-control") {
    return settingsTab(frmSettings::tabNetworkControl, QStringLiteral("settings-network-control"));
}

TAVRIN_SCREENSHOT("settings-audio-hardware") {
    return settingsTab(frmSettings::tabAudioHardware, QStringLiteral("settings-audio-hardware"));
}

TAVRIN_SCREENSHOT("settings-log-files") {
    return settingsTab(frmSettings::tabLogFiles, QStringLiteral("settings-log-files"));
}

// The preset grid alone, as the controller's settings dialog carries it too.
TAVRIN_SCREENSHOT("network-master-presets") {
    DemoSettings demo;
    if (!demo.ready)
        return false;
    // Set up as the settings dialogs carry it: the font and size come first and the presets are
    // loaded last.
    uNetworkMasterPresets presets;
    QFont font = presets.font();
    font.setPointSizeF(8.25); // as the settings dialogs show it
    presets.setFont(font);
    presets.resize(515, 269);
    presets.LoadFrom(demo.splits.Settings().NetworkControl());
    return Screenshots::Save(presets, QStringLiteral("network-master-presets"));
}

TAVRIN_SCREENSHOT("cart-groups") {
    DemoSettings demo;
    if (!demo.ready)
        return false;
    // The editor works on the lists built above, where 99999 on split 2 stands for a cart the
    // store does not hold.
    frmCartGroups editor(demo.splits.Settings(), demo.lists);
    return Screenshots::Save(editor, QStringLiteral("cart-groups"));
}
