// The built network program run by an ordinary account on a data root it may read but not write
// (a shared profile made read-only), with the serial I/O box on a port outside the account's
// reach: the box about the port names it and why, and the break plays behind it; the break's
// as-run records, refused while the program runs, are all found after SIGTERM, File > Exit and
// the close box, where the end said they went.
#include "Clock.h"
#include "FakePlayoutClient.h"
#include "LinkSettings.h"
#include "OtherAccount.h"
#include "ProgramOnDisplay.h"
#include "RegistryStore.h"

#include <QDirIterator>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <pty.h>
#include <sys/stat.h>
#include <unistd.h>

namespace unwritable_root {

constexpr int kProgramStartMs = NetworkProgramUnderTest::kStartMs;
const QString kProfile = QStringLiteral("Shared");
const QString kRefusedRecord = QStringLiteral("Problem writing the reconcile record (");

// A folder of the account's own, as its home would be.
class AccountFolder {
public:
    explicit AccountFolder(const OtherAccount& account) {
        m_ok = m_folder.isValid() && ::chown(QFile::encodeName(m_folder.path()).constData(),
                                             account.uid(), account.gid()) == 0;
    }
    bool ok() const { return m_ok; }
    QString path() const { return m_folder.path(); }

private:
    QTemporaryDir m_folder;
    bool m_ok = false;
};

// Everyone may read the data root and nobody but its owner write it.
bool readOnlyForOthers(const QString& root) {
    const auto keepOwnersWrite = [](const QString& path) {
        struct stat status {};
        const QByteArray name = QFile::encodeName(path);
        if (::lstat(name.constData(), &status) != 0 || S_ISLNK(status.st_mode))
            return true;
        const mode_t readable = S_ISDIR(status.st_mode) ? 0755 : 0644;
        return ::chmod(name.constData(), (status.st_mode & 0700) | (readable & 0055)) == 0;
    };
    bool all = keepOwnersWrite(root);
    QDirIterator each(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                      QDirIterator::Subdirectories);
    while (each.hasNext())
        all = keepOwnersWrite(each.next()) && all;
    return all;
}

// The serial I/O box's port: a pseudo-terminal only its owner (this test's account) may open.
class PortOfAnother {
public:
    PortOfAnother() {
        char name[256] = {};
        if (::openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0)
            return;
        m_path = QString::fromLocal8Bit(name);
        if (::chmod(name, 0600) != 0)
            m_path.clear();
    }
    ~PortOfAnother() {
        if (m_master >= 0)
            ::close(m_master);
        if (m_slave >= 0)
            ::close(m_slave);
    }
    PortOfAnother(const PortOfAnother&) = delete;
    PortOfAnother& operator=(const PortOfAnother&) = delete;
    const QString& path() const { return m_path; }

private:
    int m_master = -1;
    int m_slave = -1;
    QString m_path;
};

class ProgramOnAnUnwritableRoot : public ProgramOnDisplay,
                                  public testing::WithParamInterface<Ending> {
protected:
    ProgramOnAnUnwritableRoot() : ProgramOnDisplay(49) {}

    void SetUp() override {
        if (const QString why = OtherAccount::reason(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        account = OtherAccount::named("nobody");
        if (!account)
            GTEST_SKIP() << "not run here: the machine has no account 'nobody'";
        ProgramOnDisplay::SetUp();
        if (IsSkipped())
            return;
        if (Clock::now().time() > QTime(22, 50))
            GTEST_SKIP() << "too close to midnight for a break of today an hour ahead";
        m_debugFolder.emplace(*account);
        m_stateHome.emplace(*account);
        ASSERT_TRUE(m_debugFolder->ok() && m_stateHome->ok());
        ASSERT_FALSE(m_port.path().isEmpty());
        m_playoutPort = FreePortOn(program.address());
        ASSERT_TRUE(program.makeProfile(
            NetworkProgramUnderTest::shortDemo(kProfile, Clock::now().addSecs(3600)),
            {{"Network/MasterMode", "1"},
             {"Network/MasterTavrinControlPort", QString::number(m_playoutPort)},
             {"Network/AllowTCPControl", "1"}}));
        ASSERT_TRUE(onProgramRoot([&] {
            Hardware3_FN::ResetHardwareCards();
            HWCard& card = Hardware3_FN::Card(1);
            card.Type = hwCardSerial;
            card.Reference = 1;
            card.NumberLines = 8;
            card.NumberInputs = 8;
            const bool written =
                Hardware3_FN::WriteHardwareSettings(Hardware3_FN::HardwareRegistryKey(kProfile)) &&
                LinkSettings::setSerialDevice(1, m_port.path());
            Hardware3_FN::ResetHardwareCards();
            return written;
        }));
        // The owner's run makes the profile's folders and the splits' copies of their logs, as
        // the station did before the profile was shared.
        program.start();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return program.debugLog().contains("Main window shown"); }, kProgramStartMs))
            << program.debugLog().right(2000).toStdString();
        end(Ending::Signal);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(onProgramRoot([&] {
            return RegistryStore::machine().writeString("SOFTWARE\\Brackwell", "DebugPath",
                                                        m_debugFolder->path() + "/");
        }));
        ASSERT_TRUE(readOnlyForOthers(program.root()));
        m_recordsBefore = program.files("*.rec");
        program.setChildModifier(account->asTheAccount());
        program.setEnvironment("XDG_STATE_HOME", m_stateHome->path());
        program.setEnvironment("HOME", m_stateHome->path());
        program.keepStandardError();
    }

    // The account's run's debug log, in the folder it may write.
    QString debugLog() const {
        QString text;
        QDirIterator found(m_debugFolder->path(), {QStringLiteral("TavrinNet3.*.log")},
                           QDir::Files);
        while (found.hasNext()) {
            QFile file(found.next());
            if (file.open(QIODevice::ReadOnly))
                text += QString::fromLatin1(file.readAll());
        }
        return text;
    }

