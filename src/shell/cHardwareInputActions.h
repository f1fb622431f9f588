#pragma once

#include "IHardware3Callback.h"
#include "cSettledBCDSelection.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>

class cHardwareManager;
class cSplits;

// What the network program does when a hardware input line changes: play the break, play a
// cart group, kill all output, set the clock, run a command, select the network master, switch
// reconcile logging or serial commands. The main window's hardware callback hands every line
// change here. Only input lines act: an output line holding an input usage never does.
class cHardwareInputActions : public QObject, public IHardware3Callback {
    Q_OBJECT
public:
    // The calling reference of commands run from a line.
    static QString CallingReference(int card, int line);

    // What the actions reach; an absent target leaves its actions undone.
    struct Targets {
        cSplits* Splits = nullptr;
        std::function<bool(std::int16_t group, bool notifyNetwork, std::int32_t commReference)>
            CartGroupPlay;
        // The command processor: a named command of the play-out system, and a macro.
        std::function<void(const QString& command, const QString& callingReference, bool silent)>
            PerformCommand;
        std::function<void(const QString& reference, const QString& macro, bool silent)>
            ProcessMacro;
        // The network master reopens its links after the master changed.
        std::function<void()> RestartNetworkLinks;
        std::function<void()> UpdateLoggingCaption;
        // Sets the computer's clock; without one the request is only logged, as this program
        // has no right to set the system clock.
        std::function<void(std::int16_t offset)> SetClock;
    };

    explicit cHardwareInputActions(QObject* parent = nullptr);

    void SetTargets(const Targets& targets) { m_targets = targets; }
    const Targets& GetTargets() const { return m_targets; }
    // A BCD master selection waits for the manager's polls: it is made once the lines have read
    // the same on two polls in a row. Without a manager it is made at once.
    void WatchPolls(cHardwareManager* manager);

    void ProcessHardware(std::int16_t CardNumber, std::int16_t LineNumber) override;

private:
    void activated(int card, int line);
    void released(int card, int line);
    void setTime(std::int32_t offset);
    void selectMasterByName(const QString& name);
    void selectTavrinMaster();
    void requestBCDSelection();
    bool sendPlayFromHardware() const;

    Targets m_targets;
    cSettledBCDSelection m_bcdSelection;
};
