// The built network program on a temporary data root with the demo profile: it starts, plays a
// break by itself and shuts down in order on SIGTERM; a remote client of a split window moves
// the main window's cart-group range and plays a group, after which SIGTERM ends it cleanly; a
// control source's test codes are counted in the test window; a stored WEB line opens the quick
// web browser; a remote client's macro lines fill the cart pad.
#include "Clock.h"
#include "IniFile.h"
#include "LocalWebServer.h"
#include "NetworkProgramUnderTest.h"
#include "ProgramStartup.h"
#include "SanitizerBuild.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QStringList linesWith(const QString& text, const QString& part) {
    QStringList found;
    for (const QString& line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        if (line.contains(part))
            found.append(line);
    }
    return found;
}

TEST(ProgramEndToEnd, TheDemoBreakPlaysByItselfOnBothSplitsAndSigtermShutsDownInOrder) {
    const QDateTime now = Clock::now();
    if (now.time() > QTime(23, 50))
        GTEST_SKIP() << "too close to midnight for a break of today";
    DemoProfile::Options options;
    options.ShortCarts = true;
    options.AutoPlay = true;
    options.BreakCount = 2;
    options.BreakSpacingSeconds = 300;
    // To the second, so the demo writes every break in the layout that keeps seconds.
    options.FirstBreak = now.addSecs(15);
    if (options.FirstBreak.time().second() == 0)
        options.FirstBreak = options.FirstBreak.addSecs(1);
    NetworkProgramUnderTest program;
    ASSERT_TRUE(program.makeProfile(options));
    program.start();
    ASSERT_TRUE(program.running());
    const auto debugLog = [&] { return program.debugLog(); };
    const auto reconcile = [&] { return program.files("*.rec"); };
    constexpr int kStartMs = NetworkProgramUnderTest::kStartMs;

    EXPECT_TRUE(QTest::qWaitFor([&] { return debugLog().contains("Main window shown"); }, kStartMs))
        << debugLog().right(2000).toStdString();
    // Its start-up memory settles once the window is shown: from then on what it holds grows
    // only with what it takes in.
    EXPECT_TRUE(program.waitUntilSettled()) << debugLog().right(2000).toStdString();
    EXPECT_LT(debugLog().indexOf("Main window shown"),
              debugLog().indexOf(ProgramStartup::kMemorySettledLine));
    // The first break holds two carts on each split; each is recorded once it has played,
    // under its split's chain code.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return linesWith(reconcile(), "NRTH").size() >= 2 &&
                   linesWith(reconcile(), "STH").size() >= 2;
        },
        kStartMs))
        << reconcile().toStdString();
    ASSERT_TRUE(program.running());

    program.expectEndsInOrderOnSigterm();
    const QString log = debugLog();
    EXPECT_TRUE(log.contains("Signal received: closing"));
    EXPECT_TRUE(log.contains("Finish frmMain.Unload"));
    EXPECT_TRUE(log.contains("Finish TavrinNet3"));
    EXPECT_LT(log.indexOf("Finish frmMain.Unload"), log.lastIndexOf("Finish TavrinNet3"));
    // Nothing of the break is lost by the shut-down.
    EXPECT_EQ(linesWith(reconcile(), "NRTH").size(), 2) << reconcile().toStdString();
    EXPECT_EQ(linesWith(reconcile(), "STH").size(), 2) << reconcile().toStdString();
}

// A remote client of a split window's server, reading whole lines.
class SplitRemote {
public:
    bool connectTo(const QString& host, quint16 port) {
        // The program may still be starting: try until it listens.
        return QTest::qWaitFor(
            [&] {
                m_socket.abort();
                m_socket.connectToHost(host, port);
                return m_socket.waitForConnected(1000);
            },
            NetworkProgramUnderTest::kStartMs);
    }
    // Split 1's server of the program, once it has started and greeted.
    bool connectToSplitOne(NetworkProgramUnderTest& program) {
        // The split windows open their servers again as the profile loads: connect once it has.
        return QTest::qWaitFor([&] { return program.debugLog().contains("Main window shown"); },
                               NetworkProgramUnderTest::kStartMs) &&
               connectTo(program.address(), 6951) &&
               waitForLine("+Connected").startsWith("+Connected");
    }
    void send(const QByteArray& line) {
        m_socket.write(line + "\r");
        m_socket.flush();
    }
    // The first line that starts so, waiting for it; empty when none came.
    QString waitForLine(const QString& start) {
        QString found;
        (void)QTest::qWaitFor(
            [&] {
                m_pending += m_socket.readAll();
                for (qsizetype end = m_pending.indexOf("\r\n"); end >= 0 && found.isEmpty();
                     end = m_pending.indexOf("\r\n")) {
                    const QString line = QString::fromLatin1(m_pending.left(end));
                    m_pending.remove(0, end + 2);
                    m_seen.append(line);
                    if (line.startsWith(start))
                        found = line;
                }
                return !found.isEmpty();
            },
            20000);
        return found;
    }
    const QStringList& seen() const { return m_seen; }

private:
    QTcpSocket m_socket;
    QByteArray m_pending;
    QStringList m_seen;
};

