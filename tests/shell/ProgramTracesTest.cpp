// The built network program on an X display of the test's own: a start that is refused, and a
// split added but never set up, leave nothing that holds up the next start.
#include "ProgramOnDisplay.h"

#include <QDirIterator>
#include <QFile>
#include <QMap>

namespace {

// Every folder and file under the data root with its bytes, but the logs: the debug log and
// the communication log say what the start did, and stay.
QMap<QString, QByteArray> dataRootContent(const QString& root) {
    QMap<QString, QByteArray> content;
    QDirIterator found(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                       QDirIterator::Subdirectories);
    while (found.hasNext()) {
        const QString path = found.next();
        const QString name = path.mid(root.size());
        if (name.startsWith(QLatin1String("/DebugFiles")) ||
            name.startsWith(QLatin1String("/ProgramData/Brackwell/Playout/Data/Tavrin Network")))
            continue;
        QFile file(path);
        content.insert(name, found.fileInfo().isDir() || !file.open(QIODevice::ReadOnly)
                                 ? QByteArray("<folder>")
                                 : file.readAll());
    }
    return content;
}

class ProgramTraces : public ProgramOnDisplay {
protected:
    ProgramTraces() : ProgramOnDisplay(41) {}

    QString standardError() {
        m_error += QString::fromLocal8Bit(program.process().readAllStandardError());
        return m_error;
    }

private:
    QString m_error;
};

// A mistyped profile name, and Cancel at its split's dialog: the start is refused and says
// why, and the folder, settings file, log folder, audio settings and registry key it made for
// that name are gone again; everything else is byte for byte as before.
TEST_F(ProgramTraces, AStartRefusedOnAMistypedProfileLeavesNothingItMade) {
    ASSERT_TRUE(program.makeProfile(NetworkProgramUnderTest::shortDemo("Studio")));
    const QMap<QString, QByteArray> before = dataRootContent(program.root());
    program.keepStandardError();
    program.setProfileName("NoSuchProfile");
    program.start();
    const QString dialog =
        display.WaitForWindow("Split Settings : Split 1", NetworkProgramUnderTest::kStartMs);
    ASSERT_FALSE(dialog.isEmpty()) << standardError().toStdString();
    EXPECT_NE(dataRootContent(program.root()), before) << "the start made its profile";
    ASSERT_TRUE(display.Focus(dialog));
    ASSERT_TRUE(display.Key("Escape"));

    const QString reason = "Tavrin Network v3 did not start: the profile 'NoSuchProfile' could "
                           "not be loaded: the settings of Split 1 were cancelled, and it has no "
                           "directory to check for new log files";
    ASSERT_TRUE(QTest::qWaitFor([&] { return standardError().contains(reason); },
                                NetworkProgramUnderTest::kStartMs))
        << standardError().toStdString();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return display.Key("Return") && program.process().waitForFinished(1000); }, 30000));
    EXPECT_NE(program.process().exitCode(), 0);

    const QMap<QString, QByteArray> after = dataRootContent(program.root());
    for (auto entry = after.cbegin(); entry != after.cend(); ++entry)
        EXPECT_TRUE(before.contains(entry.key())) << "left: " << entry.key().toStdString();
    EXPECT_EQ(after, before);
    const QString log = program.debugLog();
    EXPECT_TRUE(log.contains("Taking back what the refused start made")) << log.toStdString();
    EXPECT_FALSE(log.contains("Left '")) << log.toStdString();
}

// Settings > 3 splits > OK opens split 3's dialog; the program is killed while it waits. The
// profile still counts two splits, and the next start goes through unattended.
TEST_F(ProgramTraces, AKillWhileANewSplitsDialogWaitsLeavesAProfileThatStartsUnattended) {
    ASSERT_TRUE(program.makeProfile(NetworkProgramUnderTest::shortDemo("Grow")));
    program.start();
    const QString window = focusedMainWindow();
    ASSERT_FALSE(window.isEmpty());
    ASSERT_TRUE(display.Key("alt+g"));
    ASSERT_TRUE(display.Key("t"));
    const QString settings =
        display.WaitForWindow("General Settings:", NetworkProgramUnderTest::kStartMs);
    ASSERT_FALSE(settings.isEmpty());
    ASSERT_TRUE(display.Focus(settings));
    // The split count's list, on the General tab the dialog opens on: one down is 3 splits.
    ASSERT_TRUE(display.Click(settings, 220, 67));
    ASSERT_TRUE(display.Key("Down"));
    ASSERT_TRUE(display.Key("Return"));
    ASSERT_TRUE(display.Click(settings, 431, 492)); // OK
    const QString split3 =
        display.WaitForWindow("Split Settings : Split 3", NetworkProgramUnderTest::kStartMs);
    ASSERT_FALSE(split3.isEmpty()) << program.debugLog().right(2000).toStdString();
    EXPECT_EQ(program.storedKey("General", "NumberSplits"), "2");

    program.process().kill();
    ASSERT_TRUE(program.process().waitForFinished(10000));
    EXPECT_EQ(program.storedKey("General", "NumberSplits"), "2");

    program.start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return program.debugLog().count("Main window shown") == 2; },
                                NetworkProgramUnderTest::kStartMs))
        << program.debugLog().right(2000).toStdString();
    EXPECT_TRUE(display.WaitForWindowStartingWith("Split Settings", 0).isEmpty());
    EXPECT_TRUE(program.running());
}

} // namespace
