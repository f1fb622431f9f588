// The built network program on an X display of the test's own, ended while it records into a
// cart: with its question whether to keep the recording on screen (a box over every window, so
// that only a signal can end the program then), or with the recording still running when File >
// Exit or the close box ends it. Either way nobody answered: the recording stays where it was
// recorded, the cart keeps the audio it had, and the debug log says where the recording is and
// what the box asked.
#include "ProgramOnDisplay.h"
#include "RemoteClient.h"
#include "TestFiles.h"

#include <QDirIterator>
#include <QFileInfo>

namespace {

const QString kRecordingProfile = QStringLiteral("Records");
const QString kRecordedCart = QStringLiteral("1004");
const QString kKeepQuestion = "Do you want to keep the recording for cart " + kRecordedCart + "?";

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
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                remote.socket.abort();
                return remote.connectTo(QHostAddress(program.address()), 6951);
            },
            NetworkProgramUnderTest::kStartMs));
        ASSERT_TRUE(remote.next().startsWith("+Connected"));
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

} // namespace
