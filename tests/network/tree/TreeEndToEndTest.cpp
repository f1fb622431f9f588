#include "DataRoot.h"
#include "DemoProfile.h"
#include "FakePlayoutClient.h"
#include "FakeQVTServer.h"
#include "IniFile.h"
#include "ProfileIni.h"

#include <QDirIterator>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr int kStartMs = 60000;
const QString kProfile = QStringLiteral("Tree");

// The members listen on 127.r.s.2 to .4, port 6931 each; r and s are drawn once per run, so
// that runs in other work trees on the same machine never meet.
QString member(int host) {
    static const quint32 base = (127u << 24) |
                                (QRandomGenerator::global()->bounded(1u, 255u) << 16) |
                                (QRandomGenerator::global()->bounded(1u, 255u) << 8);
    return QHostAddress(base + static_cast<quint32>(host)).toString();
}

// The same breaks on every member of a tree: the first a whole minute ahead.
QDateTime firstBreak() {
    static const QDateTime first = [] {
        QDateTime next = QDateTime::currentDateTime().addSecs(90);
        next.setTime(QTime(next.time().hour(), next.time().minute()));
        return next;
    }();
    return first;
}

bool waitFor(const std::function<bool()>& condition, int timeoutMs = kStartMs) {
    return QTest::qWaitFor(condition, timeoutMs);
}

// One network program on its own data root, listening on its own loopback address.
class Program {
public:
    Program(const QString& address, const QString& guid) : m_address(address), m_guid(guid) {}
    ~Program() { stop(); }

    const QString& address() const { return m_address; }

    // The link settings of its profile: [Network] keys and their values; with a QVT control
    // port, split 1 feeds the QVT server on this machine at 6900 plus that port.
    bool makeProfile(const QList<QPair<QString, QString>>& network, int qvtControlPort = 0) {
        if (!m_root.isValid())
            return false;
        const QString previous = DataRoot::root();
        DataRoot::setRoot(m_root.path());
        DemoProfile::Options options;
        options.ProfileName = kProfile;
        options.ShortCarts = true;
        options.AutoPlay = false;
        options.BreakCount = 3;
        options.FirstBreak = firstBreak();
        QString error;
        bool made = DemoProfile::Create(options, &error);
        IniFile ini(ProfileIni::SettingsFile(kProfile));
        made = made && ini.load();
        ini.writeString("General", "GUID", m_guid);
        ini.writeString("Network", "AllowedPeers", "127.0.0.0/8");
        for (const auto& [key, value] : network)
            ini.writeString("Network", key, value);
        made = made && ini.save();
        if (qvtControlPort > 0) {
            IniFile split(ProfileIni::ProfileFolder(kProfile) + QStringLiteral("/Split1.ini"));
            made = made && split.load();
            split.writeString("QVT", "ServerName", "127.0.0.1");
            split.writeString("QVT", "ControlPort", QString::number(qvtControlPort));
            made = made && split.save();
        }
        DataRoot::setRoot(previous);
        EXPECT_TRUE(made) << error.toStdString();
        return made;
    }

    void start() {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("TAVRIN_DATA_ROOT", m_root.path());
        environment.insert("TAVRIN_LISTEN_ADDRESS", m_address);
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.start(QStringLiteral(TAVRINNET3_PROGRAM),
                        {QStringLiteral("/Profile=") + kProfile, QStringLiteral("/DEBUG=MAX")});
        EXPECT_TRUE(m_process.waitForStarted(kStartMs));
    }

