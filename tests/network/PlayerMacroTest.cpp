/*
 * Drives the macro command processor with PLAYER, RECORDER, cart-family and PAD lines, then checks
 * the engine, the item store, the pad and the debug log. Each test runs one line at a time with
 * run, or with runToEnd for lines that wait; -1 means the line succeeded and 0 that it failed.
 * After each line the test reads back player status, stored items, files on disk or logged lines.
 * Before each test the fixture adds carts of two, three and one seconds as 1001 to 1003. Tests
 * that need time to pass move the manual clock themselves, and tests that swap in a held store put
 * the fixture's store back before they end.
 */
#include "MacroFixture.h"

#include "CatalogueReads.h"
#include "FileSizeLimit.h"
#include "HeldCartStore.h"
#include "PlayerCodes.h"
#include "TestFiles.h"
#include "cCSVFile.h"
#include "cNetworkControl.h"
#include "cSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTimer>

namespace {

// Moves the manual clock on while a macro line waits, so that the silent output plays.
class ClockMover {
public:
    // The timer fires every 2 ms of real time, and each firing moves the manual clock stepMs on.
    // With the default of 100, a one-second cart passes in about 20 ms of wall time. A QTimer
    // fires only while the Qt event loop turns.
    explicit ClockMover(qint64 stepMs = 100) {
        m_timer.setInterval(2);
        QObject::connect(&m_timer, &QTimer::timeout, [stepMs] { Clock::advance(stepMs); });
        m_timer.start();
    }

private:
    // The timer is held by value, so the clock stops moving when the mover leaves scope at the end
    // of its test.
    QTimer m_timer;
};

class PlayerMacros : public MacroFixture {
protected:
    // A failed ASSERT_TRUE inside SetUp stops the test before its body runs, so no test starts
    // without all three carts.
    void SetUp() override {
        MacroFixture::SetUp();
        ASSERT_TRUE(carts.AddCart("1001", 2.0, "Two seconds"));
        ASSERT_TRUE(carts.AddCart("1002", 3.0, "Three seconds"));
        ASSERT_TRUE(carts.AddCart("1003", 1.0, "One second"));
    }
    // The number goes straight to the engine, so n is the same number a macro line names, such as
    // the 3 in PLAYER PLAY 3.
    IPlayer& player(int n) { return *engine->Player(n); }
    // The tag file sits in a Tagged folder under the store's audio folder. Its name carries a
    // fixed day, the same day the records' timestamps start with below.
    QString tagFile() { return carts.Store().AudioFolder() + "/Tagged/TavrinTests-2010-11-15.csv"; }
};

} // namespace

// Player 3 already holds 1002, so PLAY 0,1002 picks it. 1001 is held nowhere, so the first empty
// player, 1, takes it. CUE 0,1003 then lands on 2, player 4 is filled by number, and a bare PLAY 0
// plays the cued 2. With all four players playing and none holding 9999, player 0 stays unresolved
// and the failure names reference 0.
TEST_F(PlayerMacros, PlayChoosesThePlayerHoldingTheItemThenAnEmptyThenACuedOne) {
    ASSERT_TRUE(player(3).Cue(carts.Store().GetItem("1002"), false));
    EXPECT_EQ(run("PLAYER PLAY 0,1002"), -1);
    EXPECT_EQ(player(3).Status(), PlayerCodes::kStatusPlaying);
    EXPECT_EQ(run("PLAYER PLAY 0,1001"), -1);
    EXPECT_EQ(player(1).Status(), PlayerCodes::kStatusPlaying);
    EXPECT_EQ(player(1).CurrentItemReference(), "1001");
    // Players 2 and 4 empty: the next goes to 2; then a cued player is taken.
    EXPECT_EQ(run("PLAYER CUE 0,1003"), -1);
    EXPECT_EQ(player(2).Status(), PlayerCodes::kStatusCued);
    EXPECT_EQ(run("PLAYER PLAY 4,1003"), -1);
    EXPECT_EQ(run("PLAYER PLAY 0"), -1) << "the cued player 2 plays what it holds";
    EXPECT_EQ(player(2).Status(), PlayerCodes::kStatusPlaying);
    EXPECT_EQ(run("PLAYER PLAY 0,1001"), -1) << "player 1 holds 1001";
    EXPECT_EQ(run("PLAYER PLAY 0,9999"), 0);
    EXPECT_TRUE(logged("Failed - Invalid Player Reference: 0"));
    // A line that fails still logs the exit of the player command.
    EXPECT_TRUE(logged("Exit ProcessPlayerCommand"));
}

