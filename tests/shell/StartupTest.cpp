/*
 * Tests the program's start-up: reading the profile switch from a command line, the narrow-screen
 * check, choosing a profile through a library whose answers each test sets, clearing and reporting
 * what stopped saves left, building the default player layout, and reporting a start-up that gives
 * up. The Startup fixture installs ScriptedLibrary through the profile library factory before each
 * test. After each test it terminates the network, restores the factory and clears the profile
 * name, so each start begins from nothing running. A non-empty last argument to
 * InitialiseTavrinNetwork forces that profile, and the library is never asked.
 */
#include "DataRoot.h"
#include "DebugLogCapture.h"
#include "FileGroupRecord.h"
#include "IProfileLibrary.h"
#include "ProgramStartup.h"
#include "QtPrinters.h"
#include "RegistryStore.h"
#include "ShellGlobals.h"
#include "StoppedSaveNotice.h"
#include "TavrinNet3_FN.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "WriterFiles.h"
#include "bwGeneral.h"
#include "cDebugTrace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>

#include <gtest/gtest.h>

namespace {

using Kind = TavrinNet3_FN::ProfileSwitch::Kind;

// profile is the name the switch must yield. For a refused switch it is the refused text, and it
// is not checked when kind is Absent.
struct SwitchCase {
    const char* name;
    QString commandLine;
    Kind kind;
    QString profile;
};

class ProfileSwitch : public testing::TestWithParam<SwitchCase> {};

// The switch matches in any letter case and must begin a word of its own. A quoted value may hold
// blanks, and an empty value counts as no switch. A value of "..", or one holding a slash or
// backslash, is refused.
TEST_P(ProfileSwitch, ReadsAPlainNameAndRefusesAPath) {
    const SwitchCase& c = GetParam();
    const TavrinNet3_FN::ProfileSwitch result = TavrinNet3_FN::ReadProfileSwitch(c.commandLine);
    EXPECT_EQ(result.kind, c.kind);
    if (c.kind != Kind::Absent) {
        EXPECT_EQ(result.name, c.profile);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileSwitch,
    testing::Values(SwitchCase{"LowerCaseSwitch", "/profile=News", Kind::Given, "News"},
                    SwitchCase{"AmongOthers", "/DEBUG=MAX /Profile=News /NOPLAYERS", Kind::Given,
                               "News"},
                    SwitchCase{"QuotedWithBlanks", "/Profile=\"Late Show\" /NOSETTINGS",
                               Kind::Given, "Late Show"},
                    SwitchCase{"EmptyValueMeansAbsent", "/Profile= /DEBUG=MAX", Kind::Absent, ""},
                    SwitchCase{"NoSwitch", "/DEBUG=MAX", Kind::Absent, ""},
                    SwitchCase{"NotAWordOfItsOwn", "/X/Profile=News", Kind::Absent, ""},
                    SwitchCase{"ParentFolder", "/Profile=..", Kind::Refused, ".."},
                    SwitchCase{"ClimbsOut", "/Profile=../../etc", Kind::Refused, "../../etc"},
                    SwitchCase{"Slash", "/Profile=a/b", Kind::Refused, "a/b"},
                    SwitchCase{"Backslash", "/Profile=a\\b", Kind::Refused, "a\\b"},
                    SwitchCase{"QuotedPath", "/Profile=\"x/../y\"", Kind::Refused, "x/../y"}),
    [](const testing::TestParamInfo<SwitchCase>& info) { return info.param.name; });

struct ScreenCase {
    const char* platform;
    int width;
    bool tooNarrow;
};

// The width across the screen decides; a headless platform is never too narrow.
TEST(StartupScreen, TooNarrowBelowAThousandPixelsAcross) {
    // 999 is too narrow and 1000 is not, so the limit is 1000 pixels across. The offscreen and
    // minimal platforms are never too narrow, even at 640.
    for (const ScreenCase& c :
         {ScreenCase{"xcb", 999, true}, ScreenCase{"xcb", 1000, false},
          ScreenCase{"wayland", 800, true}, ScreenCase{"xcb", 1920, false},
          ScreenCase{"offscreen", 800, false}, ScreenCase{"minimal", 640, false}})
        EXPECT_EQ(ProgramStartup::ScreenTooNarrow(c.platform, c.width), c.tooNarrow)
            << c.platform << " " << c.width;
    // The message text is compared word for word.
    EXPECT_EQ(TavrinNet3_FN::LowResolutionMessage(),
              "You must have your display set to at least 1024x768 to use Tavrin Network v3\n\n"
              "You can change this in 'Display' in your Windows Control Panel\n\n"
              "Brackwell strongly recommend you use a resolution of 1024x768 or higher");
}

// A chooser that answers as told and remembers what it was offered.
class ScriptedLibrary : public IProfileLibrary {
public:
    // These are static because the factory makes a new library for each start. Answers and what
    // was seen must outlast any one instance, and SetUp resets them.
    inline static QString answer;
    inline static QString offered;
    inline static int asked = 0;

    QStringList Profiles() const override { return {}; }
    int ProfileCount() const override { return 0; }
    QString SuggestedProfile() const override { return m_suggested; }
    void SetSuggestedProfile(const QString& name) override { m_suggested = name; }
    // Counts the question and records the suggestion it was offered, then returns the set answer.
    // An empty answer acts as a cancel, as CancellingTheLibrary shows.
    QString ChooseProfile(const QString&) override {
        ++asked;
        offered = m_suggested;
        return answer;
    }

private:
    QString m_suggested;
};

class Startup : public testing::Test {
protected:
    void SetUp() override {
        ScriptedLibrary::answer.clear();
        ScriptedLibrary::offered.clear();
        ScriptedLibrary::asked = 0;
        TavrinNet3_FN::SetProfileLibraryFactory([] { return std::make_unique<ScriptedLibrary>(); });
    }
    // An empty factory is set back after each test, so a later test does not keep making
    // ScriptedLibrary.
    void TearDown() override {
        TavrinNet3_FN::TerminateTavrinNetwork();
        TavrinNet3_FN::SetProfileLibraryFactory({});
        gProfileName.clear();
    }
    // Reads the LastProfile value under the application key in the user's registry store, where a
    // chosen profile is remembered.
    static QString lastProfile() {
        return RegistryStore::user().readString(TavrinNet3_FN::kApplicationKey, "LastProfile");
    }
};

// The test program's own command line holds no /Profile switch, so the library is asked.
TEST_F(Startup, WithoutASwitchTheLibraryIsOfferedProfile1AndTheChoiceIsRemembered) {
    // With nothing remembered yet, the library is offered Profile1. The second start, made after
    // terminating the first, is offered News, the profile remembered from the first.
    ScriptedLibrary::answer = "News";
    ASSERT_TRUE(
        TavrinNet3_FN::InitialiseTavrinNetwork(nullptr, true, TavrinNet3_FN::kApplicationKey, ""));
    EXPECT_EQ(ScriptedLibrary::offered, "Profile1");
    EXPECT_EQ(gProfileName, "News");
    EXPECT_EQ(lastProfile(), "News");
    EXPECT_TRUE(gProfileFolder.endsWith("/Brackwell/Tavrin Network v3/Profiles/News"));
    EXPECT_TRUE(QDir(gProfileFolder).exists());

    TavrinNet3_FN::TerminateTavrinNetwork();
    ScriptedLibrary::answer = "Morning";
    ASSERT_TRUE(
        TavrinNet3_FN::InitialiseTavrinNetwork(nullptr, true, TavrinNet3_FN::kApplicationKey, ""));
    EXPECT_EQ(ScriptedLibrary::offered, "News");
}

// A cleared answer cancels: the library is asked once, no box is shown, and gAudioSettings stays
// null.
TEST_F(Startup, CancellingTheLibraryEndsTheStartUpWithoutAMessage) {
    EXPECT_FALSE(
        TavrinNet3_FN::InitialiseTavrinNetwork(nullptr, true, TavrinNet3_FN::kApplicationKey, ""));
    EXPECT_EQ(ScriptedLibrary::asked, 1);
    EXPECT_TRUE(TestEnvironment::shownMessages().isEmpty());
    EXPECT_EQ(gAudioSettings, nullptr);
}

// A chosen name holding a path is refused with one message quoting it. It is not remembered, and
// no folder is made where the path points.
TEST_F(Startup, APathTypedIntoTheLibraryIsRefusedWithAMessage) {
    ScriptedLibrary::answer = "../Elsewhere";
    EXPECT_FALSE(
        TavrinNet3_FN::InitialiseTavrinNetwork(nullptr, true, TavrinNet3_FN::kApplicationKey, ""));
    ASSERT_EQ(TestEnvironment::shownMessages().size(), 1);
    EXPECT_TRUE(TestEnvironment::shownMessages()[0].text.contains("'../Elsewhere'"));
    EXPECT_TRUE(lastProfile().isEmpty());
    EXPECT_FALSE(QDir(TestEnvironment::dataRoot() + "/ProgramData/Brackwell/Tavrin Network v3/"
                                                    "Elsewhere")
                     .exists());
}

// Every way the start-up gives up leaves the reason for the user, and whether a box said it.
TEST_F(Startup, ARefusedStartUpKeepsItsReason) {
    // told records whether a box already said the reason. A cancel says nothing, while a path is
    // refused with a message.
    const struct {
        const char* answer;
        const char* reason;
        bool told;
    } cases[] = {
        {"", "no profile was chosen", false},
        {"../Elsewhere", "the profile name '../Elsewhere' is not a plain name", true},
    };
    for (const auto& c : cases) {
        ScriptedLibrary::answer = c.answer;
        EXPECT_FALSE(TavrinNet3_FN::InitialiseTavrinNetwork(nullptr, true,
                                                            TavrinNet3_FN::kApplicationKey, ""));
        EXPECT_EQ(TavrinNet3_FN::StartupRefusal().reason, c.reason);
        EXPECT_EQ(TavrinNet3_FN::StartupRefusal().told, c.told) << c.reason;
    }
    // A start-up that runs clears the reason the refused one left.
    ScriptedLibrary::answer = "News";
    ASSERT_TRUE(
        TavrinNet3_FN::InitialiseTavrinNetwork(nullptr, true, TavrinNet3_FN::kApplicationKey, ""));
    EXPECT_EQ(TavrinNet3_FN::StartupRefusal().reason, "");
}

TEST_F(Startup, AForcedProfileIsTakenWithoutAsking) {
    ASSERT_TRUE(TavrinNet3_FN::InitialiseTavrinNetwork(nullptr, true,
                                                       TavrinNet3_FN::kApplicationKey, "Forced"));
    EXPECT_EQ(gProfileName, "Forced");
    EXPECT_EQ(ScriptedLibrary::asked, 0);
}

// Saves stopped by a kill before this run left their new contents beside the profile's files
// and the registry's: the start-up clears them, and keeps every file the program did not make,
// leftovers of an older build's names among them.
TEST_F(Startup, ClearsWhatStoppedSavesLeftBesideTheProfileAndTheRegistry) {
    const QString profile =
        DataRoot::commonApplicationData() + "/Brackwell/Tavrin Network v3/Profiles/Forced";
    // These are the program's own beside names, New and Old, which the start-up must remove.
    const QStringList left{
        WriterFiles::besideName(profile + "/Settings.ini", WriterFiles::Kind::New),
        WriterFiles::besideName(profile + "/Split2.ini", WriterFiles::Kind::Old),
        WriterFiles::besideName(DataRoot::registryFolder() + "/HKEY_LOCAL_MACHINE.ini",
                                WriterFiles::Kind::New)};
    // These only look like the program's names ("new-take", "new-4fz1k", "old-backup"), so they
    // are not its files and must stay.
    const QStringList kept{profile + "/Notes.new-take.txt", profile + "/Settings.ini.new-4fz1k",
                           DataRoot::registryFolder() + "/HKEY_LOCAL_MACHINE.ini.old-backup"};
    // Every file is dated a day back, so all of them come from before this run.
    const QDateTime earlier = QDateTime::currentDateTime().addDays(-1);
    for (const QString& path : left + kept) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("half a save");
        file.flush();
        ASSERT_TRUE(file.setFileTime(earlier, QFileDevice::FileModificationTime));
    }
    ASSERT_TRUE(TavrinNet3_FN::InitialiseTavrinNetwork(nullptr, true,
                                                       TavrinNet3_FN::kApplicationKey, "Forced"));
    for (const QString& path : left)
        EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
    for (const QString& path : kept)
        EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
}

// A save stopped before this run that the start cannot make whole (a file of it was changed
// since): once the program is up it is said, naming its files and why, in the debug log always
// and in a box in a window session.
TEST_F(Startup, ASaveStoppedBeforeThatCannotBeMadeWholeIsSaidWithItsFiles) {
    // Each session kind uses a profile of its own, so the second pass does not see the first
    // pass's record.
    for (const bool windowSession : {true, false}) {
        SCOPED_TRACE(windowSession ? "in a window session" : "headless");
        const QString name = windowSession ? "Shown" : "Headless";
        const QString profile =
            DataRoot::commonApplicationData() + "/Brackwell/Tavrin Network v3/Profiles/" + name;
        QDir().mkpath(profile);
        // Each entry names a target, the beside name the save wrote to, and the Made values. The
        // target was changed after that, so the record cannot be completed.
        FileGroupRecord record;
        for (const QString& target : {profile + "/Settings.ini", profile + "/CartGroups.ini"}) {
            TestFiles::write(target, "changed by the user since");
            // What the save left there was another file.
            record.files.push_back({target, WriterFiles::besideName(target, WriterFiles::Kind::New),
                                    QString(), FileGroupRecord::Made{1, 2, 3, 4, 5, 6},
                                    std::nullopt, std::nullopt, QByteArray(), std::nullopt});
        }
        record.primary = WriterFiles::recordName(profile);
        TestFiles::write(record.primary, record.text());

        const DebugLogCapture log;
        const qsizetype shown = TestEnvironment::shownMessages().size();
        // Empties the held notices first, so only this start's notice is reported.
        StoppedSaveNotice::take(); // what earlier tests left untold
        ASSERT_TRUE(TavrinNet3_FN::InitialiseTavrinNetwork(nullptr, true,
                                                           TavrinNet3_FN::kApplicationKey, name));
        // Notices are held through the start-up and said only here, once the program is up. A box
        // is shown only in a window session.
        ProgramStartup::ReportHeldNotices(windowSession);
        const QString said = "There was a problem finishing a save that was stopped";
        const QString files = "The save of '" + profile + "/Settings.ini', '" + profile +
                              "/CartGroups.ini' may stand half done, part old and part new";
        const QString why = "'" + profile + "/Settings.ini' is not what the save left there";
        EXPECT_TRUE(log.text().contains(said)) << log.text().toStdString();
        EXPECT_TRUE(log.text().contains(files)) << log.text().toStdString();
        ASSERT_EQ(TestEnvironment::shownMessages().size(), shown + (windowSession ? 1 : 0));
        if (windowSession) {
            const QString text = TestEnvironment::shownMessages().last().text;
            EXPECT_TRUE(text.startsWith(said)) << text.toStdString();
            EXPECT_TRUE(text.contains(files)) << text.toStdString();
            EXPECT_TRUE(text.contains(why)) << text.toStdString();
            // What the operator checks, and what lets the next start stop asking.
            EXPECT_TRUE(text.contains("Check each of these files")) << text.toStdString();
            EXPECT_TRUE(text.contains("end the program and delete the record '" + record.primary +
                                      "': the next start no longer asks"))
                << text.toStdString();
        }
        // The start-up changes nothing it cannot finish: the user's file keeps its contents, and
        // the record stays for the next start.
        EXPECT_EQ(TestFiles::read(profile + "/Settings.ini"), "changed by the user since");
        EXPECT_TRUE(QFileInfo::exists(record.primary));
        TavrinNet3_FN::TerminateTavrinNetwork();
    }
}

TEST_F(Startup, ANewAudioProfileGetsThreePlayersPerSplitOnce) {
    ScriptedLibrary::answer = "Fresh";
    ASSERT_TRUE(
        TavrinNet3_FN::InitialiseTavrinNetwork(nullptr, true, TavrinNet3_FN::kApplicationKey, ""));
    ASSERT_NE(gAudioSettings, nullptr);
    // Four splits of three players each gives 12, which is also stored in the machine registry
    // under that profile's players key.
    EXPECT_EQ(gAudioSettings->NumberPlayers(), 12);
    EXPECT_EQ(RegistryStore::machine().readInt(TavrinNet3_FN::PlayersRegistryKey("Fresh"),
                                               "NumberPlayers", -1),
              12);
    // A layout the user changed later is kept at the next start.
    gAudioSettings->SetNumberPlayers(7);
    TavrinNet3_FN::TerminateTavrinNetwork();
    ASSERT_TRUE(
        TavrinNet3_FN::InitialiseTavrinNetwork(nullptr, true, TavrinNet3_FN::kApplicationKey, ""));
    EXPECT_EQ(gAudioSettings->NumberPlayers(), 7);
}

// Inside a traced caller, each start-up (one that gives up, one that runs, the terminate) takes
// its indentation step back, so the caller's lines stay where they were.
TEST_F(Startup, EveryWayOutOfTheStartUpTakesItsIndentationStepBack) {
    // While caller exists its trace indents lines by one step. Each line written inside its scope
    // must keep that one step, whether the start-up gave up, ran or terminated, and the line after
    // the scope must be back at none.
    const DebugLogCapture log;
    {
        const cDebugTrace caller("Caller");
        EXPECT_FALSE(TavrinNet3_FN::InitialiseTavrinNetwork(nullptr, true,
                                                            TavrinNet3_FN::kApplicationKey, ""));
        bwGeneral::WriteDebugLog("after the refusal");
        ASSERT_TRUE(TavrinNet3_FN::InitialiseTavrinNetwork(nullptr, true,
                                                           TavrinNet3_FN::kApplicationKey, "Run"));
        TavrinNet3_FN::TerminateTavrinNetwork();
        bwGeneral::WriteDebugLog("after the run");
    }
    bwGeneral::WriteDebugLog("after the caller");
    for (const auto& [line, steps] :
         std::initializer_list<std::pair<QString, int>>{{"Started InitialiseTavrinNetwork", 1},
                                                        {"No Profile chosen so finished", 1},
                                                        {"after the refusal", 1},
                                                        {"Finish OK", 1},
                                                        {"Finish TerminateTavrinNetwork", 1},
                                                        {"after the run", 1},
                                                        {"after the caller", 0}})
        EXPECT_EQ(log.IndentOf(line), steps) << qPrintable(line);
}

// Audio settings whose reset gives the players the test asks for, with output devices.
class LayoutSettings : public IAudioSettings {
public:
    // players is the current count. afterReset is the count Reset sets. devices maps player to
    // output device, a missing player reads as device 0, and Reset empties the map.
    int players = 0;
    int afterReset = 4;
    QMap<int, int> devices;

