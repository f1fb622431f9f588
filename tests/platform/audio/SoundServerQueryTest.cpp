#include "SoundServerQuery.h"
#include "AudioTestFiles.h"
#include "AudioTestHelpers.h"
#include "PlayerCodes.h"
#include "PrivateSoundServer.h"
#include "SinkControl.h"
#include "cPlayers.h"

#include <QStringList>

#include <pulse/introspect.h>

#include <gtest/gtest.h>

namespace {

// A private sound server whose sinks' names do not sort in the order the server made them.
class SoundServerQueryTest : public testing::Test {
protected:
    void SetUp() override {
        if (!m_server.IsRunning() || SoundServerQuery::List().All.isEmpty())
            GTEST_SKIP() << "no private sound server can run here";
    }

    // The names of the server's clients other than the question that asks for them.
    static QStringList OtherClients() {
        QStringList names;
        const pa_client_info_cb_t found = [](pa_context*, const pa_client_info* info, int,
                                             void* into) {
            if (info && QLatin1String(info->name) != QLatin1String("sound server query"))
                static_cast<QStringList*>(into)->append(QString::fromUtf8(info->name));
        };
        SoundServerQuery::Ask([&](pa_context* context) {
            return pa_context_get_client_info_list(context, found, &names);
        });
        return names;
    }

    PrivateSoundServer m_server{
        {QStringLiteral("zulu"), QStringLiteral("alpha"), QStringLiteral("mike")}};
};

// Stored device numbers name the sinks as the audio settings always numbered them: in the
// order of the server's own index, the first made being the default here.
TEST_F(SoundServerQueryTest, ListsTheSinksByTheServersIndexWithTheDefault) {
    const SoundServerQuery::Sinks sinks = SoundServerQuery::List();
    QList<QByteArray> names;
    for (const SoundServerQuery::Sink& sink : sinks.All) {
        names.append(sink.Name);
        EXPECT_FALSE(sink.Description.isEmpty());
    }
    EXPECT_EQ(names, (QList<QByteArray>{"zulu", "alpha", "mike"}));
    EXPECT_EQ(sinks.DefaultName, "zulu");
    EXPECT_EQ(sinks.DefaultDescription(), sinks.All.at(0).Description);
}

// Every sink that suspends or resumes is told to each client that watches the server, and every
// start on the server waits behind what those clients then ask: the engine keeps its own
// connection and nothing else, before a play and after it.
TEST_F(SoundServerQueryTest, TheEngineKeepsNoConnectionToTheServerButItsOwn) {
    TemporaryCartStore carts;
    ASSERT_TRUE(carts.AddCart("0001", 0.2));
    cPlayers players(1, cAudioEngine::OutputMode::Device);
    ASSERT_FALSE(players.Engine()->IsSilent());
    ASSERT_TRUE(WaitUntil([] { return OtherClients().size() == 1; }, 5000))
        << OtherClients().join(QLatin1Char(',')).toStdString();
    IPlayer& player = *players.Player(1);
    ASSERT_TRUE(player.Play(carts.Store().GetItem("0001"), true));
    ASSERT_TRUE(WaitUntil([&] { return player.Status() == PlayerCodes::kStatusEmpty; }, 10000));
    EXPECT_EQ(OtherClients().size(), 1) << OtherClients().join(QLatin1Char(',')).toStdString();
    players.Close();
}

TEST_F(SoundServerQueryTest, FindsNoSinksWhereNoServerAnswers) {
    const QByteArray server = qgetenv("PULSE_SERVER");
    qputenv("PULSE_SERVER", "unix:/nonexistent/native");
    const SoundServerQuery::Sinks sinks = SoundServerQuery::List();
    qputenv("PULSE_SERVER", server);
    EXPECT_TRUE(sinks.All.isEmpty());
    EXPECT_TRUE(sinks.DefaultName.isEmpty());
}

// A bench gives each of its machines a server of its own: a question sent to one's address is
// answered there, while the server the environment names stays this process's own.
TEST_F(SoundServerQueryTest, AsksTheServerAtTheAddressGiven) {
    const QByteArray own = qgetenv("PULSE_SERVER");
    const PrivateSoundServer apart({QStringLiteral("elsewhere")}, PrivateSoundServer::Sinks::Null,
                                   {}, PrivateSoundServer::Use::Apart);
    ASSERT_TRUE(apart.IsRunning());
    ASSERT_FALSE(apart.Address().isEmpty());
    EXPECT_EQ(qgetenv("PULSE_SERVER"), own);
    EXPECT_NE(apart.Address(), own);
    EXPECT_FALSE(SinkControl::State("elsewhere", apart.Address()).isEmpty());
    EXPECT_TRUE(SinkControl::State("elsewhere").isEmpty());
    EXPECT_TRUE(SinkControl::State("zulu", apart.Address()).isEmpty());
    EXPECT_FALSE(SinkControl::State("zulu").isEmpty());
}

} // namespace
