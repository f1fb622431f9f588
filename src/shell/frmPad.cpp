/*
 * Hosts a uPad control in its own top-level window, inset by a fixed margin and kept within size
 * limits given in twips. Load sets the width to the minimum and passes the item store and players
 * to the control. When the pad asks for a cart, the shared audio browser is preset and shown
 * modeless. The pad disables itself until the browser's Hidden signal arrives, and only then takes
 * the chosen cart. Keys reaching the window go through a cHotKeyPreview to PreviewKey, which hands
 * them to the shared hot-key function.
 */
#include "frmPad.h"

#include "AudioManipulation_FN.h"
#include "TwipsLayout.h"
#include "cGlobalHotKeys.h"
#include "cHotKeyPreview.h"
#include "frmAudioBrowser.h"
#include "uPad.h"

#include <QVBoxLayout>

namespace {

// The control stands 60 twips inside the window on every side.
constexpr int kInsetTwips = 60;

} // namespace

frmPad::frmPad(cCartPad& pad, Services services, QWidget* parent)
    : QWidget(parent, Qt::Window), m_services(std::move(services)) {
    setObjectName(QStringLiteral("frmPad"));
    setWindowTitle(QStringLiteral("Pad"));
    m_ctlPad = new uPad(pad, this);
    m_ctlPad->setObjectName(QStringLiteral("ctlPad"));
    auto* layout = new QVBoxLayout(this);
    // The inset of 60 twips is converted to pixels once and used for all four margins.
    const int inset = TwipsLayout::Pixels(kInsetTwips);
    layout->setContentsMargins(inset, inset, inset, inset);
    layout->addWidget(m_ctlPad);
    setMinimumSize(TwipsLayout::Pixels(kMinWidth), TwipsLayout::Pixels(kMinHeight));
    setMaximumSize(TwipsLayout::Pixels(kMaxWidth), TwipsLayout::Pixels(kMaxHeight));
    connect(m_ctlPad, &uPad::SelectCartRequest, this, &frmPad::ctlPad_SelectCartRequest);
    // The preview object is given this window and a callback, and it calls PreviewKey for each key
    // it sees.
    m_hotKeyPreview = std::make_unique<cHotKeyPreview>(
        *this, [this](const QKeyEvent& key) { return PreviewKey(key); });
}

frmPad::~frmPad() = default;

void frmPad::Load(IPlayoutAudio* store, IPlayers* players) {
    // Only the width is reset, to the minimum; the current height is kept.
    resize(TwipsLayout::Pixels(kMinWidth), height());
    m_ctlPad->SetItemStore(store);
    m_ctlPad->SetPlayers(players);
    m_ctlPad->ShowWindowWhileRunning();
}

bool frmPad::PreviewKey(const QKeyEvent& key) {
    // Leftover returns 0 when a hot key used the key up, and in that case the key counts as
    // handled.
    return cGlobalHotKeys::Leftover(key, m_services.ProcessGlobalHotKey) == 0;
}

void frmPad::ctlPad_SelectCartRequest(const QString& cart) {
    // A second request while the pad is already waiting is ignored. This keeps the pad from
    // connecting to Hidden twice and getting browserHidden twice.
    if (!gAudioBrowser || m_waitingForBrowser)
        return;
    // An empty cart from the pad presets the browser on a free personal cart instead.
    gAudioBrowser->SetHDReference(cart.isEmpty() ? AudioManipulation_FN::GetFreePersonalCart()
                                                 : cart);
    // The wait is the browser's Hidden signal, not a loop of our own: nothing here holds the
    // event loop, and whoever hides the browser ends the wait.
    m_waitingForBrowser = true;
    setEnabled(false);
    // A single-shot connection is dropped after its first emit, so each request leads to exactly
    // one browserHidden call.
    connect(gAudioBrowser, &frmAudioBrowser::Hidden, this, &frmPad::browserHidden,
            Qt::SingleShotConnection);
    gAudioBrowser->show();
    gAudioBrowser->raise();
    gAudioBrowser->activateWindow();
}

// The pad is enabled and focused again before the cancel check, so a cancelled or missing browser
// never leaves it disabled.
void frmPad::browserHidden() {
    m_waitingForBrowser = false;
    setEnabled(true);
    activateWindow();
    m_ctlPad->setFocus();
    if (!gAudioBrowser || gAudioBrowser->Cancelled())
        return;
    QString reference = gAudioBrowser->HDReference();
    // The browser's reference goes into the pad's box only when CanEditCart(reference, true)
    // allows it; otherwise the pad's box is left unchanged.
    if (AudioManipulation_FN::CanEditCart(reference, true))
        m_ctlPad->SetCartText(reference);
}
