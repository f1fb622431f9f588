#pragma once

#include <QtGlobal>

#include <array>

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
};

// The split windows by split number 1 to 4. The main window fills the slots when it loads the
// profile and empties them before it unloads the windows.
class SplitDisplaySlots {
public:
    static constexpr int kSlots = 4;

    // Nothing outside 1 to 4 or for an empty slot.
    ISplitDisplay* Display(int splitNumber) const;
    void SetDisplay(int splitNumber, ISplitDisplay* display);
    void Clear();

private:
    std::array<ISplitDisplay*, kSlots> m_displays{};
};

extern SplitDisplaySlots gSplitDisplays;