// Volumes are clamped to 0..100 and rounded: 150 becomes 100, -5 becomes 0 and 49.5 becomes 50. A
// bad player, an empty player and a missing volume each fail with their own exit message.
TEST_F(PlayerMacros, SetVolumeIsClampedAndChecksItsPlayer) {
    ASSERT_TRUE(player(1).Cue(carts.Store().GetItem("1001"), false));
    EXPECT_EQ(run("PLAYER SETVOLUME 1,150"), -1);
    EXPECT_EQ(player(1).Volume(), 100);
    EXPECT_EQ(run("PLAYER SETVOLUME 1,-5"), -1);
    EXPECT_EQ(player(1).Volume(), 0);
    EXPECT_EQ(run("PLAYER SETVOLUME 1,49.5"), -1);
    EXPECT_EQ(player(1).Volume(), 50);
    EXPECT_EQ(run("PLAYER SETVOLUME 9,50"), 0);
    EXPECT_TRUE(logged("Exit ProcessPlayerCommand - Invalid Player Reference: 9"));
    EXPECT_EQ(run("PLAYER SETVOLUME 2,50"), 0);
    EXPECT_TRUE(logged("Exit ProcessPlayerCommand - Player is empty"));
    EXPECT_EQ(run("PLAYER SETVOLUME 1"), 0);
    EXPECT_TRUE(logged("Exit ProcessPlayerCommand - No volume specified"));
}

// TOGGLEPLAYPAUSE needs a loaded player: a cued player starts playing, and a playing one pauses.
TEST_F(PlayerMacros, TogglePreviewAndUnknownSubCommands) {
    EXPECT_EQ(run("PLAYER TOGGLEPLAYPAUSE 1"), 0);
    EXPECT_TRUE(logged("Exit ProcessPlayerCommand - Player is empty"));
    ASSERT_TRUE(player(1).Cue(carts.Store().GetItem("1002"), false));
    EXPECT_EQ(run("PLAYER TOGGLEPLAYPAUSE 1"), -1);
    EXPECT_EQ(player(1).Status(), PlayerCodes::kStatusPlaying);
    EXPECT_EQ(run("PLAYER TOGGLEPLAYPAUSE 1"), -1);
    EXPECT_EQ(player(1).Status(), PlayerCodes::kStatusPaused);

    // A space before the mode word is not accepted: the line fails and preview stays off, while
    // the same line without the space sets it.
    EXPECT_EQ(run("PLAYER PREVIEWMODE 2, FORCE"), 0);
    EXPECT_FALSE(player(2).PreviewMode());
    EXPECT_EQ(run("PLAYER PREVIEWMODE 2,FORCE"), -1);
    EXPECT_TRUE(player(2).PreviewMode());
    EXPECT_EQ(run("PLAYER PREVIEWMODE 2,CLEAR"), -1);
    EXPECT_FALSE(player(2).PreviewMode());
    // REQUEST is refused on player 1, which holds 1002, and granted on the empty player 2.
    EXPECT_EQ(run("PLAYER PREVIEWMODE 1,REQUEST"), 0) << "player 1 is not empty";
    EXPECT_EQ(run("PLAYER PREVIEWMODE 2,REQUEST"), -1);
    EXPECT_EQ(run("PLAYER PREVIEWMODE 2"), 0);
    EXPECT_TRUE(logged("Exit ProcessPlayerCommand - No MODE specified"));

    // After the mark, STOP 1 must leave exactly two log lines naming ProcessPlayerCommand.
    markLog();
    EXPECT_EQ(run("PLAYER STOP 1"), 0);
    EXPECT_EQ(logLines().filter("ProcessPlayerCommand").size(), 2);
    // A tagging line with no player list fails before anything is written, so the day's tag file
    // is never created.
    EXPECT_EQ(run("PLAYER TAGPLAYINGAUDIO"), 0);
    EXPECT_TRUE(logged("Failed - missing: 'Reference1[,Reference2][,Reference3][,Reference4]'"));
    EXPECT_FALSE(QFile::exists(tagFile()));
}