TEST(ProgramEndToEnd, ASplitWindowsClientMovesTheCartGroupRangeAndPlaysAGroup) {
    NetworkProgramUnderTest program(RunLoopbackAddress(11));
    const QByteArray carts = "[CartGroup5]\r\nHDReference1=1001\r\n";
    ASSERT_TRUE(program.makeProfile(NetworkProgramUnderTest::shortDemo("Panels"),
                                    {{"Network/AllowTCPControl", "1"}},
                                    {{"CartGroups.ini", "[CartGroup5]\r\nName=Jingles\r\n"},
                                     {"SplitCartGroups1.ini", carts},
                                     {"SplitCartGroups2.ini", carts}}));
    program.start();
    SplitRemote remote;
    ASSERT_TRUE(remote.connectToSplitOne(program));

    remote.send("REQUEST DIS START");
    EXPECT_EQ(remote.waitForLine("SET DIS CGR,"), "SET DIS CGR,0")
        << remote.seen().join('|').toStdString();
    // The split's port is fixed: a program elsewhere on the machine that listens on every address
    // holds it before this one can, and would answer in its place with its own profile.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return program.debugLog().contains("ProcessRemoteMessage REQUEST DIS START"); },
        10000))
        << "port 6951 of " << program.address().toStdString()
        << " was answered by another program than the one under test";
    // The main window takes the whole range; every split window pushes what it shows.
    remote.send("DIS CG RG,39");
    EXPECT_EQ(remote.waitForLine("SET DIS CGR,"), "SET DIS CGR,20");

    remote.send("GET CG INS,5");
    const QString info = remote.waitForLine("SET CG INS,");
    EXPECT_TRUE(info.startsWith("SET CG INS,5|") && info.endsWith("|Jingles"))
        << info.toStdString();
    EXPECT_FALSE(info.startsWith("SET CG INS,5|0|")) << "the group's cart has a length";

    // The group plays on the split's first cart-group player.
    remote.send("CG PLAY 5");
    remote.send("GET PLAYER STATUS,2");
    EXPECT_TRUE(remote.waitForLine("SET PLAYER STATUS,2,").startsWith("SET PLAYER STATUS,2,5,"))
        << remote.seen().join('|').toStdString();
    EXPECT_FALSE(remote.seen().contains("+FAIL CG PLAY 5"));
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return program.debugLog().contains("Start CartGroupPlay"); }, 10000));
    program.expectEndsInOrderOnSigterm();
}

TEST(ProgramEndToEnd, ThreeTestCodesFromTheControlSourceShowThreeInTheCounter) {
    // The station's automation system: the program connects to it as its control source.
    QTcpServer automation;
    ASSERT_TRUE(automation.listen(QHostAddress::LocalHost, 0));
    NetworkProgramUnderTest program(RunLoopbackAddress(12));
    ASSERT_TRUE(program.makeProfile(
        NetworkProgramUnderTest::shortDemo("ControlSource"),
        {{"Network/MasterMode", "3"},
         {"Serial/Enabled", "1"},
         {"Serial/Mode", "0"},
         {"Serial/RemoteAddress", "127.0.0.1:" + QString::number(automation.serverPort())},
         {"Serial/ProfileName", "Station.ns3"}},
        {{"Station.ns3", "[CommandCodes]\r\nStartCode=%02\r\nEndCode=%03\r\n"
                         "[IncomingSerialCodes]\r\n%02T%03=TEST\r\n"}}));
    program.start();
    ASSERT_TRUE(automation.waitForNewConnection(NetworkProgramUnderTest::kStartMs));
    QTcpSocket* link = automation.nextPendingConnection();
    link->write("\x02T\x03\x02T\x03\x02T\x03");
    link->flush();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return program.debugLog().contains("Test command received: 3"); }, 20000))
        << linesWith(program.debugLog(), "Test command").join('|').toStdString();
    program.expectEndsInOrderOnSigterm();
}

// Whether the program has a library of that name in its memory.
bool mapsLibrary(NetworkProgramUnderTest& program, const char* library) {
    QFile maps(QStringLiteral("/proc/%1/maps").arg(program.process().processId()));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library);
}

bool mapsTheWebEngine(NetworkProgramUnderTest& program) {
    return mapsLibrary(program, "libQt6WebEngineCore");
}

