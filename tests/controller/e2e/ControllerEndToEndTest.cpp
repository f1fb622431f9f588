#include "DataRoot.h"
#include "FakeQVTServer.h"
#include "IniFile.h"
#include "ProfileIni.h"
#include "TestFiles.h"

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
const QString kProfile = QStringLiteral("Studio");

quint16 freePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// The built controller on a data root of its own.
class Controller {
public:
    ~Controller() { stop(); }

    QString root() const { return m_root.path(); }
    QString source() const { return m_root.path() + QStringLiteral("/feeds/nowplaying.txt"); }

    bool makeProfile(int portOffset, quint16 monitorPort) {
        const QString previous = DataRoot::root();
        DataRoot::setRoot(m_root.path());
        const QString folder = ProfileIni::ProfileFolder(kProfile);
        TestFiles::write(folder + "/Rcs.ns3",
                         QStringLiteral("[General]\nProfileName=Studio RCS\nProfileMode=11\n"
                                        "MonitorPort=%1\n[QVTItem.Current]\nTitle.Prefix=T=\n"
                                        "Title.Suffix=|\nArtist.Prefix=A=\nArtist.Suffix=|\n")
                             .arg(monitorPort)
                             .toLatin1());
        IniFile split(folder + "/Split1.ini");
        split.load();
        split.writeString("General", "StationName", "North FM");
        split.writeString("QVT", "ServerName", "127.0.0.1");
        split.writeString("QVT", "ControlPort", QString::number(portOffset));
        IniFile settings(ProfileIni::SettingsFile(kProfile));
        settings.load();
        settings.writeString("Serial", "ProfileName", "Rcs.ns3");
        settings.writeString("Serial", "QVTSource", source());
        settings.writeString("Serial", "RemoteAddress", "studio:5000");
        const bool made = split.save() && settings.save();
        DataRoot::setRoot(previous);
        return made;
    }

    void writeSource(const QByteArray& content, int minute) {
        TestFiles::write(source(), content);
        TestFiles::setModified(source(), QDateTime(QDate(2025, 3, 12), QTime(10, minute)));
    }

    void start() {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("TAVRIN_DATA_ROOT", m_root.path());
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
    FakeQVTServer qvt;
    int offset = 0;
    for (int candidate = 20; candidate >= 1 && offset == 0; --candidate)
        if (qvt.start(static_cast<quint16>(6900 + candidate)))
            offset = candidate;
    ASSERT_GT(offset, 0) << "no free port from 6901 to 6920";
    const quint16 monitorPort = freePort();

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

} // namespace
