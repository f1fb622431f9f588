#pragma once

#include "LinkFlood.h"
#include "NetworkProgramUnderTest.h"

#include <ostream>
#include <vector>

// The links of the running network program, each set up for a flood: the program on a loopback
// address of its own, the peer that floods the link and the client that asks meanwhile, and
// what the flood sends and what shows that it was taken in.
namespace LinkFloodCases {

struct FloodSetup {
    NetworkProgramUnderTest program;
    RawLink flooder;
    RawLink asker;
    RawListener listener; // for the links the program opens itself
    LinkFlood::Plan plan;
    FloodSetup();
};

struct Case {
    const char* name;
    // Starts the program and brings the links up; false when they did not come up.
    bool (*prepare)(FloodSetup&);
};

// Names the case in a test's output.
inline void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

// Every link: the tree (a slave, the master), a split server, the play-out system's control
// port, the control source, the monitor port and a QVT link.
const std::vector<Case>& All();
// The case of that name; throws for a name that is not one.
const Case& Named(const char* name);

// Where the program listens and where the peers it connects to listen (its master, its control
// source, its QVT server): a loopback address of this run's own for each setup unless named
// here, as a bench on a shared machine names them.
struct Addresses {
    QString program;
    QString peers;
};
void SetAddresses(const Addresses& addresses);

// A program with an RCS control source whose monitor port is the port given, started.
bool StartWithMonitorPort(FloodSetup& setup, quint16 port);
// A port that no other program on this machine is likely to listen on.
quint16 FreshPort();

} // namespace LinkFloodCases