    void stop() {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(20000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    bool running() const { return m_process.state() == QProcess::Running; }

    // Everything in its communication logs so far.
    QString communicationLog() const {
        QString text;
        QDirIterator files(m_root.path(), {QStringLiteral("*.log")}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            if (!path.contains(QLatin1String("/Tavrin Network/")))
                continue;
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                text += QString::fromLatin1(file.readAll());
        }
        return text;
    }
    bool logged(const QString& text) const { return communicationLog().contains(text); }

private:
    QString m_address;
    QString m_guid;
    QTemporaryDir m_root;
    QProcess m_process;
};

TEST(NetworkTree, AMasterAndTwoSlavesFormATreeAndABreakPlaysOnEveryMember) {
    Program master(member(2), "{TREE-MASTER}");
    Program north(member(3), "{TREE-NORTH}");
    Program south(member(4), "{TREE-SOUTH}");
    ASSERT_TRUE(master.makeProfile({{"MasterMode", "1"},
                                    {"MasterTavrinControlPort", "16969"},
                                    {"AllowSlaveConnections", "1"}}));
    for (Program* slave : {&north, &south})
        ASSERT_TRUE(slave->makeProfile({{"MasterMode", "2"}, {"MasterAddress", member(2)}}));
    master.start();
    north.start();
    south.start();

    // Both slaves greet the master and report their splits; the master counts them.
    for (const QString& from : {member(3), member(4)}) {
        ASSERT_TRUE(waitFor([&] {
            return master.logged(
                QStringLiteral("RecMsg:[F:%1]:+Connected AppName=\"TavrinNet3\"").arg(from));
        })) << from.toStdString();
        ASSERT_TRUE(waitFor([&] {
            return master.logged(QStringLiteral("PrcMsg:[F:%1]:SET SPLITS COUNTALL,2,0").arg(from));
        })) << from.toStdString();
    }

    // The play-out system takes control of the master; its lines go down to both slaves.
    FakePlayoutClient playout;
    ASSERT_TRUE(playout.connectTo(member(2), 16969));
    playout.hello("Play-out", "Studio");
    playout.requestControl();
    ASSERT_TRUE(waitFor([&] { return playout.granted(); }));
    ASSERT_TRUE(waitFor([&] { return playout.lines().contains("SET SPLITS COUNTALL,6,2"); }));
    playout.send("DIS CG RG,40");
    for (Program* slave : {&north, &south})
        EXPECT_TRUE(waitFor([&] { return slave->logged("PrcMsg:[F:002]:DIS CG RG,40"); }));

    // LOG GO plays the same break on the master and on both slaves; each slave reports its
    // play and its completion up to the master, and the master its own to the play-out system.
    playout.send("LOG GO");
    const QString played = QStringLiteral("LOG PLAYED ") +
                           firstBreak().toString(QStringLiteral("yyyy-MM-ddThh:mm:ss"));
    const QString complete = QStringLiteral("LOG PLAYCOMPLETE ") +
                             firstBreak().toString(QStringLiteral("yyyy-MM-ddThh:mm:ss"));
    for (const QString& from : {member(3), member(4)}) {
        EXPECT_TRUE(waitFor([&] {
            return master.logged(QStringLiteral("PrcMsg:[F:%1]:%2").arg(from, played));
        })) << from.toStdString();
        EXPECT_TRUE(waitFor([&] {
            return master.logged(QStringLiteral("PrcMsg:[F:%1]:%2").arg(from, complete));
        })) << from.toStdString();
    }
    EXPECT_TRUE(waitFor([&] { return playout.lines().contains(played); }));
    EXPECT_TRUE(waitFor([&] { return playout.lines().contains(complete); }));
    EXPECT_TRUE(master.running() && north.running() && south.running());
}

TEST(NetworkTree, ARingOfThreeEntersTheLoopStateOnEveryMemberAndStopsRelaying) {
    Program a(member(2), "{RING-A}");
    Program b(member(3), "{RING-B}");
    Program c(member(4), "{RING-C}");
    // Each is the master of the next: a above b above c above a.
    ASSERT_TRUE(a.makeProfile(
        {{"MasterMode", "2"}, {"MasterAddress", member(4)}, {"AllowSlaveConnections", "1"}}));
    ASSERT_TRUE(b.makeProfile(
        {{"MasterMode", "2"}, {"MasterAddress", member(2)}, {"AllowSlaveConnections", "1"}}));
    ASSERT_TRUE(c.makeProfile(
        {{"MasterMode", "2"}, {"MasterAddress", member(3)}, {"AllowSlaveConnections", "1"}}));
    a.start();
    b.start();
    c.start();
    for (Program* each : {&a, &b, &c})
        ASSERT_TRUE(waitFor([&] { return each->logged("Network loop detected"); }))
            << each->address().toStdString();

    // Relays stop: a command from a new slave of one member is refused there and goes no
    // further, while a query is still answered.
    QTcpSocket slave;
    slave.connectToHost(QHostAddress(a.address()), 6931);
    ASSERT_TRUE(waitFor([&] { return slave.state() == QAbstractSocket::ConnectedState; }));
    QByteArray received;
    QObject::connect(&slave, &QTcpSocket::readyRead, [&] { received += slave.readAll(); });
    slave.write("DIS CG RG,40\r\nGET SYS NM\r\n");
    // The member tells a new connection its master configuration at once; the second one
    // answers the query, which comes after the refusal.
    const QByteArray configuration = ("SET SYS NM,2," + member(4) + ":6931").toLatin1();
    ASSERT_TRUE(waitFor([&] { return received.count(configuration) >= 2; }))
        << received.constData();
    EXPECT_TRUE(received.contains("+FAIL DIS CG RG,40\r\n"));
    for (Program* each : {&b, &c})
        EXPECT_FALSE(each->logged("DIS CG RG,40")) << each->address().toStdString();
    EXPECT_TRUE(a.running() && b.running() && c.running());
}

TEST(RunningProgram, ASplitFeedsItsQVTServerWhatIsOnAir) {
    // The QVT server of split 1 on a free port of 6900 plus its control port.
    FakeQVTServer qvt;
    int controlPort = 0;
    for (int attempt = 0; attempt < 50 && controlPort == 0; ++attempt) {
        // A control port is a 16-bit signed number in the split's settings.
        const int candidate = QRandomGenerator::global()->bounded(1000, 25000);
        if (qvt.start(static_cast<quint16>(6900 + candidate)))
            controlPort = candidate;
    }
    ASSERT_GT(controlPort, 0);
    Program program(member(5), "{QVT-PROGRAM}");
    ASSERT_TRUE(program.makeProfile({}, controlPort));
    program.start();

    // The split's link connects by itself, asks for control and is granted it.
    ASSERT_TRUE(waitFor([&] { return qvt.hasController(); }));
    EXPECT_TRUE(qvt.clientName().startsWith("TavNet.")) << qvt.clientName().toStdString();

    // Asked for information, it sends what is on air now and next.
    const auto itemLines = [&] {
        return qvt.lines().filter(QRegularExpression("^SET LOG CURRENTITEMS,"));
    };
    const qsizetype before = itemLines().size();
    qvt.send("GET_INFORMATION");
    ASSERT_TRUE(waitFor([&] { return itemLines().size() > before; }));
    EXPECT_TRUE(program.logged("MsgIN:[QVT001]:GET_INFORMATION"));
    EXPECT_TRUE(program.running());
}

} // namespace
