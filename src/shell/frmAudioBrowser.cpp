/*
 * Implements the program's one audio browser window. The constructor wires the control's signals
 * to the handlers here, and Load and Unload bracket the control's use of the item store. Every way
 * of leaving the window (Esc, the close box, a chosen cart) ends in hide() with m_cancelled set or
 * cleared first. A waiting caller reads Cancelled and HDReference after Hidden, or BrowseModal
 * folds both into its result. Size modes reported by the control map to twip limits that the
 * window's size is clamped into.
 */
#include "frmAudioBrowser.h"

#include "cCartPad.h"

#include "IPlayers.h"
#include "IPlayoutAudio.h"
#include "TwipsLayout.h"
#include "cCartPad.h"
#include "cGlobalHotKeys.h"
#include "cHotKeyPreview.h"
#include "uAudioBrowser.h"
#include "uPad.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPointer>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <utility>

frmAudioBrowser* gAudioBrowser = nullptr;

namespace {

const QString kCaption = QStringLiteral("Audio Browser");
constexpr int kEsc = 27;

} // namespace

// Mode 1 fixes the size, because min equals max at 10950 by 9000 twips. Mode 2 fixes only the
// height at 7060 and lets the width run from 5610 to 90000. Mode 3 gives the same range as a
// default SizeLimits.
frmAudioBrowser::SizeLimits frmAudioBrowser::LimitsOfMode(int mode, const SizeLimits& current) {
    switch (mode) {
    case 1:
        return {10950, 9000, 10950, 9000};
    case 2:
        return {5610, 7060, 90000, 7060};
    case 3:
        return {5610, 2000, 90000, 90000};
    default:
        return current;
    }
}

frmAudioBrowser::frmAudioBrowser(Services services, QWidget* parent)
    : QDialog(parent), m_services(std::move(services)) {
    setObjectName(QStringLiteral("frmAudioBrowser"));
    setWindowTitle(kCaption);
    setWindowFlags(Qt::Window | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
    m_ctlBrowser = new uAudioBrowser(this);
    m_ctlBrowser->setObjectName(QStringLiteral("ctlBrowser"));
    // The control fills the window, minimised or not.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_ctlBrowser);
    // The default limits hold until the control's first size mode is applied.
    applyLimits();

    connect(m_ctlBrowser, &uAudioBrowser::SizeModeChanged, this,
            &frmAudioBrowser::ctlBrowser_SizeModeChanged);
    connect(m_ctlBrowser, &uAudioBrowser::ItemChosen, this,
            &frmAudioBrowser::ctlBrowser_ItemChosen);
    connect(m_ctlBrowser, &uAudioBrowser::ItemsToPad, this,
            &frmAudioBrowser::ctlBrowser_ItemsToPad);
    connect(m_ctlBrowser, &uAudioBrowser::PlayItemRequest, this,
            &frmAudioBrowser::ctlBrowser_PlayItemRequest);
    m_hotKeyPreview = std::make_unique<cHotKeyPreview>(
        *this, [this](const QKeyEvent& key) { return PreviewKey(key); });
}

frmAudioBrowser::~frmAudioBrowser() {
    // The global is cleared only when it points here, so another browser's registration is left
    // alone.
    if (gAudioBrowser == this)
        gAudioBrowser = nullptr;
}

void frmAudioBrowser::Load() {
    // The width starts at the current minimum. The mode 2 handler below then clamps both sides
    // into its limits.
    resize(TwipsLayout::Pixels(m_limits.MinWidth), height());
    m_ctlBrowser->SetPreviewEnabled(true);
    m_ctlBrowser->SetPadEnabled(true);
    if (m_services.Pad)
        m_ctlBrowser->SetPadRoom([this] { return m_services.Pad().Pad().Room(); });
    m_ctlBrowser->SetSizeMode(2);
    // Run by hand so that the window takes mode 2's limits at once.
    ctlBrowser_SizeModeChanged(2);
    m_ctlBrowser->SetItemStore(m_services.ItemStore);
    m_ctlBrowser->Start();
    place();
}

void frmAudioBrowser::place() {
    if (m_services.Placement)
        move(m_services.Placement(frameGeometry().size()));
}

void frmAudioBrowser::Unload() {
    m_ctlBrowser->Finish();
    m_ctlBrowser->SetItemStore(nullptr);
    m_cancelled = false;
}

void frmAudioBrowser::SetDescription(const QString& description) {
    m_description = description;
    setWindowTitle(description.isEmpty() ? kCaption : description);
}

QString frmAudioBrowser::HDReference() const {
    return m_ctlBrowser->SelectedReference();
}

void frmAudioBrowser::SetHDReference(const QString& reference) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_ctlBrowser->SetSelectedReference(reference);
    QApplication::restoreOverrideCursor();
}

void frmAudioBrowser::applyLimits() {
    setMinimumSize(TwipsLayout::Pixels(m_limits.MinWidth), TwipsLayout::Pixels(m_limits.MinHeight));
    setMaximumSize(TwipsLayout::Pixels(m_limits.MaxWidth), TwipsLayout::Pixels(m_limits.MaxHeight));
}

