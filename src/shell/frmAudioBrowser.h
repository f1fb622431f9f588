#pragma once

#include "IItemList.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <optional>

class IPlayers;
class IPlayoutAudio;
class cHotKeyPreview;
class uAudioBrowser;
class uPad;

// The audio browser: one window, made at start-up and only shown and hidden until shut-down.
// The close box and Esc hide it with Cancelled set; choosing a cart hides it with Cancelled
// clear, and the cart chosen is HDReference. Callers preset HDReference, show the window, wait
// until it is hidden (Hidden) and read the two. The View menu shows it modeless, the pad
// modeless while it waits, the break editor modal (BrowseModal).
class frmAudioBrowser : public QDialog {
    Q_OBJECT
public:
    // Window size limits in twips.
    struct SizeLimits {
        int MinWidth = 5610;
        int MinHeight = 2000;
        int MaxWidth = 90000;
        int MaxHeight = 90000;
    };
    // The limits of a size mode; any other mode leaves the current ones.
    static SizeLimits LimitsOfMode(int mode, const SizeLimits& current);

    struct Services {
        IPlayoutAudio* ItemStore = nullptr;
        // The players that hear a preview; none: no preview.
        std::function<IPlayers*()> Players;
        // The shared hot keys: a virtual-key code and the modifier bits; the key left over
        // (0 when one was used).
        std::function<int(int keyCode, int shift)> ProcessGlobalHotKey;
        // The pad control that takes the carts sent to the pad.
        std::function<uPad&()> Pad;
        // Where the window stands, by the size of its frame: at load and again when it is
        // first shown, as the main window may have been placed only after the load.
        std::function<QPoint(const QSize& frame)> Placement;
    };

    explicit frmAudioBrowser(Services services, QWidget* parent = nullptr);
    ~frmAudioBrowser() override;

    // Load: sizes, options, size mode 2, the item store, and the control's start.
    void Load();
    // The final unload of the program's shut-down: the control finishes and lets go of the
    // store. Cancelled is cleared.
    void Unload();

    bool Cancelled() const { return m_cancelled; }
    QString description() const { return m_description; }
    // Also the caption: the description, or "Audio Browser" when it is empty.
    void SetDescription(const QString& description);
    QString HDReference() const;
    void SetHDReference(const QString& reference);

    // Modal to the owner, starting on the cart given: the cart chosen, nothing when cancelled.
    std::optional<QString> BrowseModal(QWidget* owner, const QString& cart);

    const SizeLimits& Limits() const { return m_limits; }
    uAudioBrowser* ctlBrowser() const { return m_ctlBrowser; }

    // The control's events.
    void ctlBrowser_SizeModeChanged(int mode);
    void ctlBrowser_ItemChosen();
    void ctlBrowser_ItemsToPad(const ItemListPtr& items);
    void ctlBrowser_PlayItemRequest(const QString& reference);
    // A key arriving in the window; true when it was used up (Esc cancels).
    bool PreviewKey(const QKeyEvent& key);
    // Esc reaching the dialog itself cancels as Esc in the browser does.
    void reject() override;

signals:
    // The window was hidden (by whatever means); a caller that waits goes on.
    void Hidden();

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void applyLimits();
    void place();
    void activate();
    void cancel();

    Services m_services;
    SizeLimits m_limits;
    bool m_cancelled = false;
    bool m_shown = false;
    QString m_description;
    uAudioBrowser* m_ctlBrowser = nullptr;
    std::unique_ptr<cHotKeyPreview> m_hotKeyPreview;
};

// The one audio browser of the running program; set from start-up to shut-down.
extern frmAudioBrowser* gAudioBrowser;
