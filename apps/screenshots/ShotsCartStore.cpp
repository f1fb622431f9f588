// The dialogs over the cart store and the players: moving or copying a cart, on the demo
// profile's carts, the cart wall's global settings and the audio settings.
#include "Screenshots.h"

#include "DemoProfile.h"
#include "IPlayoutGeneral.h"
#include "cAudioFormat.h"
#include "cAudioSettings.h"
#include "cAudioSettingsDialog.h"
#include "cCartStore.h"
#include "cCartWallSettingsDialog.h"
#include "cPlayoutGeneral.h"
#include "frmMoveCopyCart.h"

#include <QLineEdit>

#include <memory>

namespace {

std::unique_ptr<cCartStore> demoStore() {
    DemoProfile::Options options;
    options.FirstBreak = QDateTime(QDate(2025, 3, 12), QTime(10, 0));
    if (!DemoProfile::Create(options))
        return nullptr;
    cPlayoutGeneral playout;
    return std::make_unique<cCartStore>(playout.BaseFolder(IPlayoutGeneral::kFolderData) +
                                        QStringLiteral("/Carts"));
}

} // namespace

TAVRIN_SCREENSHOT("move-copy-cart") {
    const auto store = demoStore();
    if (!store)
        return false;
    frmMoveCopyCart::Host host;
    host.Store = store.get();
    host.CanEditCart = [](const QString&, bool) { return true; };
    frmMoveCopyCart dialog(host);
    dialog.SourceBox()->setText(QStringLiteral("1004"));
    dialog.DestinationBox()->setText(QStringLiteral("1010"));
    dialog.SetMoveMode(true);
    return Screenshots::Save(dialog, QStringLiteral("move-copy-cart"));
}

TAVRIN_SCREENSHOT("solvane-global-settings") {
    cAudioFormat format(QStringLiteral("PCM 48000 16 2"));
    cCartWallSettingsDialog dialog(format, 0x8000000F);
    return Screenshots::Save(dialog, QStringLiteral("solvane-global-settings"));
}

// Six players of a profile, the rows of the others taken away with them.
TAVRIN_SCREENSHOT("audio-settings") {
    cAudioSettings settings(Screenshots::DataRoot() + QStringLiteral("/AudioSettings"));
    settings.LoadProfile(QStringLiteral("Demo.Net")); // a new profile: its file is made next
    settings.SetNumberPlayers(6);
    cAudioSettingsDialog dialog(settings, {});
    return Screenshots::Save(dialog, QStringLiteral("audio-settings"));
}
