// The controller on the demo profile: its main window after the first look at the control source,
// and its settings dialog.
#include "Screenshots.h"

#include "ControllerDemo.h"
#include "NetQVTController3_FN.h"
#include "TwipsLayout.h"
#include "cNetworkControl.h"

// The network program's classes of the same names come first on the include path.
#include "../../src/controller/cSettings.h"
#include "../../src/controller/frmMain.h"
#include "../../src/controller/frmSettings.h"

namespace {

// The demo's controller settings, as start-up leaves them; no monitor port is opened.
controller::cSettings* demoSettings() {
    using NetQVTController3_FN::gSettings;
    if (!ControllerDemo::Setup(ControllerDemo::kProfileName))
        return nullptr;
    gSettings = std::make_unique<controller::cSettings>();
    if (!gSettings->ReadSettings(ControllerDemo::kProfileName))
        return nullptr;
    gSettings->NetworkControl().SetMasterMode(nmSerial);
    gSettings->NetworkControl().SetSerialMonitorPort(0);
    return gSettings.get();
}

} // namespace

TAVRIN_SCREENSHOT("controller-main") {
    if (!demoSettings())
        return false;
    controller::frmMain window;
    window.resize(TwipsLayout::Pixels(9780), TwipsLayout::Pixels(6000));
    window.show();
    window.LoadSettings();
    window.Tick();
    Screenshots::RunEvents(200);
    return Screenshots::Save(window, QStringLiteral("controller-main"));
}

TAVRIN_SCREENSHOT("controller-settings") {
    controller::cSettings* settings = demoSettings();
    if (!settings)
        return false;
    settings->NetworkControl().SetMasterHWBCDMode(1, nmSerial);
    settings->NetworkControl().SetMasterHWBCDAddress(1, QStringLiteral("127.0.0.1:6941"));
    settings->NetworkControl().SetMasterHWBCDQVTSource(1, ControllerDemo::SourceFile());
    settings->NetworkControl().SetMasterHWBCDMode(2, nmTavrinNetwork);
    settings->NetworkControl().SetMasterHWBCDAddress(2, QStringLiteral("south-studio"));
    bool saved = false;
    {
        controller::frmSettings dialog(*settings);
        dialog.Load();
        dialog.show();
        Screenshots::RunEvents(100);
        saved = Screenshots::Save(dialog, QStringLiteral("controller-settings"));
    }
    NetQVTController3_FN::gSettings.reset();
    return saved;
}
