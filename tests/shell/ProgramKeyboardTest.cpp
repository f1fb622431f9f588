// The built network program on an X display of the test's own, with a split window focused as
// the user leaves it: each hot key is carried out once.
#include "FakePlayoutClient.h"
#include "ProgramOnDisplay.h"

#include <QRegularExpression>
#include <QTcpSocket>

namespace {

// A slave network computer on the program's port 6931: it sees what the program sends down.
class Slave {
public:
    // True once the program has taken the link in and greeted it. A connection the system made
    // is not yet one of the program's links: what the program sends before it takes the link in,
    // a break's start among it, goes to the others only.
    bool connectTo(const QString& host) {
        const bool connected = QTest::qWaitFor(
            [&] {
                m_socket.abort();
                m_socket.connectToHost(host, 6931);
                return m_socket.waitForConnected(1000);
            },
            NetworkProgramUnderTest::kStartMs);
        m_socket.write("+Connected AppName=\"TavrinNet3\" Version=\"3.0.1\" GUID=\"{KEYS}\"\r\n");
        m_socket.flush();
        return connected && waitFor("+Connected", NetworkProgramUnderTest::kStartMs);
    }
    // Waits for a line that starts so; true when it came.
    bool waitFor(const QString& start, int timeoutMs = 20000) {
        return QTest::qWaitFor(
            [&] {
                read();
                return std::any_of(m_lines.cbegin(), m_lines.cend(),
                                   [&](const QString& line) { return line.startsWith(start); });
            },
            timeoutMs);
    }
    // Lines equal to that, or starting so when asked.
    qsizetype count(const QString& line, bool starting = false) {
        read();
        return std::count_if(m_lines.cbegin(), m_lines.cend(), [&](const QString& got) {
            return starting ? got.startsWith(line) : got == line;
        });
    }
    const QStringList& lines() const { return m_lines; }

private:
    void read() {
        m_pending += m_socket.readAll();
        for (qsizetype end = m_pending.indexOf('\r'); end >= 0; end = m_pending.indexOf('\r')) {
            m_lines.append(QString::fromLatin1(m_pending.left(end)).trimmed());
            m_pending.remove(0, end + 1);
        }
    }

    QTcpSocket m_socket;
    QByteArray m_pending;
    QStringList m_lines;
};

// The share of a picture's pixels that are green, as the range chooser's buttons are drawn and
// nothing else among the cart-group panels is; -1 without a picture.
double greenShare(const QImage& picture) {
    if (picture.isNull())
        return -1.0;
    qsizetype green = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QColor pixel = picture.pixelColor(x, y);
            if (pixel.green() > pixel.red() + 40 && pixel.green() > pixel.blue() + 40)
                ++green;
        }
    }
    return double(green) / double(picture.width() * picture.height());
}

class ProgramKeyboard : public ProgramOnDisplay {
protected:
    ProgramKeyboard() : ProgramOnDisplay(21) {}
};

