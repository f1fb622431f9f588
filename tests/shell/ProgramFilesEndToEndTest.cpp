// The network program's start clears what its own stopped saves left in the folders it owns
// (the profile's, the registry's, the play-out data and pad files, the audio folder and the
// splits' log folders) and nothing else: files that people and other programs keep there survive,
// and so do the files of a save that a writer still running has under way.
#include "DataRoot.h"
#include "FileGroupCommit.h"
#include "FileGroupRecord.h"
#include "FileReplacement.h"
#include "ForeignFiles.h"
#include "IFileUtility.h"
#include "NetworkProgramUnderTest.h"
#include "ProfileIni.h"
#include "RegistryStore.h"
#include "StoppedSave.h"
#include "TestFiles.h"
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
// that says a document of the user's was new to a stopped save: the start touches neither file
// it names, and its debug log says why, even when the record carries the installation's key; once
// the program is up it says which files may stand half saved.
TEST(ProgramFilesEndToEnd, TheStartLeavesARecordNamingAFileOutsideItsFolders) {
    NetworkProgramUnderTest program;
    ASSERT_TRUE(program.makeProfile(NetworkProgramUnderTest::shortDemo(kProfile)));
    const QString profile = ownedFolders(program).front();
    const QString documents = program.root() + "/Docs";
    const QString thesis = documents + "/thesis.odt";
    const QString notes = profile + "/Notes.txt";
    TestFiles::write(thesis, "the user's thesis");
    TestFiles::write(notes, "the user's notes");
    FileGroupRecord record;
    for (const QString& target : {notes, thesis})
        record.files.push_back({target, WriterFiles::besideName(target, WriterFiles::Kind::New),
                                QString(), *FileGroupRecord::Made::at(target), std::nullopt,
                                std::nullopt});
    record.primary = WriterFiles::recordName(profile);
    record.copies = {{WriterFiles::recordName(documents), FileGroupRecord::Folder::at(documents)}};
    // Signed as the program signs: whoever dropped it had its key.
    const QString previous = DataRoot::root();
    DataRoot::setRoot(program.root());
    const QByteArray text = record.text();
    DataRoot::setRoot(previous);
    for (const QString& path : record.records())
        TestFiles::write(path, text);

    program.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return program.debugLog().contains("Main window shown"); },
                                NetworkProgramUnderTest::kStartMs))
        << program.debugLog().right(2000).toStdString();
    EXPECT_EQ(TestFiles::read(thesis), "the user's thesis");
    EXPECT_EQ(TestFiles::read(notes), "the user's notes");
    EXPECT_TRUE(program.debugLog().contains("The record '" + record.primary +
                                            "' of a stopped save is left as it is"))
        << program.debugLog().right(3000).toStdString();
    EXPECT_TRUE(
        program.debugLog().contains("'" + documents + "' is not one of the program's folders"));
    // Said once the program is up, naming the files; headless, in the debug log alone.
    const QString said = "There was a problem finishing a save that was stopped";
    EXPECT_TRUE(QTest::qWaitFor([&] { return program.debugLog().contains(said); },
                                NetworkProgramUnderTest::kStartMs))
        << program.debugLog().right(3000).toStdString();
    EXPECT_TRUE(program.debugLog().contains("The save of '" + notes + "', '" + thesis +
                                            "' may stand half done"))
        << program.debugLog().right(3000).toStdString();
    program.stop();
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
