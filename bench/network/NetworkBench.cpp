#include "AdvertLog_FN.h"
#include "AudioTestFiles.h"
#include "BenchSupport.h"
#include "DataRoot.h"
#include "IDateTimeUtility.h"
#include "IniFile.h"
#include "LineFramer.h"
#include "ProfileIni.h"
#include "cNetworkControl.h"
#include "cPlayerStream.h"
#include "cPlayers.h"
#include "cSettings.h"
#include "cSplit.h"
#include "cSplits.h"
#include "frmNetworkMaster.h"
#include "uComm3.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

using BenchSupport::steadyNs;
using BenchSupport::waitFor;

namespace {

constexpr int kFloodLines = 100000;
constexpr int kRounds = 50;

struct Node {
    // prepare loads the splits before the links are opened.
    explicit Node(const QString& guid, const std::function<bool(cSplits&)>& prepare = {}) {
        if (prepare)
            ready = prepare(splits);
        splits.Settings().SetGUID(guid);
        master.RemoteLink().SetListenAddress(QHostAddress::LocalHost);
        master.SetNetworkPort(0);
        cSplits::Links links;
        links.NetworkMaster = &master;
        splits.SetLinks(links);
        splits.Settings().NetworkControl().SetAllowSlaveConnections(true);
        master.InitialiseNetworkSockets(true);
    }
    quint16 port() const { return static_cast<quint16>(master.RemoteLink().ListeningPort()); }
    cSplits splits;
    frmNetworkMaster master{&splits};
    bool ready = true;
};

// A slave on raw sockets that counts the flood lines it receives and checks their order.
struct RawSlave {
    bool connectTo(quint16 port, const QString& guid) {
        QObject::connect(&socket, &QTcpSocket::readyRead, [this] {
            for (const auto& piece : framer.append(QString::fromLatin1(socket.readAll()))) {
                if (!piece.text.startsWith(QLatin1String("ZZFLOOD ")))
                    continue;
                if (piece.text.mid(8).toInt() != received)
                    inOrder = false;
                ++received;
            }
        });
        socket.connectToHost(QHostAddress::LocalHost, port);
        if (!waitFor([this] { return socket.state() == QAbstractSocket::ConnectedState; }, 5000))
            return false;
        socket.write(QStringLiteral("+Connected AppName=\"TavrinNet3\" Version=\"3.0.1\" "
                                    "GUID=\"%1\"\r\n")
                         .arg(guid)
                         .toLatin1());
        return true;
    }
    QTcpSocket socket;
    LineFramer framer;
    int received = 0;
    bool inOrder = true;
};

int flood() {
    Node master(QStringLiteral("{BENCH-MASTER}"));
    RawSlave from;
    RawSlave to;
    if (!from.connectTo(master.port(), QStringLiteral("{FROM}")) ||
        !to.connectTo(master.port(), QStringLiteral("{TO}")))
        return 1;
    waitFor([&] { return master.master.GetNumberSlavesConnected() == 2; }, 5000);
    QByteArray data;
    data.reserve(kFloodLines * 20);
    for (int i = 0; i < kFloodLines; ++i)
        data += "ZZFLOOD " + QByteArray::number(i) + "\r\n";
    const double cpuBefore = BenchSupport::cpuSeconds();
    const qint64 start = steadyNs();
    from.socket.write(data);
    const bool all = waitFor([&] { return to.received == kFloodLines; }, 300000);
    const double seconds = double(steadyNs() - start) / 1e9;
    std::printf("flood: %d lines from one slave through the master to another: %s, %s\n",
                kFloodLines, all ? "all arrived" : "NOT ALL ARRIVED",
                to.inOrder ? "in order" : "OUT OF ORDER");
    std::printf("flood: %.2f s, %.0f lines/s, CPU %.2f s, peak memory of the process %ld KiB\n",
                seconds, kFloodLines / seconds, BenchSupport::cpuSeconds() - cpuBefore,
                BenchSupport::peakMemoryKb());
    return all && to.inOrder ? 0 : 1;
}

const QString kProfile = QStringLiteral("Bench");

// One split of chain A with a break at 09:30 of three 2 s adverts today.
bool writeSlaveProfile(const QString& sourceFolder) {
    IniFile ini(ProfileIni::ProfileFolder(kProfile) + QStringLiteral("/Split1.ini"));
    if (!ini.load())
        return false;
    ini.writeString(QStringLiteral("LogFiles"), QStringLiteral("SourceDirectory"), sourceFolder);
    ini.writeString(QStringLiteral("LogFiles"), QStringLiteral("Prefix"), QStringLiteral("AD"));
    ini.writeString(QStringLiteral("General"), QStringLiteral("TXChainCode"), QStringLiteral("A"));
    return ini.save() && QDir().mkpath(sourceFolder);
}

bool writeDay(cSplit& split, std::int32_t day) {
    QFile file(split.GetDestLogFileName(day, false));
    if (!QDir().mkpath(QFileInfo(file).absolutePath()) || !file.open(QIODevice::WriteOnly))
        return false;
    for (const char* cart : {"1001", "1002", "1003"})
        file.write(AdvertLog_FN::MakeAdLogLine(QStringLiteral("09:30:00"), QStringLiteral("A"),
                                               cart, QStringLiteral("Advert"), QString(), 2.0f)
                       .toUtf8() +
                   "\r\n");
    return true;
}

// "LOG GO" handed to the master's interpreter, relayed over loopback to a slave whose
// interpreter plays its cued break: the time to the first sample of the slave's log player.
int logGoLatency(const QString& dataRoot) {
    TemporaryCartStore carts;
    for (const char* cart : {"1001", "1002", "1003"})
        if (!carts.AddCart(cart, 2.0))
            return 1;
    if (!writeSlaveProfile(dataRoot + QStringLiteral("/Source")))
        return 1;

    Node top(QStringLiteral("{BENCH-TOP}"));
    cPlayers players(3, cAudioEngine::OutputMode::Silent);
    Node slave(QStringLiteral("{BENCH-SLAVE}"), [&](cSplits& splits) {
        splits.SetEngine({&players, nullptr, &carts.Store()});
        splits.Settings().SetNumberSplits(1);
        const std::int32_t today = IDateTimeUtility::NowSD().Day;
        return splits.LoadProfile(kProfile) && writeDay(*splits.Split(1), today) &&
               splits.OpenLogFileByDate(today) &&
               splits.BreakCueSD(SDDateTime{today, 9.5f * 3600.0f}, true, true, false, false, 0,
                                 false);
    });
    if (!slave.ready) {
        std::fprintf(stderr, "cannot load the slave's splits\n");
        return 1;
    }
    cNetworkControl& settings = slave.splits.Settings().NetworkControl();
    settings.SetMasterMode(nmTavrinNetwork);
    settings.SetMasterAddress(QStringLiteral("127.0.0.1"));
    settings.SetRespondLogPlayCommands(true);
    slave.master.SetMasterPort(top.port());
    slave.master.InitialiseNetworkSockets(true);
    if (!waitFor([&] { return top.master.GetNumberSlavesConnected() == 1; }, 5000))
        return 1;

    const int logPlayer = slave.splits.Split(1)->LogPlayer();
    const auto stream = [&] { return players.Engine()->Stream(logPlayer); };
    std::vector<double> ms;
    for (int round = 0; round < kRounds; ++round) {
        slave.splits.BreakCueInPlayers(false, 0);
        if (!waitFor([&] { return stream()->IsReady(); }, 5000))
            return 1;
        const qint64 start = steadyNs();
        top.master.ProcessMessage(QStringLiteral("[F:Tavrin]"), QStringLiteral("LOG GO"), true, -1,
                                  false);
        if (!waitFor([&] { return stream()->StartedAtNs() != 0; }, 5000)) {
            std::fprintf(stderr, "the slave did not play\n");
            return 1;
        }
        ms.push_back(double(stream()->StartedAtNs() - start) / 1e6);
        slave.splits.BreakReCueCurrent(false, 0);
    }
    const double first = ms.front();
    std::sort(ms.begin(), ms.end());
    const auto over = std::count_if(ms.begin(), ms.end(), [](double each) { return each > 30.0; });
    std::printf("LOG GO on the master to the first sample on a slave over loopback: first %.3f ms, "
                "median %.3f ms, 90th percentile %.3f ms, largest %.3f ms over %d rounds; "
                "%d rounds over the goal of 30 ms\n",
                first, ms[ms.size() / 2], ms[ms.size() * 9 / 10], ms.back(), kRounds,
                static_cast<int>(over));
    players.Close();
    return ms.back() <= 30.0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QTemporaryDir root;
    DataRoot::setRoot(root.path());
    const int latency = logGoLatency(root.path());
    const int flooded = flood();
    return latency | flooded;
}
