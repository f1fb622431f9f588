#pragma once

#include "IHDItem.h"
#include "SDDateTime.h"

#include <QByteArray>
#include <QString>

#include <memory>

// One play of one item (or of a whole list, whose audio item is the engine's own "LIST"
// item): made by the player, completed by the host, then written to the play log.
class IPlayLogEntry {
public:
    virtual ~IPlayLogEntry() = default;

    virtual HDItemPtr HDItem() const = 0;
    virtual QString Title() const = 0; // the item's title as the play log records it
    virtual SDDateTime StartDateTime() const = 0;
    virtual float Duration() const = 0;      // how long the play was to last, stretched
    virtual float SecondsPlayed() const = 0; // how long it has played
    virtual QString ScheduleReference() const = 0;
    virtual int Player() const = 0;
    virtual double LogReference() const = 0; // the item's position in its log file
    virtual QString OnAirReference() const = 0;

    // Filled in by the host before the entry goes to the play log.
    virtual int Location() const = 0;
    virtual void SetLocation(int location) = 0;
    virtual QString CurrentUser() const = 0;
    virtual void SetCurrentUser(const QString& user) = 0;
    virtual float ItemValue() const = 0;
    virtual void SetItemValue(float value) = 0;
    // One bit per hardware line: line n is bit (n - 1) mod 8 of byte (n - 1) div 8.
    virtual QByteArray HardwareState() const = 0;
    virtual void SetHardwareState(const QByteArray& state) = 0;
    virtual QString DatabaseName() const = 0;
    virtual void SetDatabaseName(const QString& name) = 0;
    virtual int Flags() const = 0;
    virtual void SetFlags(int flags) = 0;
};

using PlayLogEntryPtr = std::shared_ptr<IPlayLogEntry>;
