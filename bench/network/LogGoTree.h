#pragma once

#include <QByteArray>
#include <QStringList>

// One side of the LOG GO bench: a tree whose master is told "LOG GO" and whose slaves each start
// a sound on the sink of their machine's sound server (MachineSoundServers).
class LogGoTree {
public:
    virtual ~LogGoTree() = default;
    virtual const char* Name() const = 0;
    // Started, with every slave linked to the master; false, said on standard error, when not.
    virtual bool Start() = 0;
    // Every slave can start at once.
    virtual bool Ready() const = 0;
    // Just before the LOG GO, out of its time.
    virtual void BeforeGo() {}
    virtual void Go() = 0;
    // Stops what plays and makes every slave ready to start again.
    virtual void Dump() = 0;
};

// The sinks of the bench's machines, each on its machine's sound server: the master's, then one
// for each slave.
namespace LogGoSinks {

inline constexpr int kSlaves = 8;

inline QByteArray Master() {
    return "master";
}

inline QByteArray Slave(int n) {
    return "slave" + QByteArray::number(n + 1);
}

inline QStringList All() {
    QStringList names{QString::fromLatin1(Master())};
    for (int n = 0; n < kSlaves; ++n)
        names << QString::fromLatin1(Slave(n));
    return names;
}

} // namespace LogGoSinks