TEST_F(ProgramKeyboard, EachHotKeyIsCarriedOutOnceWithASplitWindowFocused) {
    const QByteArray carts = "[CartGroup1]\r\nHDReference1=1001\r\n";
    ASSERT_TRUE(program.makeProfile(
        NetworkProgramUnderTest::shortDemo("Keys", FirstBreakOfThisRun().addSecs(3600)),
        {{"Network/AllowSlaveConnections", "1"}},
        {{"SplitCartGroups1.ini", carts}, {"SplitCartGroups2.ini", carts}}));
    program.start();
    const QString window = focusedMainWindow();
    ASSERT_FALSE(window.isEmpty());
    Slave slave;
    ASSERT_TRUE(slave.connectTo(program.address()));
    // A click on split 1's log, which does nothing but give the split window the focus: the
    // cart-group strip is 165 pixels wide, split 1 the left half of the 805 beside it.
    ASSERT_TRUE(display.Click(window, 165 + 805 / 4, 200));

    // Ctrl+Alt+0 opens the range chooser over the cart-group panels; once more closes it. The
    // chooser is told by its green buttons, not by a picture taken before: a slow start-up may
    // still show its splash over a window it has not drawn yet.
    const QRect panels(0, 60, 160, 400);
    const auto chooserShare = [&] { return greenShare(display.Picture(window).copy(panels)); };
    EXPECT_EQ(chooserShare(), 0.0);
    ASSERT_TRUE(display.Key("ctrl+alt+0"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return chooserShare() > 0.5; }, 20000))
        << "the range chooser did not open";
    ASSERT_TRUE(display.Key("ctrl+alt+0"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return chooserShare() == 0.0; }, 20000))
        << "the range chooser did not close";

    // Keys are handled in order: the line of each next key shows that the one before is done.
    ASSERT_TRUE(display.Key("ctrl+space"));
    ASSERT_TRUE(display.Key("ctrl+1"));
    ASSERT_TRUE(slave.waitFor("CG PLAY 1")) << slave.lines().join('|').toStdString();
    EXPECT_EQ(slave.count("LOG GO"), 1) << slave.lines().join('|').toStdString();
    ASSERT_TRUE(display.Key("ctrl+alt+Escape"));
    ASSERT_TRUE(slave.waitFor("KILL")) << slave.lines().join('|').toStdString();
    EXPECT_EQ(slave.count("CG PLAY 1"), 1) << slave.lines().join('|').toStdString();
}

// Ctrl+Pause dumps the break that plays; a freshly opened date picker jumps on Enter.
TEST_F(ProgramKeyboard, CtrlPauseDumpsAPlayingBreakAndEnterInTheDatePickerJumps) {
    ASSERT_TRUE(program.makeProfile(
        NetworkProgramUnderTest::shortDemo("Pause", FirstBreakOfThisRun().addSecs(3600)),
        {{"Network/AllowSlaveConnections", "1"}}));
    program.start();
    const QString window = focusedMainWindow();
    ASSERT_FALSE(window.isEmpty());
    Slave slave;
    ASSERT_TRUE(slave.connectTo(program.address()));

    ASSERT_TRUE(display.Key("ctrl+space"));
    ASSERT_TRUE(slave.waitFor("LOG GO")) << slave.lines().join('|').toStdString();
    // Held with Ctrl, the Pause key is the desktop's Break.
    ASSERT_TRUE(display.Key("ctrl+Pause"));
    ASSERT_TRUE(slave.waitFor("LOG DUMP")) << slave.lines().join('|').toStdString();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return program.debugLog().contains("Start BreakDump:NotifyNetwork:Yes"); }, 10000));

    // File > Jump To Date/Time opens on the current break; Enter takes it.
    const qsizetype cues = slave.count("LOG CUE", true);
    ASSERT_TRUE(display.Key("alt+f"));
    ASSERT_TRUE(display.Key("j"));
    const QString picker = display.WaitForWindow("Select Date", 20000);
    ASSERT_FALSE(picker.isEmpty());
    // Shown is not yet focused: a key sent before the program gives the picker the focus goes
    // to the window it blocks, and is dropped.
    ASSERT_TRUE(display.Focus(picker));
    ASSERT_TRUE(display.Key("Return"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return slave.count("LOG CUE", true) > cues; }, 20000))
        << slave.lines().join('|').toStdString();
    EXPECT_TRUE(display.WaitForWindow("Select Date", 0).isEmpty());
}

