// The built network program on an X display of the test's own, ended as a station ends it.
// Playing to a sound server of the test's own, SIGTERM, File > Exit and the close box end it
// while a break plays on every split, and while cart groups and a preview play beside the
// break, in rounds that end it at points spread over the break, its first item's end among
// them, and within a second of the break's end: every round ends with status 0, the unload runs
// whole and in order, every item the program heard start has its one as-run record, and every
// line that the end switches stands on the simulated card as it should once the program has
// gone. SIGTERM while a support file is packed, and
// while the support file window asks whether to upload it: the program ends by itself, and no
// part of the file is left.
#include "Clock.h"
#include "FakePlayoutClient.h"
#include "HWAction.h"
#include "PrivateSoundServer.h"
#include "ProgramOnDisplay.h"
#include "RemoteClient.h"
#include "SupportContactDetails.h"
#include "TestFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTcpServer>

#include <algorithm>

namespace {

constexpr int kProgramStartMs = NetworkProgramUnderTest::kStartMs;
const QString kEndingProfile = QStringLiteral("Ends");
// The group each split plays beside the break, and the preview's player and cart: the demo's
// short carts of three seconds, which outlast the break's first item.
const QString kGroupCart = QStringLiteral("1004");
constexpr int kPreviewPlayer = 12;
// The outputs of the simulated card, every one that the end switches: audio running (line 9),
// the source line (line 10), the one-second pulse that says an audio run ended (line 11) and the
// heartbeat, which flashes while the program runs (line 12).
constexpr int kHeartbeatData = 1;
constexpr int kAudioRunEndedData = 2;
constexpr int kAudioRunningData = 3;
constexpr int kSourceLine = 10;
constexpr int kAudioRunningBit = 1;
constexpr int kSourceLineBit = 2;
constexpr int kAudioRunEndedBit = 4;
constexpr int kHeartbeatBit = 8;

// What plays when the program is ended: the break on every split, or with cart groups and a
// preview beside it (on three splits, leaving a player free for the preview).
struct Play {
    int Splits;
    bool GroupsAndPreview;
};

// When a round ends the program: that long after the first item of the break was heard to
// start, or after the break played out to its end (which pulses the audio-run-ended line).
struct EndAt {
    int Ms;
    bool AfterTheBreak;
};

// The first item of the demo's first break lasts about 1.06 s, stretched: the rounds gather
// round its end; and a few end within a second of the break's own end.
const QList<EndAt> kEndsAt{{0, false},    {400, false},  {900, false},  {1000, false},
                           {1040, false}, {1070, false}, {1100, false}, {1150, false},
                           {1300, false}, {2300, false}, {0, true},     {300, true},
                           {800, true}};

class ProgramEndsDuringABreak : public ProgramOnDisplay,
                                public testing::WithParamInterface<std::tuple<Ending, Play>> {
protected:
    ProgramEndsDuringABreak() : ProgramOnDisplay(47) {}

    void SetUp() override {
        ProgramOnDisplay::SetUp();
        if (IsSkipped())
            return;
        if (!server.IsRunning())
            GTEST_SKIP() << "no private sound server can run here";
        const QDateTime now = Clock::now();
        if (now.time() > QTime(22, 50))
            GTEST_SKIP() << "too close to midnight for a break of today an hour ahead";
        program.setEnvironment("TAVRIN_AUDIO_OUTPUT", "device");
        QTcpServer probe;
        probe.listen(QHostAddress(program.address()), 0);
        m_playoutPort = probe.serverPort();
        // The first break stays the one cued, however long the rounds take.
        DemoProfile::Options options =
            NetworkProgramUnderTest::shortDemo(kEndingProfile, now.addSecs(3600));
        options.Splits = play().Splits;
        NetworkProgramUnderTest::Files files{{"CartGroups.ini", "[CartGroup5]\r\nName=Beside\r\n"}};
        for (int split = 1; split <= options.Splits; ++split)
            files.append({QStringLiteral("SplitCartGroups%1.ini").arg(split),
                          "[CartGroup5]\r\nHDReference1=" + kGroupCart.toLatin1() + "\r\n"});
        ASSERT_TRUE(program.makeProfile(
            options,
            {{"Network/MasterMode", "1"},
             {"Network/MasterTavrinControlPort", QString::number(m_playoutPort)},
             {"Network/AllowTCPControl", "1"},
             {"Network/AllowRemoteMacros", "1"},
             {"General/SourceLine", QString::number(kSourceLine)}},
            files));
        useSimulatedCard(kEndingProfile, [](HWCard& card) {
            for (int line = 9; line <= 12; ++line)
                card.Line(line).LineType = hwLineOutput;
            for (const auto& [line, data] :
                 {std::pair{9, kAudioRunningData}, std::pair{11, kAudioRunEndedData},
                  std::pair{12, kHeartbeatData}}) {
                card.Line(line).Action = hwaMiscOutput;
                card.Line(line).ActionData[1] = data;
            }
        });
    }

    const Play& play() const { return std::get<1>(GetParam()); }

    // One start of the program, its break (and what plays beside it) played from the play-out
    // system, and its end when the round says.
    void round(const EndAt& endAt) {
        const qsizetype logFrom = program.debugLog().size();
        const qsizetype recordsFrom = program.files("*.rec").size();
        program.start();
        mainWindow = focusedMainWindow();
        ASSERT_FALSE(mainWindow.isEmpty())
            << (display.IsRunning() ? "" : "the X display has ended; ")
            << program.debugLog().right(2000).toStdString();
        ASSERT_TRUE(program.debugLog().mid(logFrom).contains("players on sound devices"));
        FakePlayoutClient playout;
        ASSERT_TRUE(playout.takeControlOf(program.address(), m_playoutPort, kProgramStartMs));
        RemoteClient preview;
        if (play().GroupsAndPreview) {
            ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    preview.socket.abort();
                    return preview.connectTo(QHostAddress(program.address()), 6951);
                },
                kProgramStartMs));
            ASSERT_TRUE(preview.next().startsWith("+Connected"));
            preview.send(QStringLiteral("PLAYER PREVIEWMODE %1,FORCE\rPLAYER PLAY %1,%2\r")
                             .arg(kPreviewPlayer)
                             .arg(kGroupCart)
                             .toLatin1());
            playout.send("CG PLAY 5");
        }
        playout.send("LOG GO");
        const auto log = [&] { return program.debugLog().mid(logFrom); };
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return NetworkProgramUnderTest::heardStarts(log()).size() >= play().Splits; },
            kProgramStartMs))
            << log().right(3000).toStdString();
        QElapsedTimer sinceTheStart;
        sinceTheStart.start();
        // The source line is off while the break plays (the demo mutes it then), the heartbeat
        // flashes.
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return (outputs() & ~kHeartbeatBit) == kAudioRunningBit; }, 5000))
            << outputs();
        EXPECT_TRUE(QTest::qWaitFor([&] { return outputs() & kHeartbeatBit; }, 5000));
        if (play().GroupsAndPreview) {
            for (int split = 1; split <= play().Splits; ++split)
                EXPECT_TRUE(log().contains(
                    QStringLiteral("PlayerEvent %1,5,%2").arg(3 * split - 1).arg(kGroupCart)));
            EXPECT_TRUE(log().contains(
                QStringLiteral("PlayerEvent %1,5,%2").arg(kPreviewPlayer).arg(kGroupCart)));
        }
        if (endAt.AfterTheBreak) {
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return log().contains("Pulsing Hardware Line : AudioRunEnd"); }, 60000))
                << log().right(3000).toStdString();
            sinceTheStart.restart();
        }
        (void)QTest::qWaitFor([&] { return sinceTheStart.elapsed() >= endAt.Ms; }, endAt.Ms);

        end(std::get<0>(GetParam()), logFrom);
        // Every line stands as it should once the program has gone: those the unload switched
        // off are off, the pulse that the end of the run began is not left on, the heartbeat
        // does not stay in whatever phase it was in. A cart group that is dumped leaves the
        // audio-running line as it was.
        EXPECT_EQ(outputs() & (kSourceLineBit | kAudioRunEndedBit | kHeartbeatBit), 0) << outputs();
        if (!play().GroupsAndPreview) {
            EXPECT_EQ(outputs(), 0);
        }
        const QString unload = log().mid(log().indexOf("Start frmMain.Unload"));
        expectInOrder(unload,
                      {"Start KillAllOutput", "Start TerminateAudio", "Finish TerminateAudio",
                       "Starting TerminateTavrinNetwork", "Finish frmMain.Unload"});
        EXPECT_EQ(recorded(program.files("*.rec").mid(recordsFrom)),
                  NetworkProgramUnderTest::heardStarts(log()));
    }

    // The cart of every as-run record, sorted.
    static QStringList recorded(const QString& records) {
        QStringList carts;
        for (const QString& record : records.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
            carts.append(record.mid(14, 8).trimmed());
        carts.sort();
        return carts;
    }
    static void expectInOrder(const QString& text, const QStringList& parts) {
        qsizetype after = 0;
        for (const QString& part : parts) {
            const qsizetype at = text.indexOf(part, after);
            EXPECT_GE(at, after) << part.toStdString() << " missing or out of order in\n"
                                 << text.right(3000).toStdString();
            after = std::max(after, at);
        }
    }

    PrivateSoundServer server;
    quint16 m_playoutPort = 0;
};