    bool LoadProfile(const QString&) override { return true; }
    QString ProfileName() const override { return {}; }
    int DebugLevel() const override { return 0; }
    void SetDebugLevel(int) override {}
    int Mode() const override { return 0; }
    void SetMode(int) override {}
    void Reset(int) override {
        players = afterReset;
        devices.clear();
    }
    int NumberPlayers() const override { return players; }
    void SetNumberPlayers(int count) override { players = count; }
    int PlayerOutputDevice(int player) const override { return devices.value(player, 0); }
    void SetPlayerOutputDevice(int player, int device) override { devices[player] = device; }
    int NumberCartPlayers() const override { return players; }
    int KeyLockMode() const override { return 0; }
    int Volume() const override { return 100; }
    bool RunItemActions() const override { return false; }
    bool SynchroniseFormat() const override { return false; }
    IAudioFormat* OutputFormat() override { return nullptr; }
    bool ShowSettings(int) override { return false; }
    void SetPlayerCountCheck(PlayerCountCheck) override {}
};

struct LayoutCase {
    const char* name;
    int playersBefore;
    int afterReset;
    int expectedPlayers;
};

class DefaultPlayerLayout : public testing::TestWithParam<LayoutCase> {};

// Player j's device before the reset goes to the three players of split j.
TEST_P(DefaultPlayerLayout, ThreePlayersPerSplitOnTheDeviceOfTheSplitsFirstPlayer) {
    const LayoutCase& c = GetParam();
    LayoutSettings settings;
    settings.players = c.playersBefore;
    settings.afterReset = c.afterReset;
    // Players 1, 2, 3 and so on get devices 11, 12, 13 and so on.
    for (int player = 1; player <= c.playersBefore; ++player)
        settings.devices[player] = 10 + player;
    // The global points at the local settings only for this one call and is cleared straight
    // after, so it never outlives them.
    gAudioSettings = &settings;
    const int built = TavrinNet3_FN::BuildDefaultPlayerLayout();
    gAudioSettings = nullptr;

    // With no players to start from, nothing is built and the count stays as it was.
    if (c.playersBefore <= 0) {
        EXPECT_EQ(built, 0);
        EXPECT_EQ(settings.players, c.playersBefore);
        return;
    }
    EXPECT_EQ(built, c.expectedPlayers);
    EXPECT_EQ(settings.players, c.expectedPlayers);
    for (int player = 1; player <= c.expectedPlayers; ++player) {
        // Player p belongs to split (p − 1) / 3 + 1 and gets the old device of the player with
        // that split's number, or 0 if there was no such player. Example: with 2 players before,
        // player 7 is in split 3 and gets 0, while players 4 to 6 get 12.
        const int split = (player - 1) / 3 + 1;
        const int device = split <= c.playersBefore ? 10 + split : 0;
        EXPECT_EQ(settings.PlayerOutputDevice(player), device) << "player " << player;
    }
}

// The expected count is three times the reset count, never fewer than 3 and never more than 12: a
// reset to 0 gives 3, 2 gives 6, and 7 gives 12.
INSTANTIATE_TEST_SUITE_P(Cases, DefaultPlayerLayout,
                         testing::Values(LayoutCase{"NoPlayersLeavesItAlone", 0, 4, 0},
                                         LayoutCase{"ResetToNoneStillOneSplit", 2, 0, 3},
                                         LayoutCase{"TwoSplits", 6, 2, 6},
                                         LayoutCase{"FourSplits", 12, 4, 12},
                                         LayoutCase{"MoreThanFourSplitsStopsAtTwelve", 16, 7, 12},
                                         LayoutCase{"FewerDevicesThanSplits", 2, 4, 12}),
                         [](const testing::TestParamInfo<LayoutCase>& info) {
                             return info.param.name;
                         });

// A refused start-up is said on standard error and in the debug log always, and in a box only
// where a window session can show one and no box said it yet.
TEST(RefusedStart, IsSaidOnStandardErrorInTheDebugLogAndInABoxWhereOneCanBeSeen) {
    // told means a box already said the reason, so none is shown again. A headless session shows
    // no box. A pending shutdown replaces the reason with the signal text and shows no box.
    const struct {
        bool told;
        bool windowSession;
        bool shutdown;
        const char* said;
        bool box;
    } cases[] = {
        {false, true, false, "Tavrin Network v3 did not start: split 3 is not set up", true},
        {true, true, false, "Tavrin Network v3 did not start: split 3 is not set up", false},
        {false, false, false, "Tavrin Network v3 did not start: split 3 is not set up", false},
        {false, true, true,
         "Tavrin Network v3 did not start: a signal to end the program arrived while it started",
         false},
    };
    for (const auto& c : cases) {
        const DebugLogCapture log;
        // The shutdown flag is set for this one report and cleared right after, so it cannot reach
        // the next case or later tests.
        ProgramStartup::SetShutdownRequested(c.shutdown);
        const qsizetype shown = TestEnvironment::shownMessages().size();
        testing::internal::CaptureStderr();
        ProgramStartup::ReportRefusedStart(TavrinNet3_FN::kProductName,
                                           {"split 3 is not set up", c.told}, c.windowSession);
        const std::string error = testing::internal::GetCapturedStderr();
        ProgramStartup::SetShutdownRequested(false);
        // Standard error gets the whole sentence on exactly one line.
        EXPECT_EQ(error, std::string(c.said) + "\n");
        EXPECT_TRUE(log.text().contains(c.said)) << c.said;
        ASSERT_EQ(TestEnvironment::shownMessages().size(), shown + (c.box ? 1 : 0)) << c.said;
        if (c.box) {
            EXPECT_EQ(TestEnvironment::shownMessages().last().text, c.said);
            EXPECT_EQ(TestEnvironment::shownMessages().last().icon, MessageBox::Icon::Critical);
        }
    }
}

} // namespace
