/*
 * Drives the built network program as a child process on a temporary data root of its own.
 * makeProfile and writeKeys prepare a demo profile there, start launches the program with an
 * environment that points it at that root and at one loopback address, and stop or the destructor
 * ends it. files, debugLog, communicationLog and reconciledCarts read back what the program wrote
 * under the root. The profile writers go through onOwnRoot, which swaps the process-wide DataRoot
 * setting for one call, so m_profile must be set, by makeProfile or setProfileName, before
 * writeKeys, storedKey or start. The free functions at the end build the addresses, ports, times
 * and advert logs that the network tests share.
 */
#include "NetworkProgramUnderTest.h"

#include "AdvertLog_FN.h"
#include "DataRoot.h"
#include "IniFile.h"
#include "ProcessSignal.h"
#include "ProfileIni.h"
#include "ProgramStartup.h"
#include "StationCatalogue.h"

#include <QDirIterator>
#include <QFile>
#include <QHostAddress>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>

NetworkProgramUnderTest::NetworkProgramUnderTest(QString listenAddress)
    : m_address(std::move(listenAddress)) {}

// Ends a program still running so that no child outlives the object; stop returns at once when
// none runs.
NetworkProgramUnderTest::~NetworkProgramUnderTest() {
    stop();
}

DemoProfile::Options NetworkProgramUnderTest::shortDemo(const QString& profileName,
                                                        const QDateTime& firstBreak) {
    // Fields not set here keep DemoProfile::Options' own defaults, and an invalid firstBreak, the
    // default, is passed on as it is.
    DemoProfile::Options options;
    options.ProfileName = profileName;
    options.ShortCarts = true;
    options.AutoPlay = false;
    options.BreakCount = 3;
    options.FirstBreak = firstBreak;
    return options;
}

// Swaps the process-wide data root for this object's temporary one around body and then puts the
// previous one back, so ProfileIni and DemoProfile calls inside body resolve their paths under
// m_root; body's result comes back unchanged.
template <class Body> auto NetworkProgramUnderTest::onOwnRoot(Body body) const {
    const QString previous = DataRoot::root();
    DataRoot::setRoot(m_root.path());
    auto result = body();
    DataRoot::setRoot(previous);
    return result;
}

bool NetworkProgramUnderTest::makeProfile(const DemoProfile::Options& options, const Keys& settings,
                                          const Files& files) {
    // An invalid temporary directory fails without a test expectation, since there is nowhere to
    // write.
    if (!m_root.isValid())
        return false;
    // Set before anything is written, because writeKeys and the folder lookups below derive their
    // paths from m_profile.
    m_profile = options.ProfileName;
    QString error;
    bool made = onOwnRoot([&] { return DemoProfile::Create(options, &error); });
    // The allowed-peers key goes first in the list, so a caller's own value for the same key is
    // written after it and wins; once made is false, the && short-circuit skips every later step.
    made = made && writeKeys(QString(), Keys{{"Network/AllowedPeers", "127.0.0.0/8"}} + settings);
    for (const auto& [name, content] : files) {
        // The file is opened write-only, replacing any file of that name, and it counts as written
        // only when every byte went out in one write.
        QFile file(onOwnRoot([&] { return ProfileIni::ProfileFolder(m_profile); }) + "/" + name);
        made = made && file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
    }
    // Only DemoProfile::Create fills error, so a failed key or file write shows with an empty
    // message.
    EXPECT_TRUE(made) << error.toStdString();
    return made;
}

bool NetworkProgramUnderTest::writeKeys(const QString& iniName, const Keys& keys) {
    return onOwnRoot([&] {
        // An empty iniName selects the profile's settings file; any other name is a file in the
        // profile's folder.
        IniFile ini(iniName.isEmpty() ? ProfileIni::SettingsFile(m_profile)
                                      : ProfileIni::ProfileFolder(m_profile) + "/" + iniName);
        // Nothing is written when the file cannot be loaded.
        if (!ini.load())
            return false;
        // Each key splits at its first slash: "Network/AllowedPeers" goes to section Network, key
        // AllowedPeers, while "a/b/c" goes to section a, key b/c.
        for (const auto& [key, value] : keys)
            ini.writeString(key.section('/', 0, 0), key.section('/', 1), value);
        return ini.save();
    });
}

QString NetworkProgramUnderTest::storedKey(const QString& section, const QString& key) const {
    return onOwnRoot([&] {
        IniFile ini(ProfileIni::SettingsFile(m_profile));
        // A missing key reads as the empty default and an unreadable file reads as "<no file>", so
        // a test can tell the two apart.
        return ini.load() ? ini.readString(section, key, "") : QStringLiteral("<no file>");
    });
}