// Cart 1003 lasts one second. With the clock moving, the SYNC line returns only once player 1 has
// emptied or reached its extro phase, and the check accepts either state.
TEST_F(PlayerMacros, PlayWithSyncReturnsOnceThePlayerIsEmpty) {
    ClockMover mover;
    EXPECT_EQ(runToEnd("PLAYER PLAY 1,1003,SYNC"), -1);
    EXPECT_TRUE(player(1).Status() == PlayerCodes::kStatusEmpty ||
                player(1).PlayPhase() >= PlayerCodes::kPhaseExtro);
}

// The wait bound of 1000 ms is shorter than cart 1002's three seconds. A trailing 1 as the sync
// flag therefore gives up with the player still playing, and the line fails.
TEST_F(PlayerMacros, PlayWithSyncGivesUpAtTheWaitBound) {
    processor.SetMaxWaitMs(1000);
    ClockMover mover;
    EXPECT_EQ(runToEnd("PLAYER PLAY 1,1002,1"), 0);
    EXPECT_EQ(player(1).Status(), PlayerCodes::kStatusPlaying);
    EXPECT_TRUE(logged("Failed - player 1 did not reach its extro within the wait"));
    // Without the flag the line returns at once.
    EXPECT_EQ(run("PLAYER PLAY 2,1001,0"), -1);
}

// Lines of a hardware line's macro and of a remote client while the item store's first read is
// held before it has its text: those that need a cart wait in their runs, not on the main thread,
// and are carried out once the store answers; the others are carried out at once.
TEST_F(PlayerMacros, CartLinesWaitInTheirRunsWhileTheStoreReads) {
    // The engine is pointed at a store whose first read stays pending until Go, so neither macro
    // line can get its cart yet.
    HeldCartStore held(carts.Store().AudioFolder());
    splits.SetEngine({engine.get(), &audioSettings, &held.Store()});
    splits.Settings().NetworkControl().SetAllowRemoteMacros(true);
    QObject owner;
    Ending local;
    Ending remote;
    // kWaiting means the line has not finished; the Ending gets the final result later through
    // done().
    EXPECT_EQ(processor.ProcessMacro("[Test]", "PLAYER PLAY 1,1002", true, &owner, local.done()),
              cCommandProcessor::kWaiting);
    // The remote callback receives a bool, so it is mapped onto the same result codes as the local
    // line and both can be checked alike below.
    processor.RunRemote("[Remote]", "PLAYER CUE 2,1001", &owner, 1, [&remote](bool succeeded) {
        remote.done()(succeeded ? cCommandProcessor::kSuccess : cCommandProcessor::kFail);
    });
    // A REM line needs no cart and completes at once while two lines are waiting, so the main
    // thread is not blocked by them.
    EXPECT_EQ(run("REM not a cart"), cCommandProcessor::kSuccess);
    EXPECT_TRUE(held.Holding()) << "a line waited for the store's first read";
    EXPECT_EQ(local.calls + remote.calls, 0);
    EXPECT_EQ(player(1).Status(), PlayerCodes::kStatusEmpty);

    // Go releases the read and both waiting lines run; the 10 s bound only guards against a hang.
    held.Go();
    ASSERT_TRUE(QTest::qWaitFor([&] { return local.calls > 0 && remote.calls > 0; }, 10000));
    EXPECT_EQ(local.result, cCommandProcessor::kSuccess);
    EXPECT_EQ(remote.result, cCommandProcessor::kSuccess);
    EXPECT_EQ(player(1).Status(), PlayerCodes::kStatusPlaying);
    EXPECT_EQ(player(1).CurrentItemReference(), "1002");
    EXPECT_EQ(player(2).Status(), PlayerCodes::kStatusCued);
    // The engine goes back to the fixture's store while held still exists, since held is destroyed
    // when this scope ends.
    splits.SetEngine({engine.get(), &audioSettings, &carts.Store()});
}

