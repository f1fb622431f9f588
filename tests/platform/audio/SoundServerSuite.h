#pragma once

#include "PrivateSoundServer.h"

#include <gtest/gtest.h>

#include <memory>

// A suite that plays to one private sound server of its own, started before anything else runs
// a thread; each test is skipped where no such server can run.
class SoundServerSuite : public testing::Test {
protected:
    static void SetUpTestSuite() { StartServer(); }
    // A suite whose sink suspends only once it has idled a while starts its server so.
    static void StartServer(int suspendAfterSeconds = 0) {
        s_server = std::make_unique<PrivateSoundServer>(
            QStringList{}, PrivateSoundServer::Sinks::Null, QProcessEnvironment{},
            PrivateSoundServer::Use::ThisProcess, suspendAfterSeconds);
    }
    static void TearDownTestSuite() { s_server.reset(); }
    void SetUp() override {
        if (!s_server->IsRunning() || SoundServerQuery::List().All.isEmpty())
            GTEST_SKIP() << "no private sound server can run here";
    }

    static inline std::unique_ptr<PrivateSoundServer> s_server;
};
