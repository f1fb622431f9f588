#pragma once

#include <QImage>
#include <QProcess>
#include <QString>
#include <QStringList>

// An X display of the test's own (Xvfb on a free display number), driven as a user would
// drive a desktop: windows found by title, focused, clicked and typed into with xdotool, and
// looked at through a picture of a window.
class VirtualDisplay {
public:
    // On a free display number; needs xdotool as well, to drive it.
    VirtualDisplay();
    // On the display the caller names (":28"), for a bench that is told where to run.
    explicit VirtualDisplay(const QString& name);
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // False where Xvfb or xdotool is missing or the server did not start.
    bool IsRunning() const;
    // ":<n>"
    const QString& Name() const { return m_name; }

    // The window whose title is exactly that, once it is shown; empty when none showed in time.
    QString WaitForWindow(const QString& title, int timeoutMs) const;
    // The same for a title that starts so.
    QString WaitForWindowStartingWith(const QString& start, int timeoutMs) const;
    // A window of that title other than the one named (a message box titled as its program).
    QString WaitForAnotherWindow(const QString& title, const QString& other, int timeoutMs) const;
    bool Focus(const QString& window) const;
    // A click of that mouse button (1 left, 4 and 5 the wheel) at that place of the window
    // (pixels from its top left corner).
    bool Click(const QString& window, int x, int y, int button = 1) const;
    // What a window manager does when the window's close box is clicked: asks the window to
    // close (WM_DELETE_WINDOW).
    bool CloseBox(const QString& window) const;
    // Keys as xdotool names them ("ctrl+space", "ctrl+alt+0"), to the window with the focus.
    bool Key(const QString& keys) const;
    // Text typed character by character into the window with the focus.
    bool Type(const QString& text) const;
    // Sets the keyboard layout as setxkbmap names it ("us", "gb", "fr"); the keys that follow
    // are typed on it.
    bool SetKeyboardLayout(const QString& layout) const;
    // What the window shows now.
    QImage Picture(const QString& window) const;

private:
    void start(const QStringList& display);
    QString waitForName(const QString& pattern, int timeoutMs, const QString& other = {}) const;
    bool xdotool(const QStringList& arguments, QString* output = nullptr,
                 int timeoutMs = 10000) const;
    // Runs a program of the X tools against this display.
    bool run(const QString& program, const QStringList& arguments, QString* output,
             int timeoutMs) const;

    QProcess m_server;
    QString m_name;
};
