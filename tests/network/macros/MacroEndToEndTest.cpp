#include "DataRoot.h"
#include "DemoProfile.h"
#include "IniFile.h"
#include "ProfileIni.h"

#include <QDebug>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

constexpr int kStartMs = 60000;
const QString kProfile = QStringLiteral("Macros");
const QString kAddress = QStringLiteral("127.0.0.5");

// The network program on its own data root with the demo profile, listening on kAddress.
class Program {
public:
    // The [Network] keys given, further keys as "Section/Key" pairs, and files for the profile
    // folder (name and content).
    bool makeProfile(const QList<QPair<QString, QString>>& network,
                     const QList<QPair<QString, QString>>& more = {},
                     const QList<QPair<QString, QByteArray>>& files = {},
                     const QDateTime& firstBreak = QDateTime()) {
        if (!m_root.isValid())
            return false;
        const QString previous = DataRoot::root();
        DataRoot::setRoot(m_root.path());
        DemoProfile::Options options;
        options.ProfileName = kProfile;
        options.ShortCarts = true;
        options.AutoPlay = false;
        options.BreakCount = 3;
        options.FirstBreak = firstBreak;
        QString error;
        bool made = DemoProfile::Create(options, &error);
        IniFile ini(ProfileIni::SettingsFile(kProfile));
        made = made && ini.load();
        ini.writeString("Network", "AllowedPeers", "127.0.0.0/8");
        for (const auto& [key, value] : network)
            ini.writeString("Network", key, value);
        for (const auto& [key, value] : more)
            ini.writeString(key.section('/', 0, 0), key.section('/', 1), value);
        made = made && ini.save();
        for (const auto& [name, content] : files) {
            QFile file(ProfileIni::ProfileFolder(kProfile) + "/" + name);
            made = made && file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
        }
        DataRoot::setRoot(previous);
        EXPECT_TRUE(made) << error.toStdString();
        return made;
    }
    void start() {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("TAVRIN_DATA_ROOT", m_root.path());
        environment.insert("TAVRIN_LISTEN_ADDRESS", kAddress);
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.start(QStringLiteral(TAVRINNET3_PROGRAM),
                        {QStringLiteral("/Profile=") + kProfile, QStringLiteral("/DEBUG=MAX")});
        EXPECT_TRUE(m_process.waitForStarted(kStartMs));
    }
    ~Program() {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(20000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    // Everything in the files of its data root whose names match.
    QString files(const QString& pattern) const {
        QString text;
        QDirIterator found(m_root.path(), {pattern}, QDir::Files, QDirIterator::Subdirectories);
        while (found.hasNext()) {
            QFile file(found.next());
            if (file.open(QIODevice::ReadOnly))
                text += QString::fromUtf8(file.readAll());
        }
        return text;
    }
    // Everything in its debug logs so far.
    QString debugLog() const {
        QString text;
        QDirIterator files(m_root.path(), {QStringLiteral("TavrinNet3.*.log")}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            if (file.open(QIODevice::ReadOnly))
                text += QString::fromUtf8(file.readAll());
        }
        return text;
    }

private:
    QTemporaryDir m_root;
    QProcess m_process;
};

// A remote client of split 1's command server.
class Client {
public:
    // Connected once the server has greeted; a link dropped while the program starts is
    // made again.
    bool connect() {
        return QTest::qWaitFor(
            [&] {
                if (m_socket.state() == QAbstractSocket::UnconnectedState) {
                    m_pending.clear();
                    m_socket.connectToHost(kAddress, 6951);
                }
                m_pending += m_socket.readAll();
                return m_pending.contains("+Connected");
            },
            kStartMs);
    }
    // Sends a line and returns the first reply that starts with "+".
    QString ask(const QByteArray& line) {
        m_socket.write(line + "\r");
        QString reply = QStringLiteral("<none>");
        (void)QTest::qWaitFor(
            [&] {
                m_pending += m_socket.readAll();
                qsizetype end;
                while ((end = m_pending.indexOf("\r\n")) >= 0) {
                    const QString l = QString::fromLatin1(m_pending.left(end));
                    m_pending.remove(0, end + 2);
                    if (l.startsWith('+') && !l.startsWith("+Connected")) {
                        reply = l;
                        return true;
                    }
                }
                return false;
            },
            20000);
        if (reply == QStringLiteral("<none>"))
            qWarning() << "pending" << m_pending << m_socket.state() << m_socket.peerPort()
                       << m_socket.errorString();
        return reply;
    }

private:
    QTcpSocket m_socket;
    QByteArray m_pending;
};

} // namespace

TEST(RemoteMacrosEndToEnd, ASplitClientsLineRunsThroughTheCommandProcessor) {
    Program program;
    ASSERT_TRUE(program.makeProfile({{"AllowTCPControl", "1"}, {"AllowRemoteMacros", "1"}}));
    program.start();
    Client client;
    ASSERT_TRUE(client.connect());
    EXPECT_EQ(client.ask("REM hello from afar"), "+Success");
    EXPECT_EQ(client.ask("IF (HOUR>=0) REM inside"), "+Success");
    EXPECT_EQ(client.ask("HARDWARE SET 1"), "+Failed HARDWARE SET 1");
    EXPECT_EQ(client.ask("FROB"), "+Failed FROB");
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return program.debugLog().contains("Command: Remark - REM hello from afar"); },
        10000));
    EXPECT_TRUE(
        program.debugLog().contains("Failed - not allowed from a remote line: HARDWARE SET 1"));
}

TEST(RemoteMacrosEndToEnd, AreRefusedWhileTheSettingIsOff) {
    Program program;
    ASSERT_TRUE(program.makeProfile({{"AllowTCPControl", "1"}}));
    program.start();
    Client client;
    ASSERT_TRUE(client.connect());
    EXPECT_EQ(client.ask("REM hello"), "+Failed REM hello");
}

TEST(ControlSourceEndToEnd, ABreakCodeOverTCPPlaysTheCuedBreak) {
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress(kAddress), 0));
    const quint16 port = probe.serverPort();
    probe.close();
    Program program;
    ASSERT_TRUE(program.makeProfile(
        {{"MasterMode", "3"}},
        {{"Serial/Enabled", "1"},
         {"Serial/Mode", "1"},
         {"Serial/PortNumber", QString::number(port)},
         {"Serial/ProfileName", "Station.ns3"}},
        {{"Station.ns3", "[General]\r\nProfileName=Station\r\n[CommandCodes]\r\nEndCode=%0D\r\n"
                         "[IncomingSerialCodes]\r\nBRK%0D=BREAK\r\n"}},
        QDateTime::currentDateTime().addSecs(90)));
    program.start();
    QTcpSocket station;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            if (station.state() == QAbstractSocket::UnconnectedState)
                station.connectToHost(kAddress, port);
            return station.state() == QAbstractSocket::ConnectedState &&
                   program.debugLog().contains("Main window shown");
        },
        kStartMs));
    station.write("noise\rBRK\r");
    station.flush();
    // The cued break plays on both demo splits and is reconciled.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return program.files("*.rec").contains("NRTH"); }, kStartMs))
        << program.files("*.log").right(3000).toStdString();
    EXPECT_TRUE(program.files("*.log").contains("Msg-In:[F:Serial]noise"));
}