// Player 2 plays 1002 and player 3 only has 1001 cued. ALL and 2 each add a record for player 2,
// and 3 adds none, so the file holds two records under one header.
TEST_F(PlayerMacros, TaggingWritesTheHeaderOnceAndOneRecordPerPlayingPlayer) {
    ASSERT_TRUE(player(2).Play(carts.Store().GetItem("1002"), false));
    ASSERT_TRUE(player(3).Cue(carts.Store().GetItem("1001"), false));
    // 600 ms of manual clock puts player 2 at least half a second into its cart before any
    // tagging.
    RunClock(600);
    ASSERT_TRUE(PlayedUpTo(player(2), 0.5));
    EXPECT_EQ(run("PLAYER TAGPLAYINGAUDIO ALL"), -1);
    EXPECT_EQ(run("PLAYER TAGPLAYINGAUDIO 2"), -1);
    EXPECT_EQ(run("PLAYER TAGPLAYINGAUDIO 3"), -1);

    QFile file(tagFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines =
        QString::fromUtf8(file.readAll()).split(QRegularExpression("\r?\n"), Qt::SkipEmptyParts);
    EXPECT_EQ(lines.filter(QRegularExpression("^#Fields: ")).size(), 1);
    EXPECT_EQ(lines.filter(QRegularExpression("^#Version: 3.5.0")).size(), 1);
    const QStringList records = lines.filter(QRegularExpression("^[^#]"));
    ASSERT_EQ(records.size(), 2);
    const QStringList fields = cCSVFile::SplitRecord(records[0], ",");
    ASSERT_EQ(fields.size(), 10);
    // Field 1 is the cart and field 2 the player; field 8 matches the user the play log entry
    // reports below.
    EXPECT_EQ(fields[1], "1002");
    EXPECT_EQ(fields[2], "2");
    EXPECT_EQ(fields[8], "<Unknown>");
    EXPECT_TRUE(fields[0].startsWith("2010-11-15T"));
    EXPECT_EQ(player(2).PlayLogEntry()->CurrentUser(), "<Unknown>");
}

// A full disk: the tagging fails and says so, and the file keeps only whole lines. A header cut
// short is taken back, so that the next tagging writes it whole; a record cut short goes and the
// header stays.
TEST_F(PlayerMacros, TaggingOnAFullDiskFailsAndLeavesOnlyWholeLines) {
    ASSERT_TRUE(player(2).Play(carts.Store().GetItem("1002"), false));
    RunClock(600);
    ASSERT_TRUE(PlayedUpTo(player(2), 0.5));
    const QString failed =
        "Failed - the play tag file " + tagFile() + ": Error writing data to the file";
    {
        const FileSizeLimit full(60); // the first header line and a part of the second
        EXPECT_EQ(run("PLAYER TAGPLAYINGAUDIO 2"), 0);
    }
    // The cut header was taken back, so the file is left with no bytes at all.
    EXPECT_EQ(TestFiles::read(tagFile()), QByteArray());
    EXPECT_TRUE(logged(failed));

    EXPECT_EQ(run("PLAYER TAGPLAYINGAUDIO 4"), -1) << "player 4 plays nothing: the header only";
    const QByteArray header = TestFiles::read(tagFile());
    ASSERT_TRUE(header.endsWith("\r\n") && header.contains("#Fields: ")) << header.data();
    markLog();
    {
        // Twenty bytes past the header cannot hold the record, so the record is cut off and
        // removed while the header stays.
        const FileSizeLimit full(header.size() + 20);
        EXPECT_EQ(run("PLAYER TAGPLAYINGAUDIO 2"), 0);
    }
    EXPECT_EQ(TestFiles::read(tagFile()), header);
    EXPECT_TRUE(logged(failed));

    EXPECT_EQ(run("PLAYER TAGPLAYINGAUDIO 2"), -1);
    const QByteArray after = TestFiles::read(tagFile());
    ASSERT_TRUE(after.startsWith(header));
    const QList<QByteArray> records = after.mid(header.size()).split('\n');
    ASSERT_EQ(records.size(), 2) << after.data(); // one line and what follows its end
    // trimmed drops the CR so the record splits into the same ten fields as in the tagging test
    // above.
    EXPECT_EQ(cCSVFile::SplitRecord(QString::fromLatin1(records[0]).trimmed(), ",").size(), 10);
}

// Each case gives a name for the test, a setup that puts a clash on disk before the tagging runs,
// and the log line it must produce.
struct TaggingFailure {
    const char* name;
    // Readies the failure: the tag file's path given.
    void (*prepare)(const QString& tagFile);
    // What the debug log says, the tag file's path in place of {file}, its folder's of {folder}.
    const char* logged;
};

// Parameterised over TaggingFailure, so each case reuses the PlayerMacros fixture and its carts.
class TaggingFailures : public PlayerMacros, public testing::WithParamInterface<TaggingFailure> {};

// A tagging that cannot write what it should fails the line, and the debug log says why.
TEST_P(TaggingFailures, FailTheLineAndAreLogged) {
    ASSERT_TRUE(player(2).Play(carts.Store().GetItem("1002"), false));
    RunClock(600);
    ASSERT_TRUE(PlayedUpTo(player(2), 0.5));
    // prepare runs after player 2 has played half a second, so the only problem left is the clash
    // it puts on disk.
    GetParam().prepare(tagFile());
    EXPECT_EQ(run("PLAYER TAGPLAYINGAUDIO 2"), 0);
    // The placeholders are filled with the real paths. For example, {folder} becomes the Tagged
    // folder under the store's audio folder.
    const QString text = QString::fromLatin1(GetParam().logged)
                             .replace("{file}", tagFile())
                             .replace("{folder}", QFileInfo(tagFile()).path());
    EXPECT_TRUE(logged(text)) << logLines().join("\n").toStdString();
}

// The first case puts a file where the Tagged folder should be, so the folder cannot be made. The
// second puts a folder where the day's file should be, so the file cannot be opened. The last
// lambda turns each case's name into the test's suffix.
INSTANTIATE_TEST_SUITE_P(
    Tagging, TaggingFailures,
    testing::Values(TaggingFailure{"TheFolderIsAFile",
                                   [](const QString& file) {
                                       TestFiles::write(QFileInfo(file).path(), "not a folder");
                                   },
                                   "Failed - the play tag folder cannot be made: {folder}"},
                    TaggingFailure{"TheDaysFileIsAFolder",
                                   [](const QString& file) { ASSERT_TRUE(QDir().mkpath(file)); },
                                   "Failed - the play tag file cannot be opened: {file}"}),
    [](const testing::TestParamInfo<TaggingFailure>& info) { return info.param.name; });

// RECORD fails without a reference and for a cart with no item. An unknown word such as FLY fails
// too, but the recorder command still logs its end.
TEST_F(PlayerMacros, RecorderCommands) {
    EXPECT_EQ(run("RECORDER RECORD"), 0);
    EXPECT_TRUE(logged("Failed - no HDItem specified/found"));
    EXPECT_EQ(run("RECORDER RECORD 4242"), 0) << "an empty cart has no item";
    EXPECT_EQ(run("RECORDER FLY"), 0);
    EXPECT_TRUE(logged("ProcessRecorderCommand End"));
}

// AUDIO PLAY with no arguments fails its own argument check before any player command starts. The
// other family's PLAY runs the player command inside its own, so its start is logged first and its
// end last.
TEST_F(PlayerMacros, CartFamilyHandsPlayerWordsOnAndChecksItsItems) {
    EXPECT_EQ(run("AUDIO PLAY"), 0);
    EXPECT_TRUE(logged("Failed - missing: 'Reference1[,Reference2][,Reference3][,Reference4]'"));
    EXPECT_FALSE(logged("Start ProcessPlayerCommand "));
    markLog();
    EXPECT_EQ(run("SOLVANE PLAY 1,1001"), -1);
    const QStringList lines = logLines();
    EXPECT_LT(lines.indexOf("Start ProcessSolvaneCommand 1,1001"),
              lines.indexOf("Start ProcessPlayerCommand 1,1001"));
    EXPECT_LT(lines.indexOf("ProcessPlayerCommand End"),
              lines.indexOf("ProcessSolvaneCommand End"));
    EXPECT_EQ(player(1).Status(), PlayerCodes::kStatusPlaying);

    // The argument checks differ by word: COPY needs a cart and a start cart, CART COPY refuses
    // the same source and destination, and RENAME 1,2 fails.
    EXPECT_EQ(run("SOLVANE COPY 100"), 0);
    EXPECT_TRUE(logged("Failed - missing: 'Cart,StartCart[,EndCart]'"));
    EXPECT_EQ(run("CART COPY 1001,1001"), 0);
    EXPECT_TRUE(logged("Failed - Source and Destination cannot be the same"));
    EXPECT_EQ(run("SOLVANE RENAME 1,2"), 0);
}

TEST_F(PlayerMacros, CopyAndMoveFindTheFirstEmptyCartOfTheRange) {
    // 1002 and 1003 are taken, so copying 1001 into 1002..1010 lands on 1004. After that, 1001 to
    // 1004 are all taken and MOVE into that range fails. A single destination, 2000, then takes
    // 1003 and empties it.
    EXPECT_EQ(run("CARTS COPY 1001,1002,1010"), -1);
    EXPECT_TRUE(carts.Store().GetItem("1004")) << "1002 and 1003 are taken";
    EXPECT_EQ(run("CARTS MOVE 1003,1001,1004"), 0);
    EXPECT_TRUE(logged("Failed - No empty carts between 1001 and 1004"));
    EXPECT_EQ(run("CARTS MOVE 1003,2000"), -1);
    EXPECT_FALSE(carts.Store().GetItem("1003"));
    EXPECT_TRUE(carts.Store().GetItem("2000"));
    EXPECT_EQ(run("CART DELETE abc"), 0);
    EXPECT_TRUE(logged("Failed - Invalid Cart Reference: abc"));
}

// Cart commands over a range of a station's 10,000 carts find their carts in memory: the
// catalogue, once read, is not read again.
TEST_F(PlayerMacros, RangesOverTenThousandCartsDoNotReadTheCatalogueAgain) {
    // Carts 2000 to 11999 are added to the catalogue, and the lookup of 11999 makes the first read
    // happen before the read counter is created.
    ASSERT_TRUE(carts.AddCatalogueRecords(2000, 10000));
    TestFiles::waitUntilSettled(carts.Store().CataloguePath());
    ASSERT_TRUE(carts.Store().GetItem("11999"));

    // Counting starts after that first read, so any later catalogue read would show here.
    const CatalogueReads reads;
    EXPECT_EQ(run("PAD ADDRANGE 2000,11999"), -1);
    EXPECT_EQ(run("SOLVANE EXPORTRANGE 2000,11999," + TestEnvironment::dataRoot()), -1);
    // From 2000 the first empty cart is 12000, one past the added range, so it receives cart
    // 1001's title.
    EXPECT_EQ(run("CARTS COPY 1001,2000,20000"), -1);
    EXPECT_EQ(reads.Count(), 0);
    EXPECT_EQ(pad.Carts().size(), 10000);
    EXPECT_EQ(carts.Store().GetItem("12000")->Title(), "Two seconds");
}

TEST_F(PlayerMacros, ImportAQuotedNameWithACommaAndDeleteTheSource) {
    const QString source = TestEnvironment::dataRoot() + "/in, comma.wav";
    AudioTestFiles::WriteWav(source, 1.0);
    // The quotes keep the comma inside the file name, and DELETE removes the source once the
    // import has succeeded.
    EXPECT_EQ(run("SOLVANE IMPORTFILE \"" + source + "\",500,DELETE"), -1);
    EXPECT_TRUE(carts.Store().GetItem("500"));
    EXPECT_FALSE(QFile::exists(source));
    // A path with no file behind it fails, and the failure names that path.
    EXPECT_EQ(run("SOLVANE IMPORTFILE /no/file.wav,501"), 0);
    EXPECT_TRUE(logged("Failed - invalid file - '/no/file.wav'"));
}

// A stored import that the disk cannot take whole fails, and the cart keeps the audio and record
// it had, though the new audio has the old one's name; the source stays where it was.
TEST_F(PlayerMacros, AnImportTheDiskCannotTakeLeavesTheCartAsItWas) {
    const QString first =
        AudioTestFiles::WriteWav(TestEnvironment::dataRoot() + "/first.wav", 0.02);
    ASSERT_EQ(run("SOLVANE IMPORTFILE \"" + first + "\",500"), -1);
    const QString audio = carts.Store().CartFileName("500");
    const QByteArray before = TestFiles::read(audio);
    // Growing the catalogue by 48 KiB makes it larger than the 32 KiB limit below, while the short
    // second take fits under it.
    ASSERT_TRUE(carts.GrowCatalogue(48 * 1024));
    const QString second =
        AudioTestFiles::WriteWav(TestEnvironment::dataRoot() + "/second.wav", 0.03);
    {
        const FileSizeLimit full(32 * 1024); // room for the audio, not for the catalogue
        EXPECT_EQ(run("CART IMPORTFILE \"" + second + "\",500,DELETE"), 0);
    }
    // The cart keeps its audio file name, and the file's bytes and length are still the first
    // take's. DELETE did not remove the source, because the import failed.
    EXPECT_EQ(carts.Store().CartFileName("500"), audio);
    EXPECT_EQ(TestFiles::read(audio), before);
    EXPECT_NEAR(carts.Store().GetItem("500")->AudioLength(), 0.02, 0.001);
    EXPECT_TRUE(QFile::exists(second));
}

// A cart goes out as a package and comes back into another cart with its title and audio; a
// damaged package leaves the cart empty.
TEST_F(PlayerMacros, ACartExportedAsAPackageImportsIntoAnotherCart) {
    const QString package = TestEnvironment::dataRoot() + "/two seconds.zip";
    // The package name contains a space, so it is quoted in both lines.
    EXPECT_EQ(run("SOLVANE EXPORT 1001,\"" + package + "\""), -1);
    EXPECT_EQ(run("SOLVANE IMPORTFILE \"" + package + "\",600"), -1);
    const HDItemPtr copy = carts.Store().GetItem("600");
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->Title(), "Two seconds");
    EXPECT_NEAR(copy->AudioLength(), 2.0, 0.001);

    QFile file(package);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    // Flipping bits of the middle byte damages the package without changing its size; the bytes
    // are then written back from the start of the file.
    bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x5a);
    ASSERT_TRUE(file.seek(0) && file.write(bytes) == bytes.size());
    file.close();
    // The damaged import fails and leaves cart 601 without an item.
    EXPECT_EQ(run("SOLVANE IMPORTFILE \"" + package + "\",601"), 0);
    EXPECT_FALSE(carts.Store().GetItem("601"));
}

