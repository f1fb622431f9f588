#pragma once

#include <QWidget>

#include <functional>
#include <memory>

class IPlayers;
class IPlayoutAudio;
class cCartPad;
class cHotKeyPreview;
class uPad;

// The pad window: the cart pad's control, loaded hidden when the pad is first used and kept
// until the program ends. When the pad asks for a cart, the audio browser opens beside it and
// the pad waits, disabled, until the browser is hidden; the rest of the program runs on.
class frmPad : public QWidget {
    Q_OBJECT
public:
    // Size limits in twips.
    static constexpr int kMinWidth = 3480;
    static constexpr int kMinHeight = 3675;
    static constexpr int kMaxWidth = 4575;
    static constexpr int kMaxHeight = 20000;

    struct Services {
        // The shared hot keys: a virtual-key code and the modifier bits; the key left over
        // (0 when one was used).
        std::function<int(int keyCode, int shift)> ProcessGlobalHotKey;
    };

    frmPad(cCartPad& pad, Services services, QWidget* parent = nullptr);
    ~frmPad() override;

    // Load: its width, and the pad's item store and players.
    void Load(IPlayoutAudio* store, IPlayers* players);

    uPad* ctlPad() const { return m_ctlPad; }
    // While the pad waits for the audio browser.
    bool WaitingForBrowser() const { return m_waitingForBrowser; }

    // The pad asks for a cart: the browser, preset on the pad's cart (or the user's first free
    // one), shown modeless; once it is hidden the cart chosen goes into the pad's box when the
    // user may edit it.
    void ctlPad_SelectCartRequest(const QString& cart);
    // A key arriving in the window; true when a hot key used it up.
    bool PreviewKey(const QKeyEvent& key);

private:
    void browserHidden();

    Services m_services;
    uPad* m_ctlPad = nullptr;
    bool m_waitingForBrowser = false;
    std::unique_ptr<cHotKeyPreview> m_hotKeyPreview;
};
