#pragma once

#include "SDDateTime.h"

#include <QString>

#include <memory>

// A hardware action attached to an item for a player event (31, 32, 41, 42 or 61).
struct HDItemAction {
    int HardwareLine = 0; // (card - 1) * 100 + line
    int State = 0;
};

// One cart of the play-out item store: its audio file and what the store knows of it.
// Every lookup hands out a fresh object, so changing one (its time-stretch ratio, its
// title before storing it) touches nobody else's. Lengths and points are seconds.
class IHDItem {
public:
    virtual ~IHDItem() = default;

    virtual QString Reference() const = 0; // empty: no item
    virtual QString Title() const = 0;
    virtual void SetTitle(const QString& title) = 0;
    // Descriptive texts 1 and 2.
    virtual QString ExtraText(int index) const = 0;
    virtual void SetExtraText(int index, const QString& text) = 0;
    virtual QString FileName() const = 0; // full path of the audio file

    // The audio of the file; below 0 when the file is missing or cannot be read.
    virtual float AudioLength() const = 0;
    // The file's length, 0 when it cannot be read.
    virtual float TotalLength() const = 0;
    // What a player plays: from the start point to the end point.
    virtual float GetLength() const = 0;
    // The cart's own length: 0 for a cart that stands for a list of linked carts.
    virtual float Length() const = 0;
    virtual float StartPoint() const = 0;
    virtual float EndPoint() const = 0;
    virtual float IntroEnd() const = 0;   // 0: no intro
    virtual float ExtroPoint() const = 0; // from the start of the file; the end when not set
    virtual int EndType() const = 0;
    virtual QString LinkedCarts() const = 0; // comma-separated cart references

    // 0 means "the player's ratio"; any other value is this item's own.
    virtual float TimeStretchRatio() const = 0;
    virtual void SetTimeStretchRatio(float ratio) = 0;
    // When this object was read from the store.
    virtual SDDateTime TimeStamp() const = 0;

    // Item actions: the command run when the item starts, and hardware actions per event.
    virtual QString ItemStartCommand() const = 0;
    virtual bool HardwareAction(int eventCode, HDItemAction& action) const = 0;
    virtual float RealValue(int index) const = 0;
    virtual void SetColours(quint32 backColour, quint32 foreColour) = 0;

    // The item as one text of blank-separated name=value attributes.
    virtual QString Serialisation() const = 0;
    // Records an export of the item's audio to a destination.
    virtual bool MarkExported(const QString& destination, int flags) = 0;
};

using HDItemPtr = std::shared_ptr<IHDItem>;