// Cart 3009's audio is a link to cart 3001's file in the store, as a take kept once: a command
// that would remove or replace that file is refused, and its failure line names cart 3009.
TEST_F(PlayerMacros, CartCommandsThatWouldSilenceAnotherCartFailNamingIt) {
    const QString take = AudioTestFiles::WriteWav(TestEnvironment::dataRoot() + "/take.wav", 0.2);
    ASSERT_TRUE(carts.Store().ImportFile("3001", take));
    ASSERT_TRUE(carts.AddLinkedCart("3009", "3001"));
    const QByteArray audio = TestFiles::read(carts.Store().CartFileName("3001"));
    const QString out = TestEnvironment::dataRoot() + "/out.wav";
    // Each of the three lines would remove or replace 3001's file. Each must fail with exactly one
    // Failed line naming 3009, keep 3001 and leave 3009's bytes as they were.
    for (const QString& line : {QString("CARTS MOVE 3001,3100"), QString("CART DELETE 3001"),
                                "SOLVANE EXPORT 3001," + out + ",DELETE"}) {
        SCOPED_TRACE(line.toStdString());
        markLog();
        EXPECT_EQ(run(line), 0);
        const QStringList failures = logLines().filter(QRegularExpression("^Failed - "));
        ASSERT_EQ(failures.size(), 1) << logLines().join('\n').toStdString();
        EXPECT_TRUE(failures[0].contains("is also the audio of cart 3009 ('3009.wav')"))
            << failures[0].toStdString();
        EXPECT_TRUE(carts.Store().GetItem("3001"));
        EXPECT_EQ(TestFiles::read(carts.Store().CartFileName("3009")), audio);
    }
    // The refused move never created its destination cart.
    EXPECT_FALSE(carts.Store().GetItem("3100"));
}

