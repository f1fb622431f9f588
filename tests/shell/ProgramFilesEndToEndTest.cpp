// The network program's start clears what its own stopped saves left in the folders it owns
// (the profile's, the registry's, the play-out data and pad files, the audio folder and the
// splits' log folders) and nothing else: files that people and other programs keep there survive,
// and so do the files of a save that a writer still running has under way. A stopped save it
// cannot make whole is said once the program is up.
#include "DataRoot.h"
#include "FileGroupCommit.h"
#include "FileGroupRecord.h"
#include "FileReplacement.h"
#include "ForeignFiles.h"
#include "IFileUtility.h"
#include "NetworkProgramUnderTest.h"
#include "ProcessSignal.h"
#include "ProfileIni.h"
#include "RegistryStore.h"
#include "StoppedSave.h"
#include "TestFiles.h"
#include "VirtualDisplay.h"
#include "WriterFiles.h"
#include "WriterLeftovers.h"
#include "cSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>

namespace ProgramFilesEndToEndTest {

const QString kProfile = QStringLiteral("Files");

// The folders the program owns on its data root.
QStringList ownedFolders(const NetworkProgramUnderTest& program) {
    const QString previous = DataRoot::root();
    DataRoot::setRoot(program.root());
    const QString profile = ProfileIni::ProfileFolder(kProfile);
    const QString playout =
        IFileUtility::CommonApplicationDataFolder() + QStringLiteral("/Brackwell/Playout");
    const QStringList folders = {profile,
                                 DataRoot::registryFolder(),
                                 playout, // the pad files
                                 playout + QStringLiteral("/Data/Carts"),
                                 profile + QStringLiteral("/Split 1 LogFiles"),
                                 profile + QStringLiteral("/Split 2 LogFiles")};
    DataRoot::setRoot(previous);
    for (const QString& folder : folders)
        QDir().mkpath(folder);
    return folders;
}

TEST(ProgramFilesEndToEnd, TheStartClearsOnlyWhatItsOwnStoppedSavesLeft) {
    NetworkProgramUnderTest program;
    ASSERT_TRUE(program.makeProfile(NetworkProgramUnderTest::shortDemo(kProfile)));
    const QStringList folders = ownedFolders(program);
    const ForeignFiles foreign(folders);
    QStringList stopped;
    for (const QString& folder : folders) {
        for (const auto kind : {WriterFiles::Kind::New, WriterFiles::Kind::Old}) {
            stopped.append(WriterFiles::besideName(folder + "/Settings.ini", kind));
            TestFiles::write(stopped.last(), "left by a stopped save");
        }
    }

    // This process has a save of two files under way in two of the folders while the program
    // starts: its record, its kept old files and its new ones are a running writer's.
    const QStringList live = {folders[0] + "/Live.ini", folders[3] + "/Live.ini"};
    for (const QString& path : live)
        TestFiles::write(path, "old");
    QStringList underWay;
    QStringList afterStart;
    bool started = false;
    FileGroupCommit::setStepHook([&](const QString& step) {
        // The primary record is the last thing made before the first file is replaced.
        if (started || step != "record written in " + folders[0])
            return;
        started = true;
        for (const QString& path : StoppedSave::leftIn(folders)) {
            if (!stopped.contains(path))
                underWay.append(path);
        }
        program.start();
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return program.debugLog().contains("Main window shown"); },
                            NetworkProgramUnderTest::kStartMs))
            << program.debugLog().right(2000).toStdString();
        afterStart = StoppedSave::leftIn(folders);
    });
    FileReplacement save;
    ASSERT_TRUE(save.add(live[0], "new") && save.add(live[1], "new"));
    EXPECT_TRUE(save.commit()) << save.errorString().toStdString();
    FileGroupCommit::setStepHook({});
    ASSERT_TRUE(started);
    ASSERT_TRUE(program.running());

    EXPECT_GE(underWay.size(), 6) << "two records, two new files, two kept ones";
    for (const QString& path : underWay)
        EXPECT_TRUE(afterStart.contains(path)) << path.toStdString() << " was removed";
    for (const QString& path : stopped)
        EXPECT_FALSE(afterStart.contains(path)) << path.toStdString() << " was left";
    for (const QString& path : live)
        EXPECT_EQ(TestFiles::read(path), "new");
    foreign.expectUntouched();
    program.stop();
    foreign.expectUntouched();
}

