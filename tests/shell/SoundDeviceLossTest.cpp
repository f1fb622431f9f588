#include "MainWindowFixture.h"
#include "PlayerCodes.h"
#include "PrivateSoundServer.h"
#include "ShellGlobals.h"
#include "TestEnvironment.h"
#include "cAudioEngine.h"
#include "uHoverButton.h"

#include <QTest>

namespace {

// The main window playing on a sound server of the test's own, which the test takes away.
class SoundDeviceLoss : public MainWindowFixture {
protected:
    void SetUp() override {
        if (!server.IsRunning() || SoundServerQuery::List().All.isEmpty())
            GTEST_SKIP() << "no private sound server can run here";
        MainWindowFixture::SetUp();
    }
    void chooseOutput() override {
        cAudioEngine::SetDefaultOutputMode(cAudioEngine::OutputMode::Device);
    }
    int problemsShown() const {
        int count = 0;
        for (const MessageBox::Request& request : TestEnvironment::shownMessages())
            count += request.text.contains("There was a problem playing audio") ? 1 : 0;
        return count;
    }

    PrivateSoundServer server;
};

// Both splits' breaks play on the one device when it goes away: one message, and the status
// bar says that the audio goes on without sound.
TEST_F(SoundDeviceLoss, OneMessageAndTheStatusBarSaysTheDeviceIsLost) {
    EXPECT_EQ(window->StatusPanelText("audio"), "Audio: sound device");
    // What the status bar says while the message stands.
    QString captionUnderTheMessage;
    const MessageBox::Presenter answer = MessageBox::setPresenter({});
    MessageBox::setPresenter([&, answer](const MessageBox::Request& request) {
        if (request.text.contains("There was a problem playing audio"))
            captionUnderTheMessage = window->StatusPanelText("audio");
        return answer(request);
    });
    QTest::mouseClick(window->TransportButton("cmdPlayBreak"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor(
        [] {
            return gPlayers->Player(1)->Status() == PlayerCodes::kStatusPlaying &&
                   gPlayers->Player(4)->Status() == PlayerCodes::kStatusPlaying;
        },
        10000));
    server.Kill();

    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return window->StatusPanelText("audio") == "Audio: silent output (sound device lost)";
        },
        10000))
        << window->StatusPanelText("audio").toStdString();
    // The caption follows the failure's one report, which comes after every player heard of it.
    EXPECT_EQ(problemsShown(), 1);
    EXPECT_EQ(captionUnderTheMessage, "Audio: silent output (sound device lost)");
}

} // namespace
