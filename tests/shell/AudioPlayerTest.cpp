/*
 * Tests the audio-player shell functions: initialising sizes the player states and sets the
 * settings' volume, initialising writes its steps and the main thread's priority to the debug log,
 * terminating ejects what plays and restores volumes, hardware lines become a bitmap, and play log
 * entries get their location, user, item value and hardware state filled in. Each test installs
 * fakes in the shell globals, and TearDown terminates audio and clears those globals again.
 */
#include "AudioPlayer_FN.h"
#include "AudioTestFiles.h"
#include "IGeneralUtility.h"
#include "PlayerCodes.h"
#include "ShellFakes.h"
#include "ShellGlobals.h"
#include "ThreadPriority.h"
#include "bwGeneral.h"
#include "cPlayLogEntry.h"

#include <QFile>

#include <sys/resource.h>
#include <sys/syscall.h>

#include <gtest/gtest.h>

using namespace PlayerCodes;

namespace {

class AudioPlayerTest : public testing::Test {
protected:
    void SetUp() override { AudioTestFiles::UseSilentOutput(); }
    // TerminateAudio runs while the fake settings are still alive. The globals are nulled
    // afterwards because they point at objects owned by this fixture or by a test's stack, which
    // end with the test.
    void TearDown() override {
        AudioPlayer_FN::TerminateAudio();
        gAudioSettings = nullptr;
        gPlayoutGeneral = nullptr;
        gHardwareLines = nullptr;
        IGeneralUtility::SetDebugLevel(0);
    }

    // The fake settings must be in gAudioSettings before InitialiseAudio reads them; m_settings
    // keeps them alive until TearDown.
    void Initialise(int players, int volume) {
        m_settings = std::make_unique<FakeAudioSettings>(players, volume);
        gAudioSettings = m_settings.get();
        ASSERT_TRUE(AudioPlayer_FN::InitialiseAudio());
    }