// A hidden record dropped into the profile (with a copy beside the file it names elsewhere)
// that says a document of the user's and a file of the profile were new to a stopped save. It is
// signed as the program signs: whoever dropped it had the installation's key. The start cannot
// make it whole, as one of its folders is not the program's.
struct RecordOutsideTheFolders {
    explicit RecordOutsideTheFolders(const NetworkProgramUnderTest& program)
        : documents(program.root() + "/Docs"), thesis(documents + "/thesis.odt"),
          notes(ownedFolders(program).front() + "/Notes.txt") {
        TestFiles::write(thesis, "the user's thesis");
        TestFiles::write(notes, "the user's notes");
        for (const QString& target : {notes, thesis})
            record.files.push_back({target, WriterFiles::besideName(target, WriterFiles::Kind::New),
                                    QString(), *FileGroupRecord::Made::at(target), std::nullopt,
                                    std::nullopt, QByteArray(), std::nullopt});
        record.primary = WriterFiles::recordName(QFileInfo(notes).path());
        record.copies = {
            {WriterFiles::recordName(documents), FileGroupRecord::Folder::at(documents)}};
        const QString previous = DataRoot::root();
        DataRoot::setRoot(program.root());
        const QByteArray text = record.text();
        DataRoot::setRoot(previous);
        for (const QString& path : record.records())
            TestFiles::write(path, text);
    }

    void expectUntouched() const {
        EXPECT_EQ(TestFiles::read(thesis), "the user's thesis");
        EXPECT_EQ(TestFiles::read(notes), "the user's notes");
    }

    const QString documents;
    const QString thesis;
    const QString notes;
    FileGroupRecord record;
};

const QString kStoppedSaveSaid = "There was a problem finishing a save that was stopped";

// The start touches neither file the record names, and its debug log says why, even though the
// record carries the installation's key; once the program is up it says which files may stand
// half saved.
TEST(ProgramFilesEndToEnd, TheStartLeavesARecordNamingAFileOutsideItsFolders) {
    NetworkProgramUnderTest program;
    ASSERT_TRUE(program.makeProfile(NetworkProgramUnderTest::shortDemo(kProfile)));
    const RecordOutsideTheFolders dropped(program);

    program.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return program.debugLog().contains("Main window shown"); },
                                NetworkProgramUnderTest::kStartMs))
        << program.debugLog().right(2000).toStdString();
    dropped.expectUntouched();
    EXPECT_TRUE(program.debugLog().contains("The record '" + dropped.record.primary +
                                            "' of a stopped save is left as it is"))
        << program.debugLog().right(3000).toStdString();
    EXPECT_TRUE(program.debugLog().contains("'" + dropped.documents +
                                            "' is not one of the program's folders"));
    // Said once the program is up, naming the files; headless, in the debug log alone.
    EXPECT_TRUE(QTest::qWaitFor([&] { return program.debugLog().contains(kStoppedSaveSaid); },
                                NetworkProgramUnderTest::kStartMs))
        << program.debugLog().right(3000).toStdString();
    EXPECT_TRUE(program.debugLog().contains("The save of '" + dropped.notes + "', '" +
                                            dropped.thesis + "' may stand half done"))
        << program.debugLog().right(3000).toStdString();
    program.stop();
}

// On a screen the start says it in a box, which the start-up opens before the program's main
// loop runs. A signal while it is open closes it unanswered and ends the program whole, where it
// had unloaded the window under the open box and left the program running with it.
TEST(ProgramFilesEndToEnd, ASignalWhileTheStoppedSaveBoxIsOpenEndsTheProgram) {
    const VirtualDisplay display;
    if (!display.IsRunning())
        GTEST_SKIP() << "no X display of the test's own can run here (Xvfb, xdotool)";
    NetworkProgramUnderTest program;
    program.setDisplay(display.Name());
    ASSERT_TRUE(program.makeProfile(NetworkProgramUnderTest::shortDemo(kProfile)));
    const RecordOutsideTheFolders dropped(program);

    program.start();
    const QString first =
        display.WaitForWindow("Tavrin Network", NetworkProgramUnderTest::kStartMs);
    ASSERT_FALSE(first.isEmpty()) << program.debugLog().right(2000).toStdString();
    // The box bears the program's title too: two windows of it, the main window and the box.
    ASSERT_FALSE(
        display.WaitForAnotherWindow("Tavrin Network", first, NetworkProgramUnderTest::kStartMs)
            .isEmpty())
        << program.debugLog().right(2000).toStdString();
    ASSERT_TRUE(ProcessSignal::Send(program.process(), SIGTERM))
        << ProcessSignal::EndedEarly(program.process()).toStdString();

    QProcess& process = program.process();
    ASSERT_TRUE(process.waitForFinished(60000)) << program.debugLog().right(3000).toStdString();
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0) << program.debugLog().right(3000).toStdString();
    const QString log = program.debugLog();
    EXPECT_TRUE(log.contains(kStoppedSaveSaid)) << log.right(3000).toStdString();
    EXPECT_LT(log.indexOf(kStoppedSaveSaid), log.indexOf("Start frmMain.Unload"));
    EXPECT_LT(log.indexOf("Finish frmMain.Unload"), log.lastIndexOf("Finish TavrinNet3"))
        << log.right(3000).toStdString();
    dropped.expectUntouched();
}