// The WEB line of a stored command, which a remote client runs, opens the page in the quick web
// browser, off screen; a missing document is made only in the program's documents folder. The
// web engine is loaded for it then, not at start-up.
TEST(ProgramEndToEnd, AStoredWebLineOpensThePageInTheQuickWebBrowser) {
    if (SanitizerBuild::kActive)
        GTEST_SKIP() << SanitizerBuild::kWebEngine;
    LocalWebServer server;
    ASSERT_TRUE(server.start()) << "python3's web server did not start";
    NetworkProgramUnderTest program(RunLoopbackAddress(13));
    ASSERT_TRUE(program.makeProfile(
        NetworkProgramUnderTest::shortDemo("Web"),
        {{"Network/AllowTCPControl", "1"}, {"Network/AllowRemoteMacros", "1"}}));
    const QString documents = program.root() + "/Program/HTMLDocs";
    ASSERT_TRUE(QDir().mkpath(documents));
    const QString outside = program.root() + "/Profile/made.htm";
    const QString inside = documents + "/made.htm";
    IniFile commands(program.root() + "/ProgramData/Brackwell/Playout/Data/Commands.ini");
    commands.load();
    const QList<QPair<QString, QString>> stored{
        {"StationPage", "WEB SHOW " + server.url("/station") + ",Station Page"},
        {"Outside", "WEB SHOW " + outside + ",Outside"},
        {"Inside", "WEB SHOW " + inside + ",Inside"}};
    for (const auto& [name, line] : stored) {
        commands.writeString(name, "Type", "1");
        commands.writeString(name, "Text", line);
    }
    ASSERT_TRUE(commands.save());
    program.start();
    SplitRemote remote;
    ASSERT_TRUE(remote.connectToSplitOne(program));
    EXPECT_FALSE(mapsTheWebEngine(program)) << "the web engine was loaded at start-up";
    // Nor are the libraries of the few actions that need them.
    for (const char* library : {"libarchive", "libcurl"})
        EXPECT_FALSE(mapsLibrary(program, library)) << library << " was loaded at start-up";

    remote.send("COMMAND RUN StationPage");
    EXPECT_EQ(remote.waitForLine("+"), "+Success");
    const auto request = server.waitForRequest("/station", 60000);
    ASSERT_TRUE(request) << "the page was never asked for";
    EXPECT_EQ(request->method, "GET");
    EXPECT_TRUE(mapsTheWebEngine(program)) << "the web view showed the page without the engine";
    if (geteuid() == 0) {
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return program.debugLog().contains("Web view: the web engine runs without its "
                                                   "sandbox, as the program runs as root");
            },
            10000));
    }

    remote.send("COMMAND RUN Outside");
    EXPECT_EQ(remote.waitForLine("+"), "+Success");
    remote.send("COMMAND RUN Inside");
    EXPECT_EQ(remote.waitForLine("+"), "+Success");
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(inside); }, 20000));
    EXPECT_FALSE(QFile::exists(outside));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return program.debugLog().contains(outside + " does not exist and lies outside"); },
        10000));
    program.expectEndsInOrderOnSigterm();
}

// Macro lines of a remote client reach the cart pad: the carts it adds are the pad's, as the pad
// file it saves in the play-out folder shows, and that file loads again under its name.
TEST(ProgramEndToEnd, ARemoteClientsPadMacroLinesFillTheCartPad) {
    NetworkProgramUnderTest program(RunLoopbackAddress(14));
    ASSERT_TRUE(program.makeProfile(
        NetworkProgramUnderTest::shortDemo("Pad"),
        {{"Network/AllowTCPControl", "1"}, {"Network/AllowRemoteMacros", "1"}}));
    program.start();
    SplitRemote remote;
    ASSERT_TRUE(remote.connectToSplitOne(program));

    const auto succeeds = [&](const QByteArray& line) {
        remote.send(line);
        return remote.waitForLine("+") == "+Success";
    };
    const auto padFile = [&](const QString& name) {
        QFile file(program.root() + "/ProgramData/Brackwell/Playout/" + name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
    };

    EXPECT_TRUE(succeeds("PAD ADD 1003")) << remote.seen().join('|').toStdString();
    EXPECT_TRUE(succeeds("PAD ADDRANGE 1010,1011"));
    remote.send("PAD ADD 12345678");
    EXPECT_EQ(remote.waitForLine("+"), "+Failed PAD ADD 12345678");
    EXPECT_TRUE(succeeds("PAD SAVE fromremote.pad"));
    EXPECT_EQ(padFile("fromremote.pad"), "1003\n1010\n1011\n");

    EXPECT_TRUE(succeeds("PAD CLEAR"));
    EXPECT_TRUE(succeeds("PAD LOAD fromremote.pad"));
    EXPECT_TRUE(succeeds("PAD SAVE again.pad"));
    EXPECT_EQ(padFile("again.pad"), "1003\n1010\n1011\n");
    program.expectEndsInOrderOnSigterm();
}

} // namespace
