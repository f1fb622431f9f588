#pragma once

#include "IItemList.h"

#include <QObject>
#include <QPoint>
#include <QString>

#include <functional>

#include <memory>

class IGraphicsRenderer;

// What a split window asks of the main window that holds it: the renderers it lends, the
// cart-group range it shows, its break menu and log viewer, whether it is minimised, and the
// carts a dropped list item names.
class ISplitWindowHost {
public:
    virtual ~ISplitWindowHost() = default;

    virtual std::shared_ptr<IGraphicsRenderer> GraphicsRenderer() const = 0;
    virtual std::shared_ptr<IGraphicsRenderer> RedGraphicsRenderer() const = 0;
    virtual std::shared_ptr<IGraphicsRenderer> GreenGraphicsRenderer() const = 0;
    virtual std::shared_ptr<IGraphicsRenderer> YellowGraphicsRenderer() const = 0;

    // The first group of the cart-group range shown (0 to 380 in steps of 20).
    virtual int DisplayCartGroupRangeBase() const = 0;
    // Shows the range holding group newBase + 1; false for any base outside 0 to 380.
    virtual bool SetDisplayCartGroupRangeBase(int newBase, bool notifyNetwork) = 0;

    // The break menu ("Set This Break to play next", "Edit this Break") for the break at that
    // time of day, popped up at the global position; returns once the menu has closed.
    virtual void ShowBreakMenu(float breakTime, const QPoint& globalPosition) = 0;
    // The advert log viewer on the split's log of the next day.
    virtual void ViewLogSplit(int splitNumber) = 0;
    virtual bool IsMinimised() const = 0;
    // The logging panel follows the settings' GenerateLogFiles.
    virtual void UpdateLoggingCaption() = 0;
    // The carts that a dropped list item (a cart without audio of its own) names; nothing for
    // any other cart.
    virtual ItemListPtr GetDroppedAudioItems(const HDItemPtr& item) const = 0;
};

// Runs a remote client's line as a macro of the command processor. Until one is set the
// split windows refuse every remote macro.
class IRemoteMacroRunner {
public:
    virtual ~IRemoteMacroRunner() = default;
    // done hears whether the line succeeded: at once, or once its waits are over. The macro
    // ends with its owner, and done is then not called. connection tells the owner's clients
    // apart: each has one line under way at a time.
    virtual void RunRemoteMacro(const QString& source, const QString& macro, QObject* owner,
                                quint64 connection, std::function<void(bool succeeded)> done) = 0;
};
