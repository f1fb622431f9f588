// The network program's start clears what its own stopped saves left in the folders it owns
// (the profile's, the registry's, the play-out data and pad files, the audio folder and the
// splits' log folders) and nothing else: files that people and other programs keep there survive,
// and so do the files of a save that a writer still running has under way.
#include "DataRoot.h"
#include "FileGroupCommit.h"
#include "FileReplacement.h"
#include "ForeignFiles.h"
#include "IFileUtility.h"
#include "NetworkProgramUnderTest.h"
#include "ProfileIni.h"
#include "StoppedSave.h"
#include "TestFiles.h"
#include "WriterFiles.h"

#include <QDir>
#include <QFileInfo>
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
        if (started || !step.startsWith("kept"))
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

    EXPECT_GE(underWay.size(), 5) << "two records, two new files, a kept one";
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

} // namespace ProgramFilesEndToEndTest
