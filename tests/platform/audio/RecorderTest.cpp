#include "AudioTestFiles.h"
#include "AudioTestHelpers.h"
#include "BoxOpenAsTheEndBegins.h"
#include "PlayerCodes.h"
#include "ReportedLines.h"
#include "TestEnvironment.h"
#include "cPlayers.h"

#include "DataRoot.h"
#include "IniFile.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace PlayerCodes;

namespace {

class RecorderTest : public testing::Test {
protected:
    void SetUp() override {
        AudioTestFiles::UseSilentOutput();
        Clock::setManual(QDateTime(QDate(2024, 3, 1), QTime(6, 0)));
        ASSERT_TRUE(m_carts.AddMissingCart("0050", "Voice over"));
        m_players.SetItemStore(&m_carts.Store());
        QObject::connect(&m_players, &IPlayers::RecorderEvent,
                         [this](int code, const QString& reference, float value1, float,
                                const QString&, const QString&) {
                             m_events.append({code, reference, value1});
                         });
    }

    // Records for the given milliseconds of clock, then closes with the save mode.
    bool RecordFor(qint64 milliseconds, int saveMode) {
        IRecorder& recorder = *m_players.Recorder();
        if (!recorder.Load(m_carts.Store().GetItem("0050"), nullptr, 1, 0.0f, 0) ||
            recorder.Status() != kRecorderCued || !recorder.Record() ||
            recorder.Status() != kRecorderRecording)
            return false;
        RunClock(milliseconds);
        return recorder.Close(saveMode);
    }

    // Cart 0050 records, and leaves the store's range while it does: the store refuses the take.
    void recordACartTheStoreThenRefuses() {
        IRecorder& recorder = *m_players.Recorder();
        ASSERT_TRUE(recorder.Load(m_carts.Store().GetItem("0050"), nullptr, 1, 0.0f, 0));
        ASSERT_TRUE(recorder.Record());
        RunClock(300);
        IniFile catalogue(m_carts.Store().AudioFolder() + "/Carts.ini");
        ASSERT_TRUE(catalogue.load());
        catalogue.writeString("Store", "HighestCart", "10");
        ASSERT_TRUE(catalogue.save());
    }

    static QStringList recordingsKept() {
        return QDir(DataRoot::tempFolder()).entryList({"recording-0050-*.wav"}, QDir::Files);
    }

    struct Event {
        int Code;
        QString Reference;
        float Value1;
        bool operator==(const Event&) const = default;
    };

    TemporaryCartStore m_carts;
    cPlayers m_players{1, cAudioEngine::OutputMode::Silent};
    QList<Event> m_events;
};

TEST_F(RecorderTest, KeptRecordingBecomesTheCartsAudio) {
    ASSERT_TRUE(RecordFor(500, kSaveKeep));
    EXPECT_EQ(m_players.Recorder()->Status(), kRecorderIdle);
    EXPECT_EQ(m_events, (QList<Event>{{kRecorderEventStarted, "0050", 0.0f},
                                      {kRecorderEventClosed, "0050", 1.0f}}));
    const HDItemPtr item = m_carts.Store().GetItem("0050");
    ASSERT_TRUE(item);
    EXPECT_NEAR(item->AudioLength(), 0.5, 0.02);
    EXPECT_EQ(item->Title(), "Voice over");
}

TEST_F(RecorderTest, AskedAndRefusedRecordingIsDiscarded) {
    TestEnvironment::answerMessagesWith(MessageBox::Answer::No);
    ASSERT_TRUE(RecordFor(300, kSaveAsk));
    ASSERT_EQ(TestEnvironment::shownMessages().size(), 1);
    EXPECT_TRUE(TestEnvironment::shownMessages()[0].text.contains("0050"));
    EXPECT_EQ(m_events.last(), (Event{kRecorderEventClosed, "0050", 0.0f}));
    EXPECT_LT(m_carts.Store().GetItem("0050")->AudioLength(), 0.0f);
}

// The program ends while it records, and nobody is there to say whether to keep it: it is not
// asked, the cart keeps what it had, and the recording stays where it was recorded.
TEST_F(RecorderTest, AskedWithNobodyToAnswerTheRecordingStaysAsideAndTheCartAsItWas) {
    const MessageBox::Unattended unattended;
    ASSERT_TRUE(RecordFor(300, kSaveAsk));
    EXPECT_TRUE(TestEnvironment::shownMessages().isEmpty());
    EXPECT_EQ(m_events.last(), (Event{kRecorderEventClosed, "0050", 0.0f}));
    EXPECT_LT(m_carts.Store().GetItem("0050")->AudioLength(), 0.0f);
    EXPECT_EQ(recordingsKept().size(), 1);
}

// The program begins to end while the question is on screen: the box is closed, and that is no
// one's No. The cart keeps what it had, the recording stays where it was recorded, and the
// debug log says where and what the box asked.
TEST_F(RecorderTest, AskedAsTheProgramBeginsToEndTheRecordingStaysAsideAndTheCartAsItWas) {
    const MessageBox::Presenter test = MessageBox::setPresenter({}); // the real box
    const BoxOpenAsTheEndBegins ending;
    const ReportedLines reported;
    const bool closed = RecordFor(300, kSaveAsk);
    MessageBox::setPresenter(test);
    EXPECT_TRUE(closed);
    EXPECT_EQ(m_events.last(), (Event{kRecorderEventClosed, "0050", 0.0f}));
    EXPECT_LT(m_carts.Store().GetItem("0050")->AudioLength(), 0.0f);
    const QStringList kept = recordingsKept();
    ASSERT_EQ(kept.size(), 1);
    EXPECT_TRUE(reported.text().contains(
        "Closed unanswered as the program ends: Do you want to keep the recording for cart 0050?"))
        << reported.text().toStdString();
    EXPECT_TRUE(
        reported.text().contains("it is kept in '" + DataRoot::tempFolder() + "/" + kept[0] + "'"))
        << reported.text().toStdString();
}

// The store refuses the recording: it stays on disk, Close says so and the cart keeps what it had.
TEST_F(RecorderTest, RecordingTheStoreRefusesIsKeptAndCloseFails) {
    IRecorder& recorder = *m_players.Recorder();
    ASSERT_NO_FATAL_FAILURE(recordACartTheStoreThenRefuses());

    EXPECT_FALSE(recorder.Close(kSaveKeep));
    EXPECT_EQ(recorder.Status(), kRecorderIdle);
    EXPECT_EQ(m_events.last(), (Event{kRecorderEventClosed, "0050", 0.0f}));
    const QStringList kept = recordingsKept();
    ASSERT_EQ(kept.size(), 1);
    EXPECT_GT(QFileInfo(DataRoot::tempFolder() + "/" + kept[0]).size(), 44);
}

// The operator answers that the recording be kept, and the store refuses it: a box says why and
// where the recording stays.
TEST_F(RecorderTest, AKeepTheStoreRefusesIsSaidInABox) {
    IRecorder& recorder = *m_players.Recorder();
    ASSERT_NO_FATAL_FAILURE(recordACartTheStoreThenRefuses());
    TestEnvironment::answerMessagesWith(MessageBox::Answer::Yes);

    EXPECT_FALSE(recorder.Close(kSaveAsk));
    const auto& shown = TestEnvironment::shownMessages();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[1].icon, MessageBox::Icon::Exclamation);
    const QStringList kept = recordingsKept();
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(shown[1].text, "The recording for cart 0050 could not be stored: 0050 is not a cart "
                             "number of this store; it is kept in '" +
                                 DataRoot::tempFolder() + "/" + kept[0] + "'");
}

} // namespace