// File > Jump To Date/Time opened just before a break offers that break; confirmed after the
// break played, as an operator leaves it open, the jump is refused and said: the break is not
// cued again, and the next go plays the break after it.
TEST_F(ProgramKeyboard, AJumpConfirmedAfterTheOfferedBreakPlayedIsRefusedAndNothingAirsTwice) {
    const quint16 playoutPort = FreePortOn(program.address());
    ASSERT_TRUE(program.makeProfile(
        NetworkProgramUnderTest::shortDemo("JumpAfter", FirstBreakOfThisRun().addSecs(3600)),
        {{"Network/MasterMode", "1"},
         {"Network/MasterTavrinControlPort", QString::number(playoutPort)}}));
    program.start();
    mainWindow = focusedMainWindow();
    ASSERT_FALSE(mainWindow.isEmpty());
    FakePlayoutClient playout;
    ASSERT_TRUE(
        playout.takeControlOf(program.address(), playoutPort, NetworkProgramUnderTest::kStartMs));
    const auto linesStarting = [&](const QString& start) {
        return playout.lines().filter(QRegularExpression("^" + start));
    };

    ASSERT_TRUE(display.Key("alt+f"));
    ASSERT_TRUE(display.Key("j"));
    const QString picker = display.WaitForWindow("Select Date", 20000);
    ASSERT_FALSE(picker.isEmpty());
    playout.send("LOG GO");
    ASSERT_TRUE(FakePlayoutClient::waitFor(
        [&] { return linesStarting("LOG PLAYCOMPLETE ").size() == 1; }, 60000))
        << playout.lines().join('|').toStdString();

    ASSERT_TRUE(display.Focus(picker));
    ASSERT_TRUE(display.Key("Return"));
    const QString box =
        display.WaitForAnotherWindow(QStringLiteral("Tavrin Network"), mainWindow, 20000);
    EXPECT_FALSE(box.isEmpty()) << "the jump was not refused";
    if (!box.isEmpty()) {
        ASSERT_TRUE(display.Focus(box));
        ASSERT_TRUE(display.Key("Return"));
    }

    playout.send("LOG GO");
    ASSERT_TRUE(FakePlayoutClient::waitFor(
        [&] { return linesStarting("LOG PLAYCOMPLETE ").size() == 2; }, 60000))
        << playout.lines().join('|').toStdString();
    const QStringList played = linesStarting("LOG PLAYED ");
    ASSERT_EQ(played.size(), 2) << played.join('|').toStdString();
    EXPECT_NE(played[0].toStdString(), played[1].toStdString()) << "the played break aired again";
}

// The digit keys are the keys themselves on every layout: Ctrl+Shift+2 clicks panel 12 on a
// US, a British and a French keyboard, and Ctrl with the French 2 key (é) clicks panel 2.
TEST_F(ProgramKeyboard, CtrlShiftTwoPlaysGroupTwelveOnEveryLayout) {
    const QByteArray carts = "[CartGroup2]\r\nHDReference1=1001\r\n"
                             "[CartGroup12]\r\nHDReference1=1002\r\n";
    ASSERT_TRUE(program.makeProfile(
        NetworkProgramUnderTest::shortDemo("Layouts", FirstBreakOfThisRun().addSecs(3600)),
        {{"Network/AllowSlaveConnections", "1"}},
        {{"SplitCartGroups1.ini", carts}, {"SplitCartGroups2.ini", carts}}));
    program.start();
    ASSERT_FALSE(focusedMainWindow().isEmpty());
    Slave slave;
    ASSERT_TRUE(slave.connectTo(program.address()));

    int played = 0;
    for (const char* layout : {"us", "gb", "fr"}) {
        SCOPED_TRACE(layout);
        ASSERT_TRUE(display.SetKeyboardLayout(layout));
        ASSERT_TRUE(display.Key("ctrl+shift+2"));
        ++played;
        EXPECT_TRUE(QTest::qWaitFor([&] { return slave.count("CG PLAY 12") == played; }, 20000))
            << slave.lines().join('|').toStdString();
        // Ctrl+Alt+Pause dumps every group, so the next play starts afresh.
        ASSERT_TRUE(display.Key("ctrl+alt+Pause"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return slave.count("CG DUMPALL") == played; }, 20000))
            << slave.lines().join('|').toStdString();
    }
    ASSERT_TRUE(display.Key("ctrl+eacute"));
    EXPECT_TRUE(slave.waitFor("CG PLAY 2")) << slave.lines().join('|').toStdString();
    EXPECT_EQ(slave.count("CG PLAY 12"), played) << slave.lines().join('|').toStdString();
}

} // namespace
