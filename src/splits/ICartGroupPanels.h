#pragma once

// What the split model asks of the main window's cart-group panels: which range of 20 groups
// they show, and a short highlight of the panel of a group that has just been played.
class ICartGroupPanels {
public:
    virtual ~ICartGroupPanels() = default;

    // The number before the first group shown: 0, 20, ... 380.
    virtual int DisplayCartGroupRangeBase() const = 0;
    // Panel 1 to 20 lights up for a quarter of a second; the caller does not wait for it.
    virtual void FlashCartGroupPanel(int panel) = 0;
};
