// The network program as the network bench starts it for the slaves of a tree: the program
// itself, and on its standard output each player's stream as it becomes ready to start
// ("ready <player>") and the moment its engine says its first sample played at the device
// ("started <player> <ns>", on the steady clock that every process of the machine shares); the
// bench hears the sample itself at the device's monitor.
#include "PlayerCodes.h"
#include "ProgramStartup.h"
#include "ShellGlobals.h"
#include "cPlayerStream.h"
#include "cPlayers.h"
#include "frmMain.h"

#include <QApplication>
#include <QSet>
#include <QTimer>

#include <cstdio>

namespace {

class StartReporter : public QObject {
public:
    StartReporter() {
        m_poll.setInterval(1);
        connect(&m_poll, &QTimer::timeout, this, &StartReporter::poll);
    }

    // Once the main window has loaded and the players exist.
    void attach() {
        m_players = dynamic_cast<cPlayers*>(gPlayers.get());
        if (!m_players) {
            QTimer::singleShot(100, this, &StartReporter::attach);
            return;
        }
        connect(m_players, &IPlayers::PlayerEvent, this,
                [this](int player, int event, const QString&, float, float, const QString&,
                       const QString&) { playerEvent(player, event); });
        m_poll.start();
    }

private:
    // Played: the first sample is stamped on the output's thread once the device plays it.
    void playerEvent(int player, int event) {
        if (event == PlayerCodes::kEventPlaying) {
            m_starting.insert(player);
            m_poll.start();
        } else if (event == PlayerCodes::kEventCued || event == PlayerCodes::kEventLoaded) {
            m_ready.remove(player);
            m_poll.start();
        }
    }

    void poll() {
        bool waiting = false;
        for (int player = 1; player <= m_players->Count(); ++player) {
            const cPlayerStream* stream = m_players->Engine()->Stream(player);
            if (stream)
                waiting = reportStart(player, *stream) || reportReady(player, *stream) || waiting;
        }
        if (!waiting)
            m_poll.stop();
    }

    // True while the start is still to come.
    bool reportStart(int player, const cPlayerStream& stream) {
        if (!m_starting.contains(player))
            return false;
        if (stream.StartedAtDeviceNs() == 0)
            return true;
        m_starting.remove(player);
        std::printf("started %d %lld\n", player, stream.StartedAtDeviceNs());
        std::fflush(stdout);
        return false;
    }

    // A cued stream is ready once enough audio is decoded for it to start at once; true while
    // that is still to come.
    bool reportReady(int player, const cPlayerStream& stream) {
        if (m_ready.contains(player) || m_starting.contains(player) ||
            stream.StartedAtDeviceNs() != 0)
            return false;
        const int status = m_players->Player(player)->Status();
        if (status != PlayerCodes::kStatusCued && status != PlayerCodes::kStatusLoaded)
            return false;
        if (!stream.IsReady())
            return true;
        m_ready.insert(player);
        std::printf("ready %d\n", player);
        std::fflush(stdout);
        return false;
    }

    cPlayers* m_players = nullptr;
    QTimer m_poll;
    QSet<int> m_ready;
    QSet<int> m_starting;
};

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    ProgramStartup::Initialise(QStringLiteral("TavrinNet3"), QStringLiteral("Tavrin Network"));
    StartReporter reporter;
    QTimer::singleShot(0, &reporter, &StartReporter::attach);
    return ProgramStartup::RunMainWindow<frmMain>(QStringLiteral("TavrinNet3"));
}
