// The built controller started by the administrator on an ordinary account's data root that links
// its registry file to a file only the administrator may read: the run goes on as the account, so
// that nothing under the root is left the administrator's and no file there holds that file's
// content; the account's own next run feeds the QVT server and writes its debug log.
#include "AccountsDataRoot.h"
#include "ControllerUnderTest.h"
#include "FakeQVTServer.h"

#include <gtest/gtest.h>

namespace ControllerAccountEndToEndTest {

using Controller = ControllerUnderTest;
constexpr int kStartMs = Controller::kStartMs;

bool sentCurrentItem(const FakeQVTServer& server, const QString& title) {
    for (const QString& line : server.lines())
        if (line.startsWith("SET LOG CURRENTITEMS,") && line.contains(title))
            return true;
    return false;
}

void stopInOrder(Controller& controller) {
    controller.process().terminate();
    ASSERT_TRUE(controller.process().waitForFinished(20000));
    EXPECT_EQ(controller.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(controller.process().exitCode(), 0);
}

TEST(ControllerAccountEndToEnd, AnAdministratorsRunLeavesTheDataRootTheAccountsAndHandsItNothing) {
    Controller controller;
    if (const QString why = AccountsDataRoot::reason(controller.root()); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    QVTServerOnFreeOffset server;
    FakeQVTServer& qvt = server.server;
    ASSERT_GT(server.offset, 0) << "no free port from 6901 to 6920";
    ASSERT_TRUE(controller.makeProfile(server.offset, ControllerFixture::freePort()));
    controller.writeSource("T=Breakfast|A=Ann|\n", 0);
    AccountsDataRoot account(controller.root());
    ASSERT_TRUE(account.handOver());

    controller.start();
    ASSERT_TRUE(FakeQVTServer::waitFor([&] { return qvt.hasController(); }, kStartMs));
    qvt.send("GET_INFORMATION");
    ASSERT_TRUE(FakeQVTServer::waitFor([&] { return sentCurrentItem(qvt, "Breakfast"); }, 10000));
    stopInOrder(controller);
    EXPECT_TRUE(controller.debugLog().contains("Runs as the data root's owner 'nobody'"))
        << controller.debugLog().left(3000).toStdString();
    account.expectNothingOfTheAdministrators();

    // The account's own run: it reads the changed source and feeds it, and its debug log goes on.
    ASSERT_TRUE(FakeQVTServer::waitFor([&] { return !qvt.hasController(); }, 10000));
    controller.writeSource("T=Traffic|A=Tom|\n", 1);
    controller.setChildModifier(account.asTheAccount());
    controller.start();
    ASSERT_TRUE(FakeQVTServer::waitFor([&] { return qvt.hasController(); }, kStartMs))
        << controller.debugLog().right(3000).toStdString();
    qvt.send("GET_INFORMATION");
    ASSERT_TRUE(FakeQVTServer::waitFor([&] { return sentCurrentItem(qvt, "Traffic"); }, 10000));
    stopInOrder(controller);
    const QString log = controller.debugLog();
    EXPECT_EQ(log.count("Finish TerminateNetQVTController"), 2) << log.right(3000).toStdString();
    account.expectNothingOfTheAdministrators();
}

} // namespace ControllerAccountEndToEndTest
