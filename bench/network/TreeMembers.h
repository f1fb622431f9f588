#pragma once

#include "BenchSupport.h"
#include "NetworkProgramUnderTest.h"

#include <QDateTime>
#include <QString>

// The members of a network tree as the network bench makes them: network programs on the demo
// profile, each on a loopback address of its own, with the debug log at the level the command
// line chose.
namespace TreeMembers {

using Program = NetworkProgramUnderTest;

inline constexpr int kStartMs = Program::kStartMs;
inline constexpr int kSplitsPerMember = 2; // the demo profile's

// What the command line chose for every part of the bench.
struct Choices {
    QString DebugLevel = QStringLiteral("NORMAL");
    QString Program; // another build of the network program for the master
};

inline Choices& choices() {
    static Choices chosen;
    return chosen;
}

// Member host n of the tree (the master is 2) listens on a loopback address of this run's, or,
// when the caller gives BENCH_ADDRESS, on the (n - 2)th after that.
inline QString address(int host) {
    return BenchSupport::benchAddress(host - 2, RunLoopbackAddress(host));
}

// The master runs the build under test: this one's, or another given on the command line.
inline void runBuildUnderBench(Program& master) {
    if (!choices().Program.isEmpty())
        master.setProgram(choices().Program);
}

inline bool make(Program& program, const QString& guid, const Program::Keys& network,
                 const QDateTime& firstBreak) {
    Program::Keys keys{{"General/GUID", guid}};
    for (const auto& [key, value] : network)
        keys.append({"Network/" + key, value});
    program.setDebugLevel(choices().DebugLevel);
    return program.makeProfile(Program::shortDemo("Bench", firstBreak), keys);
}

// A whole minute far enough ahead that the breaks are still to come when the bench ends.
inline QDateTime firstBreak() {
    QDateTime next = QDateTime::currentDateTime().addSecs(600);
    next.setTime(QTime(next.time().hour(), next.time().minute()));
    return next;
}

} // namespace TreeMembers
