/*
 * Checks how the station handles CFG SYS NM lines from its master. The mode and address are
 * applied to the settings and stored in the profile's Settings.ini. Malformed lines, or lines
 * naming this computer, are refused with +FAIL and leave the master as it was. A serial master
 * becomes a COM port, a TCP listener or a TCP client depending on the form of its argument, and a
 * change ends a detected loop. Each line is followed by a ping, whose answer shows that the line
 * has been handled.
 */
#include "CommandFixture.h"

#include "ISystemInfo.h"

#include <QApplication>
#include <QMessageBox>

namespace {

// The [Network] keys of the profile's Settings.ini as stored now.
QString storedKey(const char* key) {
    IniFile ini(ProfileIni::SettingsFile(SplitsFixture::kProfile));
    EXPECT_TRUE(ini.load());
    return ini.readString("Network", key, "<none>");
}

// A port that nothing listens on.
quint16 freePort() {
    // Listening on port 0 lets the system pick a free port. The probe closes when it goes out of
    // scope, so nothing is left listening there.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

QMessageBox* shownNotice() {
    // Only a visible message box counts as the notice.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
            return box;
    return nullptr;
}

class Configuration : public CommandFixture {
protected:
    // A CFG line from the master; true when it came back refused.
    bool refused(const QString& line) {
        // Clearing the lines first means the +FAIL and * looked for are answers to this line
        // alone.
        up.lines().clear();
        up.send(line);
        up.send("?");
        // While a loop is detected the ping itself is refused.
        const bool answered = waitFor([&] {
            // A dropped link also ends the wait, which is what mode 0 causes.
            return up.lines().contains("*") || up.lines().contains("+FAIL ?") || !up.isConnected();
        });
        EXPECT_TRUE(answered);
        // A refusal repeats the line exactly as it was sent, after +FAIL.
        return up.lines().contains("+FAIL " + line);
    }
};

TEST_F(Configuration, NoMasterIsSavedAndTheMasterLinkIsNotMadeAgain) {
    // Lower-case keywords are accepted, and mode 0 drops the master link.
    EXPECT_FALSE(refused("cfg sys nm,0"));
    EXPECT_TRUE(waitFor([&] { return !up.isConnected(); }));
    EXPECT_EQ(settings().MasterMode(), nmNone);
    EXPECT_EQ(storedKey("MasterMode"), "0");
    EXPECT_FALSE(master->HasMaster());
    // The slaves stay: the listener was not closed.
    EXPECT_TRUE(settle(a));
}

TEST_F(Configuration, ANetworkMasterIsStoredWithoutItsBlanks) {
    // The long keyword forms and blanks around the address are accepted, and the address is stored
    // trimmed.
    EXPECT_FALSE(refused("CONFIG SYSTEM NETMASTER,2, studio-7 "));
    EXPECT_EQ(settings().MasterMode(), nmTavrinNetwork);
    EXPECT_EQ(settings().MasterAddress(), "studio-7");
    EXPECT_EQ(storedKey("MasterMode"), "2");
    EXPECT_EQ(storedKey("MasterAddress"), "studio-7");
}

TEST_F(Configuration, ThisComputerCannotBeItsOwnMaster) {
    for (const QString& line :
         {QStringLiteral("CFG SYS NM,2,localhost"), QStringLiteral("CFG SYS NM,2,127.0.0.1"),
          "CFG SYS NM,2," + ISystemInfo::ComputerName().toLower(), QStringLiteral("CFG SYS NM,2"),
          QStringLiteral("CFG SYS NM,2,  "), QStringLiteral("CFG SYS NM,7"),
          QStringLiteral("CFG SYS NM"), QStringLiteral("CFG SYS"), QStringLiteral("CFG X NM,0"),
          QStringLiteral("CFG SYS XX,0")}) {
        EXPECT_TRUE(refused(line)) << line.toStdString();
        EXPECT_EQ(settings().MasterMode(), nmTavrinNetwork) << line.toStdString();
        EXPECT_EQ(settings().MasterAddress(), "127.0.0.1") << line.toStdString();
    }
    EXPECT_TRUE(master->HasMaster());
}

TEST_F(Configuration, ThePlayoutSystemAsMasterIsReportedWithoutAClient) {
    EXPECT_FALSE(refused("CFG SYS NM,1"));
    EXPECT_EQ(storedKey("MasterMode"), "1");
    a.lines().clear();
    a.send("GET SYS NM");
    ASSERT_TRUE(settle(a));
    // Mode 1 is answered with two empty fields, because it has no client.
    EXPECT_EQ(a.lines().value(0), "SET SYS NM,1,,");
}

TEST_F(Configuration, AModeThatIsNotANumberMeansNone) {
    // abc reads as mode 0.
    EXPECT_FALSE(refused("CFG SYS NM,abc"));
    EXPECT_EQ(settings().MasterMode(), nmNone);
}

TEST_F(Configuration, ASerialMasterOnACOMPortTakesItsDecodedSettings) {
    settings().SetSerialEnabled(true);
    settings().SetSerialCommSettings("4800,e,7,2");
    // The COM settings are sent encoded as one field so that their commas do not split the line,
    // and GET sends them back encoded the same way.
    EXPECT_FALSE(refused("CFG SYS NM,3,COM2," + IGeneralUtility::EncodeField("9600,n,8,1")));
    EXPECT_EQ(settings().MasterMode(), nmSerial);
    EXPECT_EQ(settings().SerialMode(), smCOMPort);
    EXPECT_EQ(settings().SerialPortNumber(), 2);
    EXPECT_EQ(settings().SerialCommSettings(), "9600,n,8,1");
    EXPECT_EQ(storedKey("MasterMode"), "3");
    // Asked again, the settings travel as one field.
    a.lines().clear();
    a.send("GET SYS NM");
    ASSERT_TRUE(settle(a));
    EXPECT_EQ(a.lines().value(0), "SET SYS NM,3,COM2,9600%2Cn%2C8%2C1");
    // Without settings the stored ones stay.
    settings().SetMasterMode(nmTavrin);
    // Sent by slave a rather than the master link, this line leaves the mode as it was.
    a.send("CFG SYS NM,3,COM4"); // not from a slave
    ASSERT_TRUE(settle(a));
    EXPECT_EQ(settings().MasterMode(), nmTavrin);
}

TEST_F(Configuration, ASerialMasterKeepsStoredCOMSettingsWhenNoneAreGiven) {
    settings().SetSerialEnabled(true);
    settings().SetSerialCommSettings("4800,e,7,2");
    // com3 in lower case is taken as port 3, and the stored settings are kept.
    EXPECT_FALSE(refused("CFG SYS NM,3,com3"));
    EXPECT_EQ(settings().SerialMode(), smCOMPort);
    EXPECT_EQ(settings().SerialPortNumber(), 3);
    EXPECT_EQ(settings().SerialCommSettings(), "4800,e,7,2");
}

TEST_F(Configuration, ASerialMasterThatConnectsInIsAListenerAndForgetsItsAddress) {
    settings().SetSerialEnabled(true);
    settings().SetSerialRemoteAddress("10.1.1.1:4000");
    const quint16 port = freePort();
    // A bare number is taken as a port to listen on, and the stored remote address is cleared.
    EXPECT_FALSE(refused(QStringLiteral("CFG SYS NM,3,%1").arg(port)));
    EXPECT_EQ(settings().SerialMode(), smTCPListen);
    EXPECT_EQ(settings().SerialPortNumber(), port);
    EXPECT_EQ(settings().SerialRemoteAddress(), "");
}

TEST_F(Configuration, ASerialMasterWithHostAndPortIsATCPClient) {
    settings().SetSerialEnabled(true);
    const QString address = QStringLiteral("127.0.0.1:%1").arg(freePort());
    // A host:port argument makes the station a TCP client of that address.
    EXPECT_FALSE(refused("CFG SYS NM,3," + address));
    EXPECT_EQ(settings().SerialMode(), smTCPClient);
    EXPECT_EQ(settings().SerialRemoteAddress(), address);
}

TEST_F(Configuration, ASerialMasterWithoutAProfileIsRefusedWithANoticeThatDoesNotBlock) {
    settings().SetSerialEnabled(false);
    // With serial not enabled, the line is refused, the master stays unchanged, and a non-modal
    // notice is shown, so the link goes on being served.
    EXPECT_TRUE(refused("CFG SYS NM,3,COM2"));
    EXPECT_EQ(settings().MasterMode(), nmTavrinNetwork);
    QMessageBox* notice = shownNotice();
    ASSERT_NE(notice, nullptr);
    EXPECT_FALSE(notice->isModal());
    EXPECT_EQ(notice->text(), "An instruction has been recieved to connect to a Serial Master "
                              "but no Serial Profile has been configured");
    // The link goes on working while the notice is up.
    EXPECT_TRUE(settle(up));
}

TEST_F(Configuration, AChangeEndsTheLoopState) {
    // The peer reports the station's own GUID, in lower case, among its slaves, and this is taken
    // as a loop.
    a.send(QStringLiteral("SET SLAVES GUIDS,{x} ") + QString(kOwnGUID).toLower());
    ASSERT_TRUE(waitFor([&] { return master->LoopDetected(); }));
    EXPECT_TRUE(refused("LOG GO"));
    // Mode 7 is refused and the loop stays. Only a valid change, mode 0, ends it.
    EXPECT_TRUE(refused("CFG SYS NM,7")); // carried out, changes nothing
    EXPECT_TRUE(master->LoopDetected());
    EXPECT_FALSE(refused("CFG SYS NM,0"));
    EXPECT_FALSE(master->LoopDetected());
}

} // namespace
