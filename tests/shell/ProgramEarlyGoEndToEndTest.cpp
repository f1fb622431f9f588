// The built network program on a station's large catalogue, with the play-out system taking
// control as soon as the program listens and sending LOG GO at once: the store may still be
// reading its catalogue, and the play must still be the break due then, heard whole, and only
// a break that sounded is reported played.
#include "FakePlayoutClient.h"
#include "NetworkProgramUnderTest.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

// Named: its helpers stand beside other end-to-end tests' of the same names in one build unit.
namespace early_go {

constexpr int kStartMs = NetworkProgramUnderTest::kStartMs;
// A station's catalogue: its first read takes a while after the window shows.
constexpr int kStationCarts = 300000;

QString ownAddress() {
    return RunLoopbackAddress(17);
}

// The station's carts after the demo's, as the store keeps them.
bool addStationCarts(const NetworkProgramUnderTest& program) {
    QDirIterator found(program.root(), {QStringLiteral("Carts.ini")}, QDir::Files,
                       QDirIterator::Subdirectories);
    if (!found.hasNext())
        return false;
    QByteArray records;
    records.reserve(qsizetype(kStationCarts) * 110);
    for (int cart = 1000000; cart < 1000000 + kStationCarts; ++cart) {
        const QByteArray reference = QByteArray::number(cart);
        records += "[" + reference + "]\r\nFile=" + reference + ".wav\r\nTitle=Cart " + reference +
                   " of the morning show\r\nExtra1=Riverside Pharmacy\r\n"
                   "Extro=27.5\r\nEndType=1\r\n";
    }
    QFile catalogue(found.next());
    return catalogue.open(QIODevice::Append) && catalogue.write(records) == records.size() &&
           catalogue.flush();
}

// The chains of every as-run record.
QStringList reconciledChains(const NetworkProgramUnderTest& program) {
    QStringList chains;
    for (const QString& record :
         program.files("*.rec").split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        chains.append(record.mid(9, 4).trimmed());
    chains.removeDuplicates();
    chains.sort();
    return chains;
}

TEST(ProgramEarlyGo, ALogGoAsSoonAsControlIsGrantedPlaysTheBreakDueThen) {
    NetworkProgramUnderTest program(ownAddress());
    const quint16 playoutPort = FreePortOn(ownAddress());
    const QDateTime firstBreak = FirstBreakOfThisRun();
    ASSERT_TRUE(
        program.makeProfile(NetworkProgramUnderTest::shortDemo("EarlyGo", firstBreak),
                            {{"Network/MasterMode", "1"},
                             {"Network/MasterTavrinControlPort", QString::number(playoutPort)}}));
    ASSERT_TRUE(addStationCarts(program));

    FakePlayoutClient playout;
    program.start();
    ASSERT_TRUE(playout.connectAsSoonAsListening(ownAddress(), playoutPort, kStartMs));
    playout.hello("Play-out", "Studio");
    playout.requestControl();
    ASSERT_TRUE(FakePlayoutClient::waitFor([&] { return playout.granted(); }, kStartMs));
    playout.send("LOG GO");
    playout.askStatus();

    const QString first = ProtocolDateTime(firstBreak);
    EXPECT_TRUE(FakePlayoutClient::waitFor(
        [&] { return playout.lines().contains("LOG PLAYCOMPLETE " + first); }, kStartMs))
        << playout.lines().join('\n').toStdString();
    EXPECT_EQ(playout.lines().filter(QRegularExpression("^LOG PLAYED ")),
              QStringList{"LOG PLAYED " + first});
    // Both splits played their adverts of it: nothing was reported that did not sound.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return reconciledChains(program) == QStringList({"NRTH", "STH"});
        },
        kStartMs))
        << reconciledChains(program).join(',').toStdString();
    EXPECT_GT(playout.statusAnswers(), 0);
}

} // namespace early_go
