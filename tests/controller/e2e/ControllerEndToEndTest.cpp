#include "ControllerFixture.h"
#include "DataRoot.h"
#include "FakeQVTServer.h"
#include "IniFile.h"
#include "TestFiles.h"

#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

constexpr int kStartMs = 60000;
using ControllerFixture::kProfile;

// The built controller on a data root of its own.
class Controller {
public:
    ~Controller() { stop(); }

    QString root() const { return m_root.path(); }
    QString source() const { return m_root.path() + QStringLiteral("/feeds/nowplaying.txt"); }

    // The fixture's profile, written into this controller's data root.
    bool makeProfile(int portOffset, quint16 monitorPort) {
        const QString previous = DataRoot::root();
        DataRoot::setRoot(m_root.path());
        ControllerFixture::writeProfile(monitorPort, QStringLiteral("127.0.0.1"), portOffset);
        DataRoot::setRoot(previous);
        return !testing::Test::HasFatalFailure();
    }

    void writeSource(const QByteArray& content, int minute) {
        TestFiles::write(source(), content);
        TestFiles::setModified(source(), QDateTime(QDate(2025, 3, 12), QTime(10, minute)));
    }

    // The profile's presets 1 to 4 and its digital I/O card of three BCD lines.
    bool makeBCDCard() {
        const QString previous = DataRoot::root();
        DataRoot::setRoot(m_root.path());
        ControllerFixture::writeBCDPresetsAndCard();
        DataRoot::setRoot(previous);
        return !testing::Test::HasFatalFailure();
    }
    // The simulated card the controller runs on: device 0 with the inputs of port 0 given.
    QString cardFile() const { return m_root.path() + QStringLiteral("/dio.ini"); }
    void setCardInputs(int value) {
        // Replaced whole, so the controller never reads half a file.
        IniFile card(cardFile());
        card.writeString("Device0", "Inputs", "8");
        card.writeString("Device0", "Outputs", "8");
        card.writeString("Device0", "Port0", QString::number(value));
        ASSERT_TRUE(card.save());
    }

    void start(bool simulatedCard = false) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("TAVRIN_DATA_ROOT", m_root.path());
        if (simulatedCard)
            environment.insert("TAVRIN_SIMULATED_DIO", cardFile());
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.start(QStringLiteral(CONTROLLER_PROGRAM),
                        {QStringLiteral("/Profile=") + kProfile, QStringLiteral("/DEBUG=MAX")});
        ASSERT_TRUE(m_process.waitForStarted(kStartMs));
    }

    void stop() {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.kill();
        m_process.waitForFinished(5000);
    }

    QProcess& process() { return m_process; }

    QString debugLog() const {
        QString text;
        QDirIterator files(m_root.path(), {QStringLiteral("NetQVTController3.*.log")}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            if (file.open(QIODevice::ReadOnly))
                text += QString::fromLatin1(file.readAll());
        }
        return text;
    }

private:
    QTemporaryDir m_root;
    QProcess m_process;
};

bool lineWith(const FakeQVTServer& server, const QString& text) {
    for (const QString& line : server.lines())
        if (line.startsWith("SET LOG CURRENTITEMS,") && line.contains(text))
            return true;
    return false;
}

TEST(ControllerEndToEnd, FeedsTheQVTServerAnswersTheMonitorAndShutsDownOnSigterm) {
    QVTServerOnFreeOffset server;
    FakeQVTServer& qvt = server.server;
    const int offset = server.offset;
    ASSERT_GT(offset, 0) << "no free port from 6901 to 6920";
    const quint16 monitorPort = ControllerFixture::freePort();

    Controller controller;
    ASSERT_TRUE(controller.makeProfile(offset, monitorPort));
    controller.writeSource("T=Breakfast|A=Ann|\nT=News|A=Desk|\n", 0);
    controller.start();

    ASSERT_TRUE(FakeQVTServer::waitFor([&] { return qvt.hasController(); }, kStartMs));
    EXPECT_TRUE(qvt.clientName().startsWith("NetControl."));
    qvt.send("GET_INFORMATION");
    ASSERT_TRUE(FakeQVTServer::waitFor([&] { return lineWith(qvt, "Breakfast"); }, 10000));

    // A change of the control-source file reaches the server within about a second.
    controller.writeSource("T=Traffic|A=Tom|\n", 1);
    QElapsedTimer changed;
    changed.start();
    ASSERT_TRUE(FakeQVTServer::waitFor([&] { return lineWith(qvt, "Traffic"); }, 10000));
    EXPECT_LT(changed.elapsed(), 3000);

    // The remote automation system is greeted with the slave status.
    QTcpSocket rcs;
    rcs.connectToHost(QHostAddress::LocalHost, monitorPort);
    ASSERT_TRUE(rcs.waitForConnected(10000));
    QByteArray got;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            got += rcs.readAll();
            return got.contains("<Slave status=OK host=studio port=5000 uid= />");
        },
        10000));

    controller.process().terminate();
    ASSERT_TRUE(controller.process().waitForFinished(20000));
    EXPECT_EQ(controller.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(controller.process().exitCode(), 0);
    EXPECT_TRUE(controller.debugLog().contains("Finish TerminateNetQVTController"));
}

// The monitor's slave status elements, each once, in the order they came; elements come
// without line ends, each ended by "/>".
QStringList statusLines(const QByteArray& received) {
    QStringList lines;
    for (const QByteArray& element : received.split('>')) {
        const QString text = QString::fromLatin1(element.trimmed() + '>');
        if (text.startsWith("<Slave") && (lines.isEmpty() || lines.last() != text))
            lines.append(text);
    }
    return lines;
}

TEST(ControllerEndToEnd, ABCDSwitchMovedFromZeroToThreeToFourSelectsPresetsThreeAndFourOnly) {
    const quint16 monitorPort = ControllerFixture::freePort();
    Controller controller;
    ASSERT_TRUE(controller.makeProfile(1, monitorPort));
    ASSERT_TRUE(controller.makeBCDCard());
    controller.setCardInputs(0);
    controller.start(true);

    QTcpSocket rcs;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            if (rcs.state() != QAbstractSocket::ConnectedState) {
                rcs.abort();
                rcs.connectToHost(QHostAddress::LocalHost, monitorPort);
                rcs.waitForConnected(1000);
            }
            return rcs.state() == QAbstractSocket::ConnectedState;
        },
        kStartMs));
    QByteArray got;
    const auto waitForHost = [&](const char* host) {
        return QTest::qWaitFor(
            [&] {
                got += rcs.readAll();
                return got.contains(QByteArray("host=") + host + " ");
            },
            20000);
    };
    ASSERT_TRUE(waitForHost("studio"));

    controller.setCardInputs(3);
    ASSERT_TRUE(waitForHost("bcd3"));
    controller.setCardInputs(4);
    ASSERT_TRUE(waitForHost("bcd4"));
    EXPECT_EQ(statusLines(got), QStringList({"<Slave status=OK host=studio port=5000 uid= />",
                                             "<Slave status=OK host=bcd3 port=5003 uid= />",
                                             "<Slave status=OK host=bcd4 port=5004 uid= />"}));
}

} // namespace