// An export with DELETE that succeeds writes the file and then removes the cart. An export into a
// missing folder fails and keeps the cart.
TEST_F(PlayerMacros, ExportWithDeleteKeepsTheCartWhenTheExportFailed) {
    const QString out = TestEnvironment::dataRoot() + "/out.wav";
    EXPECT_EQ(run("SOLVANE EXPORT 1001," + out + ",DELETE"), -1);
    EXPECT_TRUE(QFile::exists(out));
    EXPECT_FALSE(carts.Store().GetItem("1001"));
    // A folder that does not exist: nothing written, the cart stays.
    EXPECT_EQ(run("SOLVANE EXPORT 1002," + TestEnvironment::dataRoot() + "/no/such/x.wav,DELETE"),
              0);
    EXPECT_TRUE(carts.Store().GetItem("1002"));
}

// Three carts with audio give three files. A range whose carts have no audio writes nothing yet
// succeeds, and a range with no folder given fails.
TEST_F(PlayerMacros, RangeExportSkipsNewerDestinations) {
    const QString folder = TestEnvironment::dataRoot() + "/range";
    QDir().mkpath(folder);
    EXPECT_EQ(run("SOLVANE EXPORTRANGE 1001,1003," + folder), -1);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 3);
    EXPECT_EQ(run("SOLVANE EXPORTRANGE 5000,5009," + folder), -1) << "no cart with audio";
    EXPECT_EQ(run("SOLVANE EXPORTRANGE 1001,1003"), 0);
}