TEST_P(ProgramEndsDuringABreak, EndsInOrderWithEveryItemHeardRecorded) {
    for (const EndAt& endAt : kEndsAt) {
        SCOPED_TRACE(testing::Message()
                     << "ended " << endAt.Ms << " ms after "
                     << (endAt.AfterTheBreak ? "the break's end" : "the break's start"));
        round(endAt);
        if (HasFatalFailure())
            return;
    }
}

INSTANTIATE_TEST_SUITE_P(Endings, ProgramEndsDuringABreak,
                         testing::Combine(testing::Values(Ending::Signal, Ending::ExitMenu,
                                                          Ending::CloseBox),
                                          testing::Values(Play{4, false}, Play{3, true})),
                         [](const testing::TestParamInfo<std::tuple<Ending, Play>>& info) {
                             return std::string(EndingName(std::get<0>(info.param))) +
                                    (std::get<1>(info.param).GroupsAndPreview
                                         ? "WithGroupsAndAPreview"
                                         : "OnFourSplits");
                         });

// The support file window of the program, driven by its keys; what it packs holds a large file
// of yesterday's, when asked, so that the packing lasts.
class ProgramEndsWhileASupportFileIsMade : public ProgramOnDisplay {
protected:
    ProgramEndsWhileASupportFileIsMade() : ProgramOnDisplay(48) {}