void NetworkProgramUnderTest::start() {
    // The variables are layered: first the test runner's environment, then those from
    // setEnvironment, then the data root and the listen address; each later insert replaces an
    // earlier one of the same name.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(m_environment);
    // A path set by setRootPath lets the program reach the same root another way, such as through
    // a link; otherwise the temporary directory's own path is used.
    environment.insert("TAVRIN_DATA_ROOT", m_rootPath.isEmpty() ? m_root.path() : m_rootPath);
    environment.insert("TAVRIN_LISTEN_ADDRESS", m_address);
    // Without a display the program uses Qt's offscreen platform; with one it runs on X through
    // xcb.
    if (m_display.isEmpty()) {
        environment.insert("QT_QPA_PLATFORM", "offscreen");
    } else {
        environment.insert("QT_QPA_PLATFORM", "xcb");
        environment.insert("DISPLAY", m_display);
    }
    m_process.setProcessEnvironment(environment);
    // Standard error either stays readable through process() or goes straight to the test's own.
    m_process.setProcessChannelMode(m_keepStandardError ? QProcess::SeparateChannels
                                                        : QProcess::ForwardedErrorChannel);
    // The default program's standard output is dropped, while a program set by setProgram keeps
    // its output for reading.
    if (m_program.isEmpty())
        m_process.setStandardOutputFile(QProcess::nullDevice());
    if (m_childModifier)
        m_process.setChildProcessModifier(m_childModifier);
    // The arguments use the program's slash style, for example /Profile=Demo and /DEBUG=MAX.
    m_process.start(
        m_program.isEmpty() ? QStringLiteral(TAVRINNET3_PROGRAM) : m_program,
        {QStringLiteral("/Profile=") + m_profile, QStringLiteral("/DEBUG=") + m_debugLevel});
    // Only the launch is checked, so the program may still be starting up when this returns.
    EXPECT_TRUE(m_process.waitForStarted(kStartMs));
}

