// The built network program started by the administrator on an ordinary account's data root that
// links its registry file to a file only the administrator may read: the run goes on as the
// account, so that nothing under the root is left the administrator's and no file there holds
// that file's content; the account's own next run records every start it hears, copies a changed
// source log and writes its debug log.
#include "AccountsDataRoot.h"
#include "Clock.h"
#include "FakePlayoutClient.h"
#include "NetworkProgramUnderTest.h"
#include "TestFiles.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace ProgramAccountEndToEndTest {

constexpr int kStartMs = NetworkProgramUnderTest::kStartMs;

QString ownAddress() {
    return RunLoopbackAddress(23);
}

// The next day's advert log at 06:00, North's cart and South's.
void writeAdvertLog(const QString& path, const char* north, const char* south,
                    const QDateTime& written) {
    TestFiles::write(path, AdvertLogOfOneBreak("06:00:00", {{"NRTH", north}, {"STH", south}}));
    TestFiles::setModified(path, written);
}

// The splits' local copies of the source log: files of its name elsewhere under the root.
QStringList copiesOf(const NetworkProgramUnderTest& program, const QString& source) {
    QStringList copies;
    QDirIterator found(program.root(), {QFileInfo(source).fileName()}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (found.hasNext()) {
        const QString path = found.next();
        if (QFileInfo(path).canonicalFilePath() != QFileInfo(source).canonicalFilePath())
            copies.append(path);
    }
    return copies;
}

bool copiesHold(const NetworkProgramUnderTest& program, const QString& source, const char* cart) {
    const QStringList copies = copiesOf(program, source);
    return !copies.isEmpty() &&
           std::all_of(copies.cbegin(), copies.cend(), [cart](const QString& copy) {
               return TestFiles::read(copy).contains(cart);
           });
}

// Starts the program as the play-out system's client, which takes control, cues the next day's
// 06:00 break and starts it; true once the records of that start are in (records in all).
void startAndPlayTheNextDaysBreak(NetworkProgramUnderTest& program, quint16 playoutPort,
                                  const QDate& nextDay, qsizetype records) {
    FakePlayoutClient playout;
    program.start();
    ASSERT_TRUE(playout.takeControlOf(ownAddress(), playoutPort, kStartMs))
        << program.debugLog().right(3000).toStdString();
    const QString date = ProtocolDateTime(QDateTime(nextDay, QTime(6, 0)));
    playout.send("LOG CUE " + date + ",0");
    playout.send("LOG GO");
    EXPECT_TRUE(FakePlayoutClient::waitFor(
        [&] { return playout.lines().contains("LOG PLAYCOMPLETE " + date); }, kStartMs))
        << playout.lines().join('\n').toStdString();
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return program.reconciledCarts().size() >= records; }, kStartMs))
        << program.reconciledCarts().join(' ').toStdString();
}

TEST(ProgramAccountEndToEnd, AnAdministratorsRunLeavesTheDataRootTheAccountsAndHandsItNothing) {
    NetworkProgramUnderTest program(ownAddress());
    if (const QString why = AccountsDataRoot::reason(program.root()); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    const QDateTime firstBreak = FirstBreakOfThisRun();
    const QDate nextDay = firstBreak.date().addDays(1);
    const quint16 playoutPort = FreePortOn(ownAddress());
    DemoProfile::Options options = NetworkProgramUnderTest::shortDemo("Account", firstBreak);
    options.BreakCount = 2;
    ASSERT_TRUE(program.makeProfile(
        options, {{"Network/MasterMode", "1"},
                  {"Network/MasterTavrinControlPort", QString::number(playoutPort)}}));
    const QString source =
        program.root() + "/DemoLogs/AD" + nextDay.toString("yyMMdd") + QStringLiteral(".log");
    // Written long enough ago not to count as still being written.
    writeAdvertLog(source, "1020", "1021", Clock::now().addSecs(-600));
    AccountsDataRoot account(program.root());
    ASSERT_TRUE(account.handOver());

    startAndPlayTheNextDaysBreak(program, playoutPort, nextDay, 2);
    program.expectEndsInOrderOnSigterm();
    EXPECT_TRUE(program.debugLog().contains("Runs as the data root's owner 'nobody'"))
        << program.debugLog().left(3000).toStdString();
    account.expectNothingOfTheAdministrators();
    EXPECT_EQ(program.reconciledCarts().join(' ').toStdString(), "NRTH:1020 STH:1021");

    // The account's own run, after the source log changed since the copies were made.
    QDateTime changed = Clock::now().addSecs(-600);
    for (const QString& copy : copiesOf(program, source))
        changed = std::max(changed, QFileInfo(copy).lastModified().addSecs(1));
    writeAdvertLog(source, "1018", "1019", changed);
    // Not so new that it counts as still being written.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Clock::now() > changed.addSecs(3); }, 10000));
    program.setChildModifier(account.asTheAccount());
    startAndPlayTheNextDaysBreak(program, playoutPort, nextDay, 4);
    EXPECT_TRUE(copiesHold(program, source, "1018"))
        << copiesOf(program, source).join(' ').toStdString();
    program.expectEndsInOrderOnSigterm();
    EXPECT_EQ(program.reconciledCarts().join(' ').toStdString(),
              "NRTH:1018 NRTH:1020 STH:1019 STH:1021");
    const QString log = program.debugLog();
    EXPECT_EQ(log.count("Start TavrinNet3"), 2) << log.right(3000).toStdString();
    EXPECT_EQ(log.count("Finish TavrinNet3"), 2) << log.right(3000).toStdString();
    EXPECT_FALSE(log.contains("not recorded")) << log.right(3000).toStdString();
    account.expectNothingOfTheAdministrators();
}

} // namespace ProgramAccountEndToEndTest
