#pragma once

#include "DemoProfile.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

// The built network program, started as a station would start it: on a temporary data root of
// its own that holds a demo profile, listening on one loopback address, without a display.
class NetworkProgramUnderTest {
public:
    // "Section/Key" and its value.
    using Keys = QList<QPair<QString, QString>>;
    // A file name in the profile's folder and its content.
    using Files = QList<QPair<QString, QByteArray>>;

    static constexpr int kStartMs = 60000;

    explicit NetworkProgramUnderTest(QString listenAddress = QStringLiteral("127.0.0.1"));
    ~NetworkProgramUnderTest();
    NetworkProgramUnderTest(const NetworkProgramUnderTest&) = delete;
    NetworkProgramUnderTest& operator=(const NetworkProgramUnderTest&) = delete;

    // A demo profile for tests: short carts, no auto-play, three breaks from firstBreak.
    static DemoProfile::Options shortDemo(const QString& profileName,
                                          const QDateTime& firstBreak = QDateTime());
    // Both splits' cart groups 1 to 20 holding two of the demo's carts each, as a station's do:
    // the files for makeProfile.
    static Files CartGroupsOfTheDemo();

    // Writes the demo profile, then the keys into its settings file and the files into its
    // folder. Peers on 127.0.0.0/8 are allowed.
    bool makeProfile(const DemoProfile::Options& options, const Keys& settings = {},
                     const Files& files = {});
    // Writes the keys into the profile's settings file (iniName empty) or into that INI file of
    // its folder.
    bool writeKeys(const QString& iniName, const Keys& keys);
    // A key of the profile's settings file as it stands now.
    QString storedKey(const QString& section, const QString& key) const;
    // Adds a station's carts (StationCatalogue) after the demo's to the store's catalogue, as
    // another program writes them: its first read then takes a while after the start.
    bool addStationCarts(int count);

    // Another build of the program to start (a bench's), whose standard output is kept for
    // reading rather than dropped.
    void setProgram(const QString& path) { m_program = path; }
    // The "/DEBUG" level the program starts with; MAX unless set.
    void setDebugLevel(const QString& level) { m_debugLevel = level; }
    // Shows the program on that X display instead of off screen.
    void setDisplay(const QString& display) { m_display = display; }
    // A variable of the program's environment of its own (the sound device it plays to, say).
    void setEnvironment(const QString& name, const QString& value) {
        m_environment.insert(name, value);
    }
    // Keeps the program's standard error for reading (process().readAllStandardError())
    // instead of passing it on to the test's.
    void keepStandardError() { m_keepStandardError = true; }
    // Run in the started program's process before the program: another account's start.
    void setChildModifier(std::function<void()> modifier) { m_childModifier = std::move(modifier); }
    // The path by which the next start reaches the data root (a link to it); root() unless set.
    void setRootPath(const QString& path) { m_rootPath = path; }
    // The profile the next start names on its command line, made or not (a mistyped one).
    void setProfileName(const QString& name) { m_profile = name; }
    // Starts the program on the profile last made, with the full debug log.
    void start();
    // SIGTERM, and a kill when it does not end in time.
    void stop();
    // SIGTERM ends the program in order, whatever is playing: status 0, no crash on the way out.
    void expectEndsInOrderOnSigterm();
    bool running() const { return m_process.state() == QProcess::Running; }
    // Waits until the started program says its start-up memory has settled: what it holds from
    // then on grows only with what it takes in. False when it did not say so in time.
    bool waitUntilSettled(int timeoutMs = kStartMs) const;
    QProcess& process() { return m_process; }
    const QString& address() const { return m_address; }
    QString root() const { return m_root.path(); }

    // Every file under the data root whose name matches, read as 8-bit text and joined.
    QString files(const QString& pattern) const;
    QString debugLog() const;
    QString communicationLog() const;
    // The chain and cart of every as-run record ("NRTH:1020"), sorted.
    QStringList reconciledCarts() const;
    // The cart of every item that a split's break player was heard to start in a debug log,
    // sorted.
    static QStringList heardStarts(const QString& debugLog);

private:
    // Runs body with the data root pointing at this program's, as the profile writers expect.
    template <class Body> auto onOwnRoot(Body body) const;

    QString m_address;
    QString m_program;
    QString m_debugLevel = QStringLiteral("MAX");
    QString m_display;
    QProcessEnvironment m_environment;
    bool m_keepStandardError = false;
    QString m_profile;
    QTemporaryDir m_root;
    QString m_rootPath;
    std::function<void()> m_childModifier;
    QProcess m_process;
};

// A loopback address 127.r.s.host, r and s drawn once per test run, so that runs in other work
// trees on the same machine never meet.
QString RunLoopbackAddress(int host);
// A port free on the address now, for a program or a peer to listen on.
quint16 FreePortOn(const QString& address);
// A moment as protocol lines write it.
QString ProtocolDateTime(const QDateTime& moment);
// An advert log of one break at the time ("06:00:00"): a line of each chain's cart, 2 s long.
QByteArray AdvertLogOfOneBreak(const QString& time, const QList<QPair<QString, QString>>& carts);
// The whole minute at least 90 s after the first call, the same for the whole test run: the
// first break of programs that must still be waiting for it once they have started.
QDateTime FirstBreakOfThisRun();
