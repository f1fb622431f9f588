// The built network program on an X display of the test's own, ended while it records into a
// cart: with its question whether to keep the recording on screen (a box over every window, so
// that only a signal can end the program then), or with the recording still running when File >
// Exit or the close box ends it. Either way nobody answered: the recording stays where it was
// recorded, the cart keeps the audio it had, and the debug log says where the recording is and
// what the box asked.
#include "HWAction.h"
#include "ProgramOnDisplay.h"
#include "RemoteClient.h"
#include "TestFiles.h"

#include <QDirIterator>
#include <QFileInfo>

namespace {

const QString kRecordingProfile = QStringLiteral("Records");
const QString kRecordedCart = QStringLiteral("1004");
const QString kKeepQuestion = "Do you want to keep the recording for cart " + kRecordedCart + "?";

// A remote client of split 1's server, once the program listens and the server has greeted it.
bool connectToSplitOne(RemoteClient& remote, const NetworkProgramUnderTest& program) {
    return QTest::qWaitFor(
               [&] {
                   remote.socket.abort();
                   return remote.connectTo(QHostAddress(program.address()), 6951);
               },
               NetworkProgramUnderTest::kStartMs) &&
           remote.next().startsWith("+Connected");
}

class ProgramEndsWhileItRecords : public ProgramOnDisplay,
                                  public testing::WithParamInterface<Ending> {
protected:
    ProgramEndsWhileItRecords() : ProgramOnDisplay(82) {}

    void SetUp() override {
        ProgramOnDisplay::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(program.makeProfile(
            NetworkProgramUnderTest::shortDemo(kRecordingProfile),
            {{"Network/AllowTCPControl", "1"}, {"Network/AllowRemoteMacros", "1"}}));
        program.start();
        mainWindow = focusedMainWindow();
        ASSERT_FALSE(mainWindow.isEmpty()) << program.debugLog().right(2000).toStdString();
        QDirIterator catalogue(program.root(), {"Carts.ini"}, QDir::Files,
                               QDirIterator::Subdirectories);
        ASSERT_TRUE(catalogue.hasNext());
        store = QFileInfo(catalogue.next()).path();
        cartAudio = store + "/demo-" + kRecordedCart + ".wav"; // as the demo imports it
        audioBefore = TestFiles::read(cartAudio);
        ASSERT_FALSE(audioBefore.isEmpty()) << cartAudio.toStdString();
        ASSERT_TRUE(connectToSplitOne(remote, program));
    }

    // The recordings in the program's folders, by path.
    QStringList recordings() const {
        QStringList found;
        QDirIterator files(program.root(), {"recording-" + kRecordedCart + "-*.wav"}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext())
            found.append(files.next());
        return found;
    }

    RemoteClient remote;
    QString store;
    QString cartAudio;
    QByteArray audioBefore;
};

TEST_P(ProgramEndsWhileItRecords, KeepsTheRecordingWhereItWasRecordedAndTheCartAsItWas) {
    remote.send(("RECORDER RECORD " + kRecordedCart + "\r").toLatin1());
    ASSERT_TRUE(QTest::qWaitFor([&] { return recordings().size() == 1; }, 10000))
        << program.debugLog().right(3000).toStdString();
    const bool asking = GetParam() == Ending::Signal;
    if (asking) {
        remote.send("RECORDER CLOSE\r"); // no mode: ask
        ASSERT_FALSE(display
                         .WaitForAnotherWindow(QStringLiteral("Tavrin Network"), mainWindow,
                                               NetworkProgramUnderTest::kStartMs)
                         .isEmpty())
            << "no question: " << program.debugLog().right(3000).toStdString();
    }
    end(GetParam());

    const QStringList left = recordings();
    ASSERT_EQ(left.size(), 1) << program.debugLog().right(3000).toStdString();
    EXPECT_EQ(TestFiles::read(cartAudio), audioBefore);
    EXPECT_FALSE(QFileInfo::exists(store + '/' + kRecordedCart + ".wav"));
    const QString log = program.debugLog();
    EXPECT_TRUE(log.contains((asking ? "Closed unanswered as the program ends: "
                                     : "Not shown, nobody is there to answer: ") +
                             kKeepQuestion))
        << log.right(3000).toStdString();
    EXPECT_TRUE(log.contains("it is kept in '" + left.first() + "'"))
        << log.right(3000).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Endings, ProgramEndsWhileItRecords,
                         testing::Values(Ending::Signal, Ending::ExitMenu, Ending::CloseBox),
                         [](const testing::TestParamInfo<Ending>& info) {
                             return std::string(EndingName(info.param));
                         });

// A stored command of the operator's, run from a remote client, has the recorder's question on
// screen when SIGTERM ends the program (the box is modal to every window: File > Exit and the
// close box are out of reach while it is open). The end closes the box and no line after the
// question runs: the output line that the command would switch next stays off once the program
// has gone, and the debug log says the run ended where it stood.
class ProgramEndsUnderAStoredCommandsQuestion : public ProgramOnDisplay {
protected:
    ProgramEndsUnderAStoredCommandsQuestion() : ProgramOnDisplay(83) {}
};

TEST_F(ProgramEndsUnderAStoredCommandsQuestion, NoLineAfterTheQuestionRuns) {
    if (IsSkipped())
        return;
    ASSERT_TRUE(program.makeProfile(
        NetworkProgramUnderTest::shortDemo(kRecordingProfile),
        {{"Network/AllowTCPControl", "1"}, {"Network/AllowRemoteMacros", "1"}}));
    // The command's lines as the command store keeps them, one value with a CR between lines.
    TestFiles::write(program.root() + "/ProgramData/Brackwell/Playout/Data/Commands.ini",
                     "[Ask]\r\nType=1\r\nText=HARDWARE SET 9\rRECORDER RECORD " +
                         kRecordedCart.toLatin1() +
                         "\rRECORDER CLOSE\rHARDWARE SET 10\rREM after the question\r\n");
    useSimulatedCard(kRecordingProfile, [](HWCard& card) {
        for (int line = 9; line <= 16; ++line)
            card.Line(line).LineType = hwLineOutput;
    });
    program.start();
    mainWindow = focusedMainWindow();
    ASSERT_FALSE(mainWindow.isEmpty()) << program.debugLog().right(2000).toStdString();
    RemoteClient remote;
    ASSERT_TRUE(connectToSplitOne(remote, program));

    remote.send("COMMAND RUN Ask\r");
    ASSERT_FALSE(display
                     .WaitForAnotherWindow(QStringLiteral("Tavrin Network"), mainWindow,
                                           NetworkProgramUnderTest::kStartMs)
                     .isEmpty())
        << "no question: " << program.debugLog().right(3000).toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return outputs() == 1; }, 10000))
        << "the line before the question did not run: " << outputs();
    end(Ending::Signal);

    const QString log = program.debugLog();
    EXPECT_TRUE(log.contains("Closed unanswered as the program ends: " + kKeepQuestion))
        << log.right(3000).toStdString();
    EXPECT_TRUE(log.contains("ProcessMacroInternal HARDWARE SET 9"))
        << log.right(3000).toStdString();
    EXPECT_FALSE(log.contains("ProcessMacroInternal HARDWARE SET 10"))
        << log.right(3000).toStdString();
    EXPECT_FALSE(log.contains("REM after the question"));
    EXPECT_TRUE(log.contains("Macro ended where it stood (the program closes)"))
        << log.right(3000).toStdString();
    // The end leaves line 9 as the command set it, and line 10 was never switched on.
    EXPECT_EQ(outputs() & 2, 0) << outputs();
}

} // namespace
