#pragma once

#include <QString>
#include <QtGlobal>

// What the split model asks of a split's window. The windows implement it; the split model
// never owns them.
class ISplitDisplay {
public:
    virtual ~ISplitDisplay() = default;

    // Checks that the split's logs of the coming days exist and shows the result.
    virtual void CheckForFutureLogFiles() = 0;
    // Redraws the split's log display, first moving it to the current break when asked.
    // Windows without a log display have nothing to redraw.
    virtual void UpdateLogDisplay(bool jumpToCurrentBreak) { Q_UNUSED(jumpToCurrentBreak); }
    // Scrolls the log display to the break at that time of day.
    virtual void DisplayBreak(float newBreakTime) { Q_UNUSED(newBreakTime); }
    // The time (seconds since midnight) of the break the log display shows; -1 when none.
    virtual float DisplayBreakTime() const { return -1.0f; }

    // The split's link to its QVT server: its state (0 disconnected, 1 connecting, 2 connected,
    // 3 requesting control, 4 controlling), a text sent over it and the split's current items
    // sent over it. Windows without a link are always disconnected and send nothing.
    static constexpr int kQVTControlling = 4;
    virtual int QVTLinkState() const { return 0; }
    virtual bool SendToQVT(const QString& message) {
        Q_UNUSED(message);
        return false;
    }
    virtual bool SendCurrentInfoToQVT() { return false; }
    // Pushes the main window's cart-group range to the split's remote clients that asked for
    // it (destination 0: all of them), or to the destination whether it asked or not.
    virtual bool SendCurrentDisplayInformation(int destination, bool forceSend) {
        Q_UNUSED(destination);
        Q_UNUSED(forceSend);
        return false;
    }
};