void frmAudioBrowser::ctlBrowser_SizeModeChanged(int mode) {
    m_limits = LimitsOfMode(mode, m_limits);
    applyLimits();
    const int twips = IGeneralUtility::kTwipsPerPixel;
    // The current pixel size, turned into twips, is clamped into the new limits. A window narrower
    // than the new minimum grows to it, and a wider one than the maximum shrinks. In mode 1 both
    // sides end at 10950 by 9000 twips, whatever the size was.
    const int widthTwips = std::clamp(width() * twips, m_limits.MinWidth, m_limits.MaxWidth);
    const int heightTwips = std::clamp(height() * twips, m_limits.MinHeight, m_limits.MaxHeight);
    resize(TwipsLayout::Pixels(widthTwips), TwipsLayout::Pixels(heightTwips));
}

void frmAudioBrowser::ctlBrowser_ItemChosen() {
    // Cleared before hide(), because the hide emits Hidden and a waiting caller reads Cancelled at
    // once.
    m_cancelled = false;
    hide();
}

void frmAudioBrowser::ctlBrowser_ItemsToPad(const ItemListPtr& items) {
    if (!items || !m_services.Pad)
        return;
    uPad& pad = m_services.Pad();
    // The list is counted from 1.
    for (int i = 1; i <= items->Count(); ++i)
        pad.AddItem(items->Item(i), false);
    // The pad is brought up to date once after the whole batch and then shows the last cart added.
    pad.EndUpdate();
    pad.ShowLastItem();
}

void frmAudioBrowser::ctlBrowser_PlayItemRequest(const QString& reference) {
    // Without the Players service, with no players yet, or without a store, the request does
    // nothing. An unknown reference plays nothing either.
    IPlayers* const players = m_services.Players ? m_services.Players() : nullptr;
    if (!players || !m_services.ItemStore)
        return;
    if (const HDItemPtr item = m_services.ItemStore->GetItem(reference, 3))
        players->PlayItemRequest(item, 0, 0);
}

bool frmAudioBrowser::PreviewKey(const QKeyEvent& key) {
    // Leftover gives the key the shared hot keys did not use. 0 means a hot key took it, Esc
    // cancels the window, and anything else, or no value, goes on to the focused control.
    const std::optional<int> left = cGlobalHotKeys::Leftover(key, m_services.ProcessGlobalHotKey);
    if (left == kEsc) {
        cancel();
        return true;
    }
    return left == 0;
}

void frmAudioBrowser::reject() {
    cancel();
}

void frmAudioBrowser::cancel() {
    m_cancelled = true;
    // Set before hide(), since the hide emits Hidden and a waiting caller reads Cancelled then.
    hide();
}

std::optional<QString> frmAudioBrowser::BrowseModal(QWidget* owner, const QString& cart) {
    // Shown modeless, it comes back modal.
    if (isVisible())
        hide();
    SetHDReference(cart);
    // Qt applies a change of modality only when the window is next shown, which is why it was
    // hidden above.
    setWindowModality(Qt::ApplicationModal);
    // Creates the native window, so that windowHandle() is not null when the transient parent is
    // set.
    winId();
    if (owner && owner->window()->windowHandle())
        windowHandle()->setTransientParent(owner->window()->windowHandle());
    // exec() runs a nested loop in which the window may be destroyed. The QPointer then turns
    // null, and nothing of this object is touched again.
    const QPointer<frmAudioBrowser> self(this);
    exec();
    if (!self)
        return std::nullopt;
    // Back to modeless, as the View menu and the pad show it.
    windowHandle()->setTransientParent(nullptr);
    setWindowModality(Qt::NonModal);
    // exec()'s own result is not used. m_cancelled, set by cancel or cleared by a chosen cart,
    // decides.
    if (m_cancelled)
        return std::nullopt;
    return HDReference();
}

// Shown is activated: a window shown again may be told it is active before it is hidden.
bool frmAudioBrowser::event(QEvent* event) {
    // Only a Show that did not come from the platform counts. The first one places the window
    // again, and m_shown keeps it from happening twice.
    const bool shown = event->type() == QEvent::Show && !event->spontaneous();
    if (shown && !std::exchange(m_shown, true))
        place();
    if (event->type() == QEvent::WindowActivate || shown)
        activate();
    return QDialog::event(event);
}

void frmAudioBrowser::activate() {
    if (m_ctlBrowser->SizeMode() != 3)
        m_ctlBrowser->Activate();
    // Each showing starts uncancelled, whatever the last hide left.
    m_cancelled = false;
}

// The close box only hides the window; the program's shut-down unloads it through Unload.
void frmAudioBrowser::closeEvent(QCloseEvent* event) {
    // Work the control is busy with is stopped before the window hides.
    if (m_ctlBrowser->Busy())
        m_ctlBrowser->Stop();
    event->ignore();
    cancel();
}

void frmAudioBrowser::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    // Only hides the program asks for emit Hidden. A hide from the platform, such as a minimise,
    // does not release a waiting caller.
    if (!event->spontaneous())
        emit Hidden();
}
