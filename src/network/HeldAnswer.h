#pragma once

#include <QObject>

// An answer that a held source waits for (HeldSources): made over many turns of the event loop,
// or once the item store can answer. Cancelled, it makes nothing more and says nothing.
class HeldAnswer : public QObject {
public:
    using QObject::QObject;
    virtual void Cancel() = 0;
};
