#include "AudioTestFiles.h"
#include "AudioTestHelpers.h"
#include "PlayerCodes.h"
#include "cPlayers.h"

#include <QAudioDevice>
#include <QFileInfo>
#include <QMediaDevices>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace PlayerCodes;

namespace {

// A sound server of the test's own: PulseAudio with a null sink in a private runtime folder,
// where PulseAudio is installed. Without it the test uses whatever server the system has.
class PrivateSoundServer {
public:
    PrivateSoundServer() {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
        if (program.isEmpty() || !m_folder.isValid())
            return;
        const QString socket = m_folder.path() + QStringLiteral("/native");
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_folder.path());
        environment.insert(QStringLiteral("HOME"), m_folder.path());
        m_server.setProcessEnvironment(environment);
        m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_server.setStandardOutputFile(QProcess::nullDevice());
        m_server.start(program,
                       {QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                        QStringLiteral("-n"), QStringLiteral("--disable-shm=yes"),
                        QStringLiteral("--log-level=0"), QStringLiteral("-L"),
                        QStringLiteral("module-null-sink"), QStringLiteral("-L"),
                        QStringLiteral("module-native-protocol-unix auth-anonymous=1 "
                                       "socket=") +
                            socket});
        if (!m_server.waitForStarted(3000))
            return;
        if (WaitUntil([&] { return QFileInfo::exists(socket); }, 5000))
            qputenv("PULSE_SERVER", ("unix:" + socket).toUtf8());
    }
    ~PrivateSoundServer() {
        if (m_server.state() == QProcess::NotRunning)
            return;
        m_server.terminate();
        if (!m_server.waitForFinished(3000))
            m_server.kill();
        m_server.waitForFinished(1000);
    }

private:
    QTemporaryDir m_folder;
    QProcess m_server;
};

TEST(SinkOutputTest, PlaysOneItemToTheEndThroughTheSoundDevice) {
    PrivateSoundServer server;
    if (QMediaDevices::audioOutputs().isEmpty())
        GTEST_SKIP() << "no sound server";
    TemporaryCartStore carts;
    ASSERT_TRUE(carts.AddCart("0001", 0.5));
    cPlayers players(1, cAudioEngine::OutputMode::Device);
    ASSERT_FALSE(players.Engine()->IsSilent());
    PlayerEventLog log(players);
    IPlayer& player = *players.Player(1);

    ASSERT_TRUE(player.Play(carts.Store().GetItem("0001"), true));
    ASSERT_TRUE(WaitUntil([&] { return player.Status() == kStatusEmpty; }, 10000));
    EXPECT_EQ(log.Codes(), (QList<int>{kEventPlaying, kEventExtroReached, kEventEmpty}));
    EXPECT_NEAR(player.LastPlayLogEntry()->SecondsPlayed(), 0.5, 0.01);
    EXPECT_GE(log.Count(kEventTimeReport), 3);
    players.Close();
}

} // namespace