    std::unique_ptr<FakeAudioSettings> m_settings;
    TemporaryCartStore m_carts;
};

TEST_F(AudioPlayerTest, InitialiseSizesTheStatesAndSetsTheSettingsVolume) {
    Initialise(12, 70);
    ASSERT_TRUE(gPlayers);
    EXPECT_EQ(gPlayers->Count(), 12);
    // The states hold one record more than there are players, so 12 players give 13 and player i
    // sits at index i. Each saved volume starts at 100, while each player gets the settings' 70.
    ASSERT_EQ(gPlayerStates.size(), 13u);
    for (int i = 1; i <= 12; ++i) {
        EXPECT_EQ(gPlayerStates[size_t(i)].SavedVolume, 100) << i;
        EXPECT_EQ(gPlayers->Player(i)->Volume(), 70) << i;
    }
    EXPECT_FALSE(gPlayers->ShowErrors());
}

TEST_F(AudioPlayerTest, WithoutPlayersTheStatesStillHoldTwoRecords) {
    // With no players the states still hold two records, not one.
    Initialise(0, 70);
    EXPECT_EQ(gPlayers->Count(), 0);
    EXPECT_EQ(gPlayerStates.size(), 2u);
}

TEST_F(AudioPlayerTest, InitialiseWritesItsStepsToTheDebugLog) {
    bwGeneral::InitialiseDebugSettingsFrom(QStringLiteral("/DEBUG=MAX"));
    Initialise(2, 55);
    bwGeneral::FlushDebugLog();
    QFile log(bwGeneral::CurrentDebugLogFile());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    // Each fragment only has to appear somewhere in the log; 2 and 55 come from Initialise's
    // arguments.
    for (const char* line :
         {"Start InitialiseAudio", "Setting VelmarSettings DebugMode to 10",
          "Total number players 2", "Initialise player 2", "Set player volume 2 to 55",
          "Session priority: ", "Finish InitialiseAudio"})
        EXPECT_TRUE(text.contains(QLatin1String(line))) << line;
}

// The main thread reads the commands that start the players: it asks for the engine's threads'
// priority, takes it where the machine grants it, and the debug log says what it runs at.
TEST_F(AudioPlayerTest, TheMainThreadAsksForTheEnginesPriorityAndSaysWhatItGot) {
    // Priority is read for this thread by its kernel thread id, before and after Initialise, and
    // put back at once so later tests run at their starting level.
    const auto self = id_t(syscall(SYS_gettid));
    const int before = getpriority(PRIO_PROCESS, self);
    bwGeneral::InitialiseDebugSettingsFrom(QStringLiteral("/DEBUG=MAX"));
    Initialise(2, 55);
    const int after = getpriority(PRIO_PROCESS, self);
    setpriority(PRIO_PROCESS, self, before);
    bwGeneral::FlushDebugLog();
    QFile log(bwGeneral::CurrentDebugLogFile());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    const QString said = QStringLiteral("Main thread priority: nice %1").arg(after);
    EXPECT_TRUE(text.contains(said)) << after;
    // Never worse than it was; where it is no better, the log says the machine allowed nothing.
    EXPECT_LE(after, before);
    if (after == before && before > ThreadPriority::kWantedNice) {
        EXPECT_TRUE(text.contains(said + QStringLiteral(", no better level allowed")));
    }
}

// A playing player is ejected before its volume goes back; an empty one only gets its volume.
TEST_F(AudioPlayerTest, TerminateEjectsWhatPlaysAndGivesTheVolumesBack) {
    ASSERT_TRUE(m_carts.AddCart("0001", 2.0));
    Initialise(2, 60);
    ASSERT_TRUE(gPlayers->Player(1)->Play(m_carts.Store().GetItem("0001"), true));
    QList<QPair<int, int>> events;
    QList<float> volumes;
    // Time reports are skipped because how many arrive depends on timing.
    QObject::connect(gPlayers.get(), &IPlayers::PlayerEvent,
                     [&](int player, int code, const QString&, float value1, float, const QString&,
                         const QString&) {
                         if (code == kEventTimeReport)
                             return;
                         events.append({player, code});
                         if (code == kEventVolumeChanged)
                             volumes.append(value1);
                     });

    EXPECT_TRUE(AudioPlayer_FN::TerminateAudio());
    EXPECT_EQ(events, (QList<QPair<int, int>>{
                          {1, kEventEmpty}, {1, kEventVolumeChanged}, {2, kEventVolumeChanged}}));
    EXPECT_EQ(volumes, (QList<float>{100.0f, 100.0f}));
    EXPECT_FALSE(gPlayers);
    // A second call with no players left still succeeds, as TearDown's call relies on.
    EXPECT_TRUE(AudioPlayer_FN::TerminateAudio());
}

TEST_F(AudioPlayerTest, HardwareStateHasOneBitPerLine) {
    const FakeHardwareLines lines({1, 9, 300});
    QByteArray expected(38, '\0');
    expected[0] = 1;
    expected[1] = 1;
    expected[37] = 8;
    EXPECT_EQ(AudioPlayer_FN::HardwareStateText(&lines), expected);
    // Lines beyond what a card has are off, and without hardware every line is.
    EXPECT_EQ(AudioPlayer_FN::HardwareStateText(nullptr), QByteArray(38, '\0'));
    const FakeHardwareLines shortCards({1, 9, 300}, 50);
    expected[37] = 0;
    EXPECT_EQ(AudioPlayer_FN::HardwareStateText(&shortCards), expected);
}

struct EntryCase {
    int flags;
    float expectedValue;
};

class CompletePlayerLogEventTest : public AudioPlayerTest,
                                   public testing::WithParamInterface<EntryCase> {};

TEST_P(CompletePlayerLogEventTest, FillsInWhereWhoAndWhichLines) {
    const QString file = AudioTestFiles::WriteWav(m_carts.Folder() + "/0005.wav", 0.2);
    CartRecord record;
    record.Reference = "0005";
    record.File = file;
    record.Value1 = 12.5f;
    ASSERT_TRUE(m_carts.Store().AddCart(record));
    FakePlayoutGeneral playout;
    playout.location = 7;
    FakeHardwareLines lines({2, 101});
    gPlayoutGeneral = &playout;
    gHardwareLines = &lines;

    cPlayLogEntry entry;
    entry.SetHDItem(m_carts.Store().GetItem("0005"));
    entry.SetItemValue(3.0f);
    entry.SetFlags(GetParam().flags);
    AudioPlayer_FN::CompletePlayerLogEvent(&entry);

    EXPECT_EQ(entry.Location(), 7);
    EXPECT_EQ(entry.CurrentUser(), "<Unknown>");
    // Only flags holding the 0x2000 bit take the cart's Value1: 0x2000 and 0x2001 give 12.5, while
    // 0 and 0x1fff keep 3.0.
    EXPECT_EQ(entry.ItemValue(), GetParam().expectedValue);
    EXPECT_EQ(entry.Flags(), GetParam().flags);
    QByteArray expected(38, '\0');
    expected[0] = 2;
    expected[12] = 0x10;
    EXPECT_EQ(entry.HardwareState(), expected);
    // A null entry must be accepted without failing.
    AudioPlayer_FN::CompletePlayerLogEvent(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Flags, CompletePlayerLogEventTest,
                         testing::Values(EntryCase{0, 3.0f}, EntryCase{0x2000, 12.5f},
                                         EntryCase{0x1fff, 3.0f}, EntryCase{0x2001, 12.5f}));

TEST_F(AudioPlayerTest, WithoutPlayoutSystemTheLocationIsKept) {
    cPlayLogEntry entry;
    entry.SetLocation(4);
    entry.SetFlags(0x2000); // no item: the value stays
    entry.SetItemValue(2.0f);
    AudioPlayer_FN::CompletePlayerLogEvent(&entry);
    EXPECT_EQ(entry.Location(), 4);
    EXPECT_EQ(entry.ItemValue(), 2.0f);
    EXPECT_EQ(entry.HardwareState(), QByteArray(38, '\0'));
}

} // namespace