void NetworkProgramUnderTest::stop() {
    // There is nothing to do for a program that was never started or has already ended.
    if (m_process.state() == QProcess::NotRunning)
        return;
    // terminate sends SIGTERM and gives the program 20 s to end in order; only after that is it
    // killed, with 5 s more to be reaped.
    m_process.terminate();
    if (!m_process.waitForFinished(20000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

void NetworkProgramUnderTest::expectEndsInOrderOnSigterm() {
    // Send refuses a process that has already ended, and the message then says how it ended; the
    // ASSERT stops the test there.
    ASSERT_TRUE(ProcessSignal::Send(m_process, SIGTERM))
        << ProcessSignal::EndedEarly(m_process).toStdString();
    ASSERT_TRUE(m_process.waitForFinished(30000));
    // An orderly end is a normal exit with code 0; a death by signal would show as a crash exit.
    EXPECT_EQ(m_process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(m_process.exitCode(), 0);
}

QStringList NetworkProgramUnderTest::heardStarts(const QString& debugLog) {
    // Matches PlayerEvent lines whose second field is 224, capturing the first number and the
    // third field.
    static const QRegularExpression started(QStringLiteral("PlayerEvent (\\d+),224,(\\w+),"));
    QStringList carts;
    for (auto found = started.globalMatch(debugLog); found.hasNext();) {
        const QRegularExpressionMatch match = found.next();
        // Only events whose first number leaves 1 when divided by 3 are kept: 1, 4 and 7 count,
        // while 2, 3 and 6 do not.
        if (match.captured(1).toInt() % 3 == 1)
            carts.append(match.captured(2));
    }
    carts.sort();
    return carts;
}

bool NetworkProgramUnderTest::waitUntilSettled(int timeoutMs) const {
    // Polls by re-reading every debug log file under the root each time, and QTest::qWaitFor keeps
    // processing events in between; the result is false at the timeout.
    return QTest::qWaitFor([&] { return debugLog().contains(ProgramStartup::kMemorySettledLine); },
                           timeoutMs);
}

QString NetworkProgramUnderTest::files(const QString& pattern) const {
    QString text;
    // Searches the temporary directory itself at every depth, not any path set by setRootPath.
    // Files are joined in the order the iterator finds them, which is not sorted, and a file that
    // cannot be opened is skipped.
    QDirIterator found(m_root.path(), {pattern}, QDir::Files, QDirIterator::Subdirectories);
    while (found.hasNext()) {
        QFile file(found.next());
        if (file.open(QIODevice::ReadOnly))
            text += QString::fromLatin1(file.readAll());
    }
    return text;
}

NetworkProgramUnderTest::Files NetworkProgramUnderTest::CartGroupsOfTheDemo() {
    QByteArray groups;
    // Group n names carts 1000+n and 1010+n, so group 1 holds 1001 and 1011 and group 20 holds
    // 1020 and 1030; lines end in CR LF.
    for (int group = 1; group <= 20; ++group)
        groups += QStringLiteral("[CartGroup%1]\r\nHDReference1=%2\r\nHDReference2=%3\r\n")
                      .arg(group)
                      .arg(1000 + group)
                      .arg(1010 + group)
                      .toLatin1();
    return {{QStringLiteral("SplitCartGroups1.ini"), groups},
            {QStringLiteral("SplitCartGroups2.ini"), groups}};
}

bool NetworkProgramUnderTest::addStationCarts(int count) {
    // Searches the whole data root and appends to the first Carts.ini the iterator yields; finding
    // none is a failure.
    QDirIterator found(root(), {QStringLiteral("Carts.ini")}, QDir::Files,
                       QDirIterator::Subdirectories);
    if (!found.hasNext())
        return false;
    const QByteArray records = StationCatalogue::Records(1000000, count);
    QFile catalogue(found.next());
    // The records go after the existing ones and are flushed, so every byte has reached the file
    // when this returns.
    return catalogue.open(QIODevice::Append) && catalogue.write(records) == records.size() &&
           catalogue.flush();
}

QString NetworkProgramUnderTest::debugLog() const {
    return files(QStringLiteral("TavrinNet3.*.log"));
}

QString NetworkProgramUnderTest::communicationLog() const {
    QString text;
    QDirIterator found(m_root.path(), {QStringLiteral("*.log")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (found.hasNext()) {
        const QString path = found.next();
        QFile file(path);
        // Only logs inside a folder named Tavrin Network count, and the && test opens a file only
        // after its path passes.
        if (path.contains(QLatin1String("/Tavrin Network/")) && file.open(QIODevice::ReadOnly))
            text += QString::fromLatin1(file.readAll());
    }
    return text;
}

QStringList NetworkProgramUnderTest::reconciledCarts() const {
    QStringList records;
    // Records from every .rec file are pooled, one per CR LF ended line, with empty lines dropped.
    for (const QString& record :
         files(QStringLiteral("*.rec")).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        records.append(record.mid(9, 4).trimmed() + QLatin1Char(':') + record.mid(14, 8).trimmed());
    records.sort();
    return records;
}

QString RunLoopbackAddress(int host) {
    // Computed once per process: the first byte is fixed at 127, the second and third are each
    // drawn from 1 to 254, and the last is left at zero for host.
    static const quint32 base = (127u << 24) |
                                (QRandomGenerator::global()->bounded(1u, 255u) << 16) |
                                (QRandomGenerator::global()->bounded(1u, 255u) << 8);
    // For example, with 12 and 34 drawn, host 2 gives 127.12.34.2.
    return QHostAddress(base + static_cast<quint32>(host)).toString();
}

quint16 FreePortOn(const QString& address) {
    QTcpServer probe;
    // Port 0 lets the system pick a free port, and a failed listen leaves serverPort at 0. The
    // probe closes at the end of the call, so the port is known to be free only at that moment.
    probe.listen(QHostAddress(address), 0);
    return probe.serverPort();
}

QString ProtocolDateTime(const QDateTime& moment) {
    // Precise to the second, with no milliseconds and no zone offset.
    return moment.toString(QStringLiteral("yyyy-MM-ddThh:mm:ss"));
}

QByteArray AdvertLogOfOneBreak(const QString& time, const QList<QPair<QString, QString>>& carts) {
    QByteArray lines;
    // Each chain and cart pair makes one CR LF ended line at the same time, typed Advert, with an
    // empty fifth argument and a length of 2.0 s.
    for (const auto& [chain, cart] : carts)
        lines += AdvertLog_FN::MakeAdLogLine(time, chain, cart, QStringLiteral("Advert"), QString(),
                                             2.0f)
                     .value()
                     .toLatin1() +
                 "\r\n";
    return lines;
}

QDateTime FirstBreakOfThisRun() {
    // Computed on the first call only: 90 s are added and then the seconds and milliseconds are
    // cut off, so the result is more than 30 and at most 90 s after that call; 10:00:45 becomes
    // 10:02:15 and then 10:02:00.
    static const QDateTime first = [] {
        QDateTime next = QDateTime::currentDateTime().addSecs(90);
        next.setTime(QTime(next.time().hour(), next.time().minute()));
        return next;
    }();
    return first;
}