// The profile's settings and cart groups, saved together with a value of each.
bool saveSettings(float threshold, const QString& rangeName) {
    cSettings settings;
    if (!settings.ReadSettings(kProfile))
        return false;
    settings.SetBreakLengthMismatchThreshold(threshold);
    settings.SetCartGroupRangeName(1, rangeName);
    QString name = kProfile;
    return settings.WriteSettings(name);
}

// Which of the two files holds the value of the save of 7.5 s and "New range".
std::pair<bool, bool> changed() {
    cSettings settings;
    settings.ReadSettings(kProfile);
    return {settings.BreakLengthMismatchThreshold() == 7.5f,
            settings.CartGroupRangeName(1) == "New range"};
}

// A save of both killed once the settings file took its place, the profile reached through a link
// to the data root; or by its real path, and the program then started through the link: the start
// finishes the save, as it does when both reach the profile the same way.
TEST(ProgramFilesEndToEnd, AStartThroughAnotherPathFinishesAStoppedSaveOfTheSettings) {
    for (const bool savedThroughLink : {true, false}) {
        SCOPED_TRACE(savedThroughLink ? "saved through the link" : "started through the link");
        NetworkProgramUnderTest program;
        ASSERT_TRUE(program.makeProfile(NetworkProgramUnderTest::shortDemo(kProfile)));
        const QTemporaryDir linkFolder;
        const QString link = linkFolder.path() + "/linked root";
        ASSERT_TRUE(QFile::link(program.root(), link));
        const QString previous = DataRoot::root();
        DataRoot::setRoot(savedThroughLink ? link : program.root());
        const QString profile = ProfileIni::ProfileFolder(kProfile);
        ASSERT_TRUE(saveSettings(5.5f, "Old range")); // both files there, neither with the value
        const QStringList files = {profile + "/Settings.ini", profile + "/CartGroups.ini"};
        const QByteArrayList old = {TestFiles::read(files[0]), TestFiles::read(files[1])};
        StoppedSave::Stop stop;
        for (int step = 1; step < 20 && !stop.step.startsWith("replaced"); ++step) {
            for (int i = 0; i < files.size(); ++i)
                TestFiles::write(files[i], old[i]);
            stop = StoppedSave::run(step, [] { return saveSettings(7.5f, "New range"); });
            if (!stop.step.startsWith("replaced"))
                WriterLeftovers::clearIn(profile);
        }
        const std::pair<bool, bool> stopped = changed();
        DataRoot::setRoot(previous);
        ASSERT_NE(stopped.first, stopped.second)
            << "stopped between the two files: " << stop.step.toStdString();

        program.setRootPath(savedThroughLink ? program.root() : link);
        program.start();
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return program.debugLog().contains("Main window shown"); },
                            NetworkProgramUnderTest::kStartMs))
            << program.debugLog().right(2000).toStdString();
        program.stop();
        DataRoot::setRoot(program.root());
        EXPECT_EQ(changed(), std::make_pair(true, true));
        DataRoot::setRoot(previous);
        EXPECT_EQ(StoppedSave::leftIn({profile}), QStringList());
        EXPECT_TRUE(program.debugLog().contains("that was stopped was finished"))
            << program.debugLog().right(3000).toStdString();
    }
}

// The user's registry file as a Windows export writes it (UTF-16): the program starts without
// it, saves its window's placement into none at its stop, and keeps every byte of it.
TEST(ProgramFilesEndToEnd, ARegistryFileItCannotReadIsLeftAsItIs) {
    NetworkProgramUnderTest program;
    ASSERT_TRUE(program.makeProfile(NetworkProgramUnderTest::shortDemo(kProfile)));
    const QString previous = DataRoot::root();
    DataRoot::setRoot(program.root());
    const QString store = RegistryStore::user().filePath();
    DataRoot::setRoot(previous);
    QStringEncoder utf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    const QByteArray exported = utf16.encode(
        QStringLiteral("[Software\\Brackwell\\Tavrin Network v3]\r\nWindowWidth=800\r\n"));
    TestFiles::write(store, exported);

    program.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return program.debugLog().contains("Main window shown"); },
                                NetworkProgramUnderTest::kStartMs))
        << program.debugLog().right(2000).toStdString();
    program.stop();
    EXPECT_EQ(TestFiles::read(store), exported);
    EXPECT_TRUE(program.debugLog().contains("'" + store +
                                            "' cannot be read: it is written in "
                                            "UTF-16 or UTF-32; it is left as it is"))
        << program.debugLog().right(3000).toStdString();
}

} // namespace ProgramFilesEndToEndTest