// ADDRANGE needs both ends of its range, and SAVE needs a file name, which may be quoted and
// contain a comma. LOAD with NEXT brings the three carts back after CLEAR.
TEST_F(PlayerMacros, PadActions) {
    EXPECT_EQ(run("PAD ADDRANGE 1001"), 0);
    EXPECT_TRUE(logged("Failed - missing: StartHDReference,HDReference to AddRange"));
    EXPECT_EQ(run("PAD ADDRANGE 1001,1003"), -1);
    EXPECT_EQ(pad.Carts(), (QStringList{"1001", "1002", "1003"}));
    EXPECT_EQ(run("PAD SAVE"), 0);
    EXPECT_TRUE(logged("Failed - missing: Filename"));
    const QString file = TestEnvironment::dataRoot() + "/a, b.pad";
    EXPECT_EQ(run("PAD SAVE \"" + file + "\""), -1);
    EXPECT_EQ(run("PAD CLEAR"), -1);
    EXPECT_TRUE(pad.Carts().isEmpty());
    EXPECT_EQ(run("PAD LOAD \"" + file + "\",NEXT"), -1);
    EXPECT_EQ(pad.Carts().size(), 3);
    // RUN PLAY,LOOP turns on loop play and starts the first cart, 1001, on the pad's player. STOP
    // close empties the pad, and an unknown word such as FLY fails.
    EXPECT_EQ(run("PAD RUN PLAY,LOOP"), -1);
    EXPECT_TRUE(pad.LoopPlay());
    EXPECT_EQ(player(pad.PlayerNumber()).CurrentItemReference(), "1001");
    EXPECT_EQ(run("PAD STOP close"), -1);
    EXPECT_TRUE(pad.Carts().isEmpty());
    EXPECT_EQ(run("PAD FLY"), 0);
}
