#pragma once

#include <Qt>

#include <functional>

class QKeyEvent;
class QObject;
class QWidget;

// Shows every key pressed in one window, its MDI children included, to the shared hot keys
// before the control with the focus sees it. A key that triggered an action is used up there;
// any other key (a scroll key among them) goes on to the control as usual. A key is looked at
// once, where it arrives, and not again while it travels up to the control's parents, so it is
// carried out once wherever the focus is. The application's key filter shows it the presses.
class cHotKeyPreview {
public:
    // The hot keys: true when the key was used up.
    using Handler = std::function<bool(const QKeyEvent& key)>;

    cHotKeyPreview(QWidget& window, Handler handler);
    ~cHotKeyPreview();
    cHotKeyPreview(const cHotKeyPreview&) = delete;
    cHotKeyPreview& operator=(const cHotKeyPreview&) = delete;

    // A key press on its way to watched: true when the hot keys used it up.
    bool Take(QObject* watched, const QKeyEvent& key) const;

private:
    QWidget& m_window;
    Handler m_handler;
};