    void start(bool largeFile) {
        ASSERT_TRUE(program.makeProfile(NetworkProgramUnderTest::shortDemo("SupportFile")));
        SupportContactDetails sender;
        sender.Name = "Ann Operator";
        sender.Email = "ann@station.example";
        ASSERT_TRUE(onProgramRoot([&] { return sender.Save(); }));
        if (largeFile) {
            // Yesterday's as-run records of both splits, as random as audio, so the zip cannot
            // make them small.
            QByteArray noise(96 * 1024 * 1024, Qt::Uninitialized);
            QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(noise.data()),
                                                  noise.size() / int(sizeof(quint32)));
            TestFiles::write(program.root() + "/DemoLogs/AD" +
                                 Clock::now().date().addDays(-1).toString("yyMMdd") + ".rec",
                             noise);
        }
        program.start();
        mainWindow = focusedMainWindow();
        ASSERT_FALSE(mainWindow.isEmpty()) << program.debugLog().right(2000).toStdString();
    }

    // Help > Create Brackwell Support File, a support ID and a reason typed, and Make File.
    void makeTheFile() {
        ASSERT_TRUE(display.Key("alt+h"));
        ASSERT_TRUE(display.Key("b"));
        const QString window = display.WaitForWindow("Create Brackwell Support File", 30000);
        ASSERT_FALSE(window.isEmpty());
        ASSERT_TRUE(display.Focus(window));
        // The reason's placeholder is chosen as the box takes the focus.
        ASSERT_TRUE(display.Key("alt+i"));
        ASSERT_TRUE(display.Type("4711"));
        ASSERT_TRUE(display.Key("Tab"));
        ASSERT_TRUE(display.Type("Ended while it packs"));
        // Back in the ID box Make File is the default button again.
        ASSERT_TRUE(display.Key("shift+Tab"));
        ASSERT_TRUE(display.Key("Return"));
    }

    // SIGTERM: the program ends by itself, and nothing of the file is left.
    void endBySignal() {
        end(Ending::Signal);
        const QString log = program.debugLog();
        EXPECT_TRUE(log.contains("Signal received: closing"));
        EXPECT_FALSE(log.contains("You cannot close this window")) << log.right(3000).toStdString();
        const QStringList left =
            QDir(program.root() + "/Temp").entryList(QDir::Files | QDir::Hidden);
        EXPECT_TRUE(left.isEmpty()) << left.join(", ").toStdString();
    }
};

TEST_F(ProgramEndsWhileASupportFileIsMade, ASignalWhileItPacksEndsIt) {
    start(true);
    makeTheFile();
    ASSERT_FALSE(display.WaitForWindow("Zipping - Support File", 30000).isEmpty());
    endBySignal();
}

TEST_F(ProgramEndsWhileASupportFileIsMade, ASignalWhileItAsksToUploadEndsIt) {
    start(false);
    makeTheFile();
    ASSERT_FALSE(
        display.WaitForAnotherWindow("Tavrin Network", mainWindow, kProgramStartMs).isEmpty())
        << "no question to upload";
    endBySignal();
}

} // namespace
