#include "BenchSupport.h"
#include "DataRoot.h"
#include "LineFramer.h"
#include "cNetworkControl.h"
#include "cSettings.h"
#include "cSplits.h"
#include "frmNetworkMaster.h"
#include "uComm3.h"

#include <QApplication>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using BenchSupport::steadyNs;
using BenchSupport::waitFor;

namespace {

constexpr int kFloodLines = 100000;
constexpr int kRounds = 50;

struct Node {
    explicit Node(const QString& guid) {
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

int logGoLatency() {
    Node top(QStringLiteral("{BENCH-TOP}"));
    Node slave(QStringLiteral("{BENCH-SLAVE}"));
    cNetworkControl& settings = slave.splits.Settings().NetworkControl();
    settings.SetMasterMode(nmTavrinNetwork);
    settings.SetMasterAddress(QStringLiteral("127.0.0.1"));
    slave.master.SetMasterPort(top.port());
    slave.master.InitialiseNetworkSockets(true);
    if (!waitFor([&] { return top.master.GetNumberSlavesConnected() == 1; }, 5000))
        return 1;
    // Runs after the slave's own handler of the same data, that is once the slave's
    // interpreter has had the line.
    qint64 handled = 0;
    QObject::connect(&slave.master.RemoteLink(), &uComm3::DataArrival,
                     [&](const QString& data, std::int32_t) {
                         if (data.contains(QLatin1String("LOG GO")))
                             handled = steadyNs();
                     });
    std::vector<double> ms;
    for (int round = 0; round < kRounds; ++round) {
        handled = 0;
        const qint64 start = steadyNs();
        top.master.ProcessMessage(QStringLiteral("[F:Tavrin]"), QStringLiteral("LOG GO"), true, -1,
                                  false);
        if (!waitFor([&] { return handled != 0; }, 5000))
            return 1;
        ms.push_back(double(handled - start) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    std::printf("LOG GO from the master's interpreter to the slave's: median %.3f ms, "
                "max %.3f ms over %d rounds\n",
                ms[ms.size() / 2], ms.back(), kRounds);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QTemporaryDir root;
    DataRoot::setRoot(root.path());
    const int latency = logGoLatency();
    const int flooded = flood();
    return latency | flooded;
}