    // The carts of the as-run records in the files the end said it wrote them to, sorted.
    static QStringList recordsWhereTheEndSaid(const QString& said) {
        static const QRegularExpression written(
            QStringLiteral("as-run records among them\\) could not be written there; they were "
                           "written to '([^']+)'"));
        // Both splits' records may be meant for one error log, kept in one file.
        QStringList places;
        for (auto found = written.globalMatch(said); found.hasNext();)
            places.append(found.next().captured(1));
        places.removeDuplicates();
        QStringList carts;
        for (const QString& path : places) {
            QFile place(path);
            EXPECT_TRUE(place.open(QIODevice::ReadOnly)) << place.fileName().toStdString();
            for (const QString& line :
                 QString::fromLatin1(place.readAll()).split("\r\n", Qt::SkipEmptyParts)) {
                if (line.startsWith(kRefusedRecord))
                    carts.append(line.mid(line.indexOf("): ") + 3).mid(14, 8).trimmed());
            }
        }
        carts.sort();
        return carts;
    }

    // The start goes on behind the box about the port: the play-out system's link opens and the
    // break plays, its records refused.
    void playTheBreakBehindTheBox() {
        program.start();
        ASSERT_TRUE(QTest::qWaitFor([&] { return debugLog().contains("Main window shown"); },
                                    kProgramStartMs))
            << program.process().readAllStandardError().toStdString();
        mainWindow = display.WaitForWindow("Tavrin Network", kProgramStartMs);
        ASSERT_FALSE(mainWindow.isEmpty());
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return debugLog().contains(
                    QStringLiteral("opening Serial Port 1 ('%1')").arg(m_port.path()));
            },
            kProgramStartMs));
        EXPECT_TRUE(debugLog().contains(
            QStringLiteral("the account 'nobody' may not read and write '%1'").arg(m_port.path())))
            << debugLog().mid(debugLog().indexOf("opening Serial Port"), 600).toStdString();
        m_portBox = display.WaitForAnotherWindow("Tavrin Network", mainWindow, kProgramStartMs);
        ASSERT_FALSE(m_portBox.isEmpty()) << "no box about the port";

        FakePlayoutClient playout;
        ASSERT_TRUE(playout.takeControlOf(program.address(), m_playoutPort, kProgramStartMs));
        playout.send("LOG GO");
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return debugLog().contains(kRefusedRecord); }, kProgramStartMs))
            << debugLog().right(3000).toStdString();
    }

    // Ends the program as the operator or the system does; the box about the port is answered
    // first where the operator ends it, and the end's own box, which says where the records
    // went, once the program asks.
    void endTheRun(Ending ending) {
        if (ending != Ending::Signal) {
            ASSERT_TRUE(display.Focus(m_portBox));
            ASSERT_TRUE(display.Key("Return"));
        }
        if (ending == Ending::Signal) {
            ASSERT_TRUE(ProcessSignal::Send(program.process(), SIGTERM));
        } else {
            if (ending == Ending::ExitMenu) {
                ASSERT_TRUE(display.Focus(mainWindow));
                ASSERT_TRUE(display.Key("alt+f"));
                ASSERT_TRUE(display.Key("x"));
            } else {
                ASSERT_TRUE(display.CloseBox(mainWindow));
            }
            answerTheNextBox("y");      // the quit question
            answerTheNextBox("Return"); // where the records went
        }
        QProcess& process = program.process();
        // It may have ended with the last box's answer already.
        ASSERT_TRUE(process.state() == QProcess::NotRunning || process.waitForFinished(60000))
            << debugLog().right(3000).toStdString();
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 0);
    }

    void answerTheNextBox(const QString& key) {
        const QString box =
            display.WaitForAnotherWindow("Tavrin Network", mainWindow, kProgramStartMs);
        ASSERT_FALSE(box.isEmpty()) << debugLog().right(3000).toStdString();
        ASSERT_TRUE(display.Focus(box));
        ASSERT_TRUE(display.Key(key));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return display.WaitForAnotherWindow("Tavrin Network", mainWindow, 0) != box ||
                       program.process().state() != QProcess::Running;
            },
            10000));
    }

    std::optional<OtherAccount> account;
    std::optional<AccountFolder> m_debugFolder;
    std::optional<AccountFolder> m_stateHome;
    PortOfAnother m_port;
    quint16 m_playoutPort = 0;
    QString m_recordsBefore;
    QString m_portBox;
};

TEST_P(ProgramOnAnUnwritableRoot, EveryRefusedRecordIsFoundWhereTheEndSaid) {
    playTheBreakBehindTheBox();
    ASSERT_FALSE(HasFatalFailure());
    endTheRun(GetParam());
    ASSERT_FALSE(HasFatalFailure());
    const QString said = QString::fromLocal8Bit(program.process().readAllStandardError());
    const QStringList heard = NetworkProgramUnderTest::heardStarts(debugLog());
    ASSERT_FALSE(heard.isEmpty());
    EXPECT_EQ(recordsWhereTheEndSaid(said), heard) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("%1 as-run records could not be written where they "
                                             "belong")
                                  .arg(heard.size())))
        << said.toStdString();
    // Nothing of them went where the account may not write.
    EXPECT_EQ(program.files("*.rec"), m_recordsBefore);
}

INSTANTIATE_TEST_SUITE_P(Endings, ProgramOnAnUnwritableRoot,
                         testing::Values(Ending::Signal, Ending::ExitMenu, Ending::CloseBox),
                         [](const testing::TestParamInfo<Ending>& info) {
                             return std::string(EndingName(info.param));
                         });

} // namespace unwritable_root
