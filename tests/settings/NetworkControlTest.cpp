#include "DataRoot.h"
#include "DebugCapture.h"
#include "FakeHardwareLines.h"
#include "FileSizeLimit.h"
#include "IniFile.h"
#include "PrivateProfile.h"
#include "ProfileIni.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "cNetworkControl.h"
#include "cQVTFileSource.h"

#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>

namespace {

const QString kProfile = QStringLiteral("Main");

// Gives the path of the "Main" profile's settings file, where WriteSettings and the hardware
// selections store their keys.
QString settingsFile() {
    return ProfileIni::SettingsFile(kProfile);
}

// Reads one key straight from the file, bypassing cNetworkControl, so a test sees what was saved
// rather than what is held in memory.
QString stored(const QString& section, const QString& key) {
    return PrivateProfile::readString(section, key, "<none>", settingsFile());
}

class NetworkControl : public testing::Test {
protected:
    // Every fixture test starts from a read of the profile, which also sets the name that an empty
    // WriteSettings falls back to.
    void SetUp() override { ASSERT_TRUE(control.ReadSettings(kProfile)); }

    // Sets all three fields of preset n; the QVT source defaults to empty for presets that need
    // none.
    void setPreset(int n, int mode, const QString& address, const QString& qvtSource = {}) {
        control.SetMasterHWBCDMode(n, mode);
        control.SetMasterHWBCDAddress(n, address);
        control.SetMasterHWBCDQVTSource(n, qvtSource);
    }

    cNetworkControl control;
};

// A fresh profile gives these defaults, among them port 6969, TCP client serial mode and
// "9600,n,8,1". Presets 1, 128 and 255 cover both ends and the middle of the table.
TEST_F(NetworkControl, AnEmptyProfileGivesTheDefaults) {
    EXPECT_EQ(control.IniFile(), settingsFile());
    EXPECT_EQ(control.MasterMode(), nmNone);
    EXPECT_EQ(control.MasterAddress(), "");
    EXPECT_EQ(control.MasterTavrinControlPort(), 6969);
    EXPECT_FALSE(control.AllowSlaveConnections());
    EXPECT_FALSE(control.AllowTCPControl());
    EXPECT_TRUE(control.RespondLogPlayCommands());
    EXPECT_TRUE(control.RespondLogOtherCommands());
    EXPECT_FALSE(control.SendPlayFromHardware());
    EXPECT_FALSE(control.SerialEnabled());
    EXPECT_EQ(control.SerialMode(), smTCPClient);
    EXPECT_EQ(control.SerialPortNumber(), 0);
    EXPECT_EQ(control.SerialCommSettings(), "9600,n,8,1");
    EXPECT_EQ(control.SerialCommHandshaking(), 0);
    EXPECT_EQ(control.SerialProfileMode(), spmPacket);
    EXPECT_TRUE(control.QVTOnAirShowAdvertsNow());
    EXPECT_FALSE(control.QVTOnAirShowGroupsNow());
    EXPECT_EQ(control.QVTFileSource().SourceLocation(), "");
    for (int n : {1, 128, 255}) {
        EXPECT_EQ(control.MasterHWBCDMode(n), nmNone);
        EXPECT_EQ(control.MasterHWBCDAddress(n), "");
        EXPECT_EQ(control.MasterHWBCDQVTSource(n), "");
    }
}

TEST_F(NetworkControl, EverySettingSurvivesASaveAndARead) {
    control.SetMasterMode(nmTavrinNetwork);
    control.SetMasterAddress("studio-a");
    control.SetMasterTavrinControlPort(7001);
    control.SetAllowSlaveConnections(true);
    control.SetAllowTCPControl(true);
    control.SetRespondLogPlayCommands(false);
    control.SetRespondLogOtherCommands(false);
    control.SetSendPlayFromHardware(true);
    control.SetSerialEnabled(true);
    control.SetSerialProfileName("Automation.ns3");
    control.SetSerialMode(smCOMPort);
    control.SetSerialRemoteAddress("host:5000");
    // The round trip keeps -4 as it is.
    control.SetSerialPortNumber(-4);
    control.SetSerialCommSettings("19200,e,7,2");
    control.SetSerialCommHandshaking(3);
    control.SetQVTOnAirShowAdvertsNow(false);
    control.SetQVTOnAirShowGroupsNow(true);
    control.QVTFileSource().SetSourceLocation("C:\\feeds\\now.txt");
    // The RCS mode set here does not survive: the freshly read control reports spmPacket.
    control.SetSerialProfileMode(spmRCS);
    setPreset(12, nmSerial, "6000", "\\\\server\\share\\now.txt");
    QString name = kProfile;
    ASSERT_TRUE(control.WriteSettings(name));

    // Modes are stored as numbers: nmTavrinNetwork as "2" and nmSerial as "3", the latter seen in
    // MasterHWBCDMode12.
    EXPECT_EQ(stored("Network", "MasterMode"), "2");
    EXPECT_EQ(stored("Network", "MasterHWBCDMode12"), "3");
    EXPECT_EQ(stored("QVT", "OnAirShowGroupsNow"), "1");
    EXPECT_EQ(stored("Serial", "QVTSource"), "C:\\feeds\\now.txt");
    EXPECT_EQ(stored("Serial", "ProfileMode"), "<none>"); // profile values are never stored

    cNetworkControl read;
    ASSERT_TRUE(read.ReadSettings(kProfile));
    EXPECT_EQ(read.MasterMode(), nmTavrinNetwork);
    EXPECT_EQ(read.MasterAddress(), "studio-a");
    EXPECT_EQ(read.MasterTavrinControlPort(), 7001);
    EXPECT_TRUE(read.AllowSlaveConnections());
    EXPECT_TRUE(read.AllowTCPControl());
    EXPECT_FALSE(read.RespondLogPlayCommands());
    EXPECT_FALSE(read.RespondLogOtherCommands());
    EXPECT_TRUE(read.SendPlayFromHardware());
    EXPECT_TRUE(read.SerialEnabled());
    EXPECT_EQ(read.SerialProfileName(), "Automation.ns3");
    EXPECT_EQ(read.SerialMode(), smCOMPort);
    EXPECT_EQ(read.SerialRemoteAddress(), "host:5000");
    EXPECT_EQ(read.SerialPortNumber(), -4);
    EXPECT_EQ(read.SerialCommSettings(), "19200,e,7,2");
    EXPECT_EQ(read.SerialCommHandshaking(), 3);
    EXPECT_FALSE(read.QVTOnAirShowAdvertsNow());
    EXPECT_TRUE(read.QVTOnAirShowGroupsNow());
    EXPECT_EQ(read.QVTFileSource().SourceLocation(), "C:\\feeds\\now.txt");
    EXPECT_EQ(read.SerialProfileMode(), spmPacket);
    EXPECT_EQ(read.MasterHWBCDMode(12), nmSerial);
    EXPECT_EQ(read.MasterHWBCDAddress(12), "6000");
    EXPECT_EQ(read.MasterHWBCDQVTSource(12), "\\\\server\\share\\now.txt");
}

// A preset is written only when its mode is in use or it has a value. Preset 200 was left in the
// file with old values; once reset to none and empty, it loses both keys on save. Preset 7, which
// has only a QVT source, keeps just that key.
TEST_F(NetworkControl, PresetsAreStoredOnlyWhereUsed) {
    IniFile stale(settingsFile());
    ASSERT_TRUE(stale.load());
    stale.writeString("Network", "MasterHWBCDMode200", "2");
    stale.writeString("Network", "MasterHWBCDAddress200", "old");
    ASSERT_TRUE(stale.save());
    ASSERT_TRUE(control.ReadSettings(kProfile));
    setPreset(200, nmNone, "");
    setPreset(1, nmTavrinNetwork, "Studio");
    control.SetMasterHWBCDQVTSource(7, "/feeds/seven.txt");
    QString name = kProfile;
    ASSERT_TRUE(control.WriteSettings(name));

    IniFile ini(settingsFile());
    ASSERT_TRUE(ini.load());
    QStringList presetKeys;
    for (const auto& [key, value] : ini.keyValues("Network"))
        if (key.startsWith("MasterHWBCD"))
            presetKeys << key + "=" + value;
    EXPECT_EQ(presetKeys, QStringList({"MasterHWBCDAddress1=Studio", "MasterHWBCDMode1=2",
                                       "MasterHWBCDQVTSource7=/feeds/seven.txt"}));
}

// Indexes 0, -1 and 256 lie outside 1 to 255: writes to them are dropped and reads give none and
// empty. The checks on presets 1 and 255 show that no write spilled into the entries at the
// table's ends.
TEST_F(NetworkControl, PresetIndexesOutsideTheTableReadEmptyAndIgnoreWrites) {
    for (int n : {0, -1, 256}) {
        control.SetMasterHWBCDMode(n, nmSerial);
        control.SetMasterHWBCDAddress(n, "x");
        control.SetMasterHWBCDQVTSource(n, "y");
        EXPECT_EQ(control.MasterHWBCDMode(n), nmNone);
        EXPECT_EQ(control.MasterHWBCDAddress(n), "");
        EXPECT_EQ(control.MasterHWBCDQVTSource(n), "");
    }
    EXPECT_EQ(control.MasterHWBCDAddress(255), "");
    EXPECT_EQ(control.MasterHWBCDAddress(1), "");
}

// With no profile read yet, an empty name makes both reading and writing fail. After a read,
// WriteSettings fills the empty name in with the profile just read.
TEST(NetworkControlNames, AnEmptyNameUsesTheLastProfileReadOrFails) {
    cNetworkControl control;
    EXPECT_FALSE(control.ReadSettings(QString()));
    QString name;
    EXPECT_FALSE(control.WriteSettings(name));
    ASSERT_TRUE(control.ReadSettings(kProfile));
    ASSERT_TRUE(control.WriteSettings(name));
    EXPECT_EQ(name, kProfile);
    EXPECT_TRUE(QFile::exists(settingsFile()));
}

class HardwareSelection : public NetworkControl {
protected:
    // Every hardware test starts with the fake line table plugged in and preset 5 set as a network
    // master at "Studio5".
    void SetUp() override {
        NetworkControl::SetUp();
        control.SetHardwareLineTable(&lines);
        setPreset(5, nmTavrinNetwork, "Studio5");
    }
    FakeHardwareLines lines;
};

TEST_F(HardwareSelection, BCDLinesOfCardOneChooseThePresetLowestBitFirst) {
    lines.addBCDLine(1, 3, true);
    lines.addBCDLine(1, 7, false);
    lines.addBCDLine(1, 9, true);
    lines.addBCDLine(1, 5, true, IHardwareLineTable::kLineTypeOutput); // not an input
    lines.addBCDLine(2, 1, true);                                      // card 2 is not read
    QSignalSpy changed(&control, &cNetworkControl::ConfigurationChanged);

    EXPECT_TRUE(control.CheckHardwareNMBCD());
    EXPECT_EQ(control.MasterMode(), nmTavrinNetwork);
    EXPECT_EQ(control.MasterAddress(), "Studio5");
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(stored("Network", "MasterMode"), "2");
    EXPECT_EQ(stored("Network", "MasterAddress"), "Studio5");
}

struct BCDPatternCase {
    std::vector<bool> lines; // card 1, lines 1 upward, each a master-select input
    int preset;
};

class BCDPattern : public HardwareSelection, public testing::WithParamInterface<BCDPatternCase> {};

TEST_P(BCDPattern, IsReadAsABinaryNumberFirstLineLowest) {
    const BCDPatternCase& c = GetParam();
    for (std::size_t i = 0; i < c.lines.size(); ++i)
        lines.addBCDLine(1, static_cast<int>(i) + 1, c.lines[i]);
    setPreset(c.preset, nmTavrinNetwork, "Preset" + QString::number(c.preset));

    EXPECT_TRUE(control.CheckHardwareNMBCD());
    EXPECT_EQ(control.MasterAddress(), "Preset" + QString::number(c.preset));
}

// {true, false, true} is 1 + 4 = 5 and {false, false, false, true} is 8. Eight lines on give 255,
// and a ninth line that is off adds nothing, so the result is still 255.
INSTANTIATE_TEST_SUITE_P(
    Cases, BCDPattern,
    testing::Values(BCDPatternCase{{true, false, true}, 5}, BCDPatternCase{{true}, 1},
                    BCDPatternCase{{false, true}, 2},
                    BCDPatternCase{{false, false, false, true}, 8},
                    BCDPatternCase{std::vector<bool>(8, true), 255},
                    BCDPatternCase{{true, true, true, true, true, true, true, true, false}, 255}));

TEST_F(HardwareSelection, ASerialPresetChosenByLinesSetsTheControlSource) {
    setPreset(6, nmSerial, "4", "C:\\feeds\\six.txt");
    lines.addBCDLine(1, 1, false);
    lines.addBCDLine(1, 2, true);
    lines.addBCDLine(1, 3, true);
    EXPECT_TRUE(control.CheckHardwareNMBCD());
    EXPECT_EQ(control.MasterMode(), nmSerial);
    EXPECT_EQ(control.SerialMode(), smCOMPort);
    EXPECT_EQ(control.SerialPortNumber(), 4);
    EXPECT_EQ(control.QVTFileSource().SourceLocation(), "C:\\feeds\\six.txt");
    EXPECT_EQ(stored("Serial", "PortNumber"), "4");
}

// A pattern of 0, from no BCD lines or all lines off, and one of 511, from nine lines on, both
// fall outside 1 to 255 and return false, as does a missing table. The mode, the signal count and
// the file all stay untouched.
TEST_F(HardwareSelection, NoPatternOrOneAbove255ChangesNothing) {
    control.SetMasterMode(nmTavrin);
    QSignalSpy changed(&control, &cNetworkControl::ConfigurationChanged);

    EXPECT_FALSE(control.CheckHardwareNMBCD()); // no BCD lines at all
    lines.addBCDLine(1, 1, false);
    lines.addBCDLine(1, 2, false);
    EXPECT_FALSE(control.CheckHardwareNMBCD()); // every line released
    for (int line = 1; line <= 9; ++line)
        lines.addBCDLine(1, line, true);
    EXPECT_FALSE(control.CheckHardwareNMBCD()); // 511

    control.SetHardwareLineTable(nullptr);
    EXPECT_FALSE(control.CheckHardwareNMBCD());
    EXPECT_EQ(control.MasterMode(), nmTavrin);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(stored("Network", "MasterMode"), "<none>");
}

// Preset 2 has mode none, so choosing it clears the master mode and address. That still counts as
// a change: the call returns true, the signal fires once and mode 0 is stored.
TEST_F(HardwareSelection, AnUnusedPresetTakesTheMasterAwayAndStillAnnouncesIt) {
    control.SetMasterMode(nmTavrinNetwork);
    control.SetMasterAddress("Elsewhere");
    lines.addBCDLine(1, 1, false);
    lines.addBCDLine(1, 2, true); // preset 2, not in use
    QSignalSpy changed(&control, &cNetworkControl::ConfigurationChanged);

    EXPECT_TRUE(control.CheckHardwareNMBCD());
    EXPECT_EQ(control.MasterMode(), nmNone);
    EXPECT_EQ(control.MasterAddress(), "");
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(stored("Network", "MasterMode"), "0");
}

TEST_F(HardwareSelection, ThePlayoutSystemPresetChangesOnlyTheMode) {
    setPreset(3, nmTavrin, "ignored");
    control.SetMasterAddress("kept");
    control.SetMasterTavrinControlPort(7000);
    lines.addBCDLine(1, 1, true);
    lines.addBCDLine(1, 2, true);
    EXPECT_TRUE(control.CheckHardwareNMBCD());
    EXPECT_EQ(control.MasterMode(), nmTavrin);
    EXPECT_EQ(control.MasterAddress(), "kept");
    EXPECT_EQ(control.MasterTavrinControlPort(), 7000);
}

// A selection made by a line or a peer on a disk that cannot take the settings holds for the run
// and is announced, the debug log says that the next start will not have it, and the file keeps
// what it held.
TEST_F(HardwareSelection, ASelectionTheDiskCannotTakeHoldsForTheRunAndIsSaid) {
    {
        // Pads the settings file with 40000 bytes, more than the 32768-byte cap below, so no save
        // can go through. The block destroys the IniFile before the file's bytes are taken.
        IniFile large(settingsFile());
        ASSERT_TRUE(large.load());
        large.writeString("Notes", "Filler", QString(40000, 'x'));
        ASSERT_TRUE(large.save());
    }
    // Keeps the exact bytes, to prove that no failed save truncated or altered the file.
    const QByteArray before = TestFiles::read(settingsFile());
    lines.addBCDLine(1, 1, true);
    lines.addBCDLine(1, 2, false);
    lines.addBCDLine(1, 3, true); // preset 5
    const struct {
        const char* name;
        std::function<bool(cNetworkControl&)> select;
    } ways[] = {
        {"BCD lines", [](cNetworkControl& c) { return c.CheckHardwareNMBCD(); }},
        {"name", [](cNetworkControl& c) { return c.SetMasterByName("studio5"); }},
        {"peer",
         [](cNetworkControl& c) {
             // The peer path returns a PresetChoice rather than a bool; AppliedNotSaved is the
             // outcome this case expects.
             return c.ChooseMasterByName("Studio5") ==
                    cNetworkControl::PresetChoice::AppliedNotSaved;
         }},
    };
    // Capture starts before the loop, so all three attempts land in one log that is counted below.
    const DebugCapture debug;
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        // Clears the master before each way, so each selection is a real change and the spy sees
        // exactly one signal.
        control.SetMasterMode(nmNone);
        control.SetMasterAddress(QString());
        QSignalSpy changed(&control, &cNetworkControl::ConfigurationChanged);
        {
            const FileSizeLimit nearlyFull(32768);
            EXPECT_TRUE(way.select(control));
        }
        EXPECT_EQ(control.MasterMode(), nmTavrinNetwork);
        EXPECT_EQ(control.MasterAddress(), "Studio5");
        EXPECT_EQ(changed.count(), 1);
        EXPECT_EQ(TestFiles::read(settingsFile()), before);
    }
    // The expected debug line names preset 5 and the settings path, and it must appear once per
    // way, three times in all.
    const QString said = "There was a problem saving the network master selection (preset 5) and "
                         "the error's description was reported as : \n\n\"'" +
                         settingsFile() +
                         "' could not be written, so the selection holds only until the program "
                         "ends\"";
    EXPECT_EQ(debug.text().count(said), 3) << debug.text().right(2000).toStdString();
}

// Holds the preset's address and the serial mode, port number and remote address expected after
// choosing that preset by name.
struct SerialPresetCase {
    const char* address;
    int serialMode;
    int portNumber;
    const char* remoteAddress;
};

class SerialPreset : public NetworkControl, public testing::WithParamInterface<SerialPresetCase> {};

TEST_P(SerialPreset, TheAddressChoosesHowTheControlSourceIsReached) {
    const SerialPresetCase& c = GetParam();
    // Port 99 and "before:1" are set first, so each case shows which of them the preset overwrote.
    control.SetSerialPortNumber(99);
    control.SetSerialRemoteAddress("before:1");
    setPreset(40, nmSerial, c.address, "C:\\feeds\\preset40.txt");

    EXPECT_TRUE(control.SetMasterByName(c.address));
    EXPECT_EQ(control.MasterMode(), nmSerial);
    EXPECT_EQ(control.SerialMode(), c.serialMode);
    EXPECT_EQ(control.SerialPortNumber(), c.portNumber);
    EXPECT_EQ(control.SerialRemoteAddress(), c.remoteAddress);
    EXPECT_EQ(control.QVTFileSource().SourceLocation(), "C:\\feeds\\preset40.txt");
    EXPECT_FALSE(control.SerialEnabled()); // a preset never switches the control source on
    EXPECT_EQ(stored("Serial", "QVTSource"), "C:\\feeds\\preset40.txt");
}

// Whole numbers 6000 and 16 become TCP listen ports, while 3 becomes COM port 3. Decimals take a
// COM port, rounded half to even: 15.5 gives 16 and 14.5 gives 14. "COM" gives port 0. A host:port
// address makes a TCP client and leaves the port at 99.
INSTANTIATE_TEST_SUITE_P(Cases, SerialPreset,
                         testing::Values(SerialPresetCase{"6000", smTCPListen, 6000, "before:1"},
                                         SerialPresetCase{"16", smTCPListen, 16, "before:1"},
                                         SerialPresetCase{"3", smCOMPort, 3, "before:1"},
                                         SerialPresetCase{"15.5", smCOMPort, 16, "before:1"},
                                         SerialPresetCase{"14.5", smCOMPort, 14, "before:1"},
                                         SerialPresetCase{"COM", smCOMPort, 0, "before:1"},
                                         SerialPresetCase{"studio:7000", smTCPClient, 99,
                                                          "studio:7000"}));

TEST_F(NetworkControl, SetMasterByNameMatchesTheAddressInAnyCaseButNothingElse) {
    setPreset(2, nmNone, "Studio2"); // not in use: skipped
    setPreset(9, nmTavrinNetwork, "Studio2");
    setPreset(10, nmTavrinNetwork, "studio2");
    QSignalSpy changed(&control, &cNetworkControl::ConfigurationChanged);

    // A trailing blank, a prefix and empty text each find nothing, and nothing is written.
    // "STUDIO2" then matches presets 9 and 10 regardless of case, and the lower-numbered preset
    // wins. Preset 2 has the same address but is passed over because its mode is none.
    EXPECT_FALSE(control.SetMasterByName("Studio2 "));
    EXPECT_FALSE(control.SetMasterByName("Studio"));
    EXPECT_FALSE(control.SetMasterByName(""));
    EXPECT_EQ(control.MasterMode(), nmNone);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(stored("Network", "MasterMode"), "<none>"); // nothing written

    EXPECT_TRUE(control.SetMasterByName("STUDIO2"));
    EXPECT_EQ(control.MasterAddress(), "Studio2"); // the first match, preset 9
    EXPECT_EQ(control.MasterMode(), nmTavrinNetwork);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(stored("Network", "MasterAddress"), "Studio2");
}

// Even with a matching address, a preset with mode none is not a candidate, so the current mode is
// kept.
TEST_F(NetworkControl, AnUnusedPresetIsNeverFoundByName) {
    setPreset(4, nmNone, "Spare");
    control.SetMasterMode(nmTavrin);
    EXPECT_FALSE(control.SetMasterByName("Spare"));
    EXPECT_EQ(control.MasterMode(), nmTavrin);
}

class ProgramProfiles : public testing::Test {
protected:
    // These give the program folder's copy and the profile folder's copy of a profile file, which
    // ReadSettings compares.
    static QString programCopy(const QString& name) {
        return DataRoot::programFolder() + "/" + name;
    }
    static QString profileCopy(const QString& name) {
        return ProfileIni::ProfileFolder(kProfile) + "/" + name;
    }
    // Writes the file and then sets its modification time, because the copying rule under test
    // compares these times.
    static void writeAt(const QString& path, const QByteArray& content, const QDateTime& time) {
        TestFiles::write(path, content);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
    }
};

// Only .ns3 files are considered. A program copy newer than the profile's copy replaces it and an
// older one does not. A missing profile copy is created with the program copy's time, and
// Other.txt is ignored. After the profile copy is edited, a second read leaves it alone.
TEST_F(ProgramProfiles, AreCopiedWhenMissingOrNewerThanTheProfilesCopy) {
    const QDateTime older(QDate(2024, 1, 1), QTime(10, 0));
    const QDateTime newer(QDate(2024, 6, 1), QTime(10, 0));
    writeAt(programCopy("Newer.ns3"), "program", newer);
    writeAt(profileCopy("Newer.ns3"), "profile", older);
    writeAt(programCopy("Older.ns3"), "program", older);
    writeAt(profileCopy("Older.ns3"), "profile", newer);
    writeAt(programCopy("Missing.ns3"), "program", older);
    writeAt(programCopy("Other.txt"), "program", newer);

    cNetworkControl control;
    ASSERT_TRUE(control.ReadSettings(kProfile));
    EXPECT_EQ(TestFiles::read(profileCopy("Newer.ns3")), "program");
    EXPECT_EQ(TestFiles::read(profileCopy("Older.ns3")), "profile");
    EXPECT_EQ(TestFiles::read(profileCopy("Missing.ns3")), "program");
    EXPECT_FALSE(QFile::exists(profileCopy("Other.txt")));
    EXPECT_EQ(QFileInfo(profileCopy("Missing.ns3")).lastModified(), older);

    TestFiles::write(profileCopy("Newer.ns3"), "edited"); // now newer than the program's copy
    ASSERT_TRUE(control.ReadSettings(kProfile));
    EXPECT_EQ(TestFiles::read(profileCopy("Newer.ns3")), "edited");
}

TEST_F(ProgramProfiles, TheChosenProfileIsReadWithTheSettings) {
    // ProfileName in the settings chooses Rcs.ns3, whose ProfileMode 11 reads as spmRCS and whose
    // MonitorPort sets the monitor port.
    TestFiles::write(profileCopy("Rcs.ns3"), "[General]\r\nProfileMode=11\r\nMonitorPort=5100\r\n");
    TestFiles::write(settingsFile(), "[Serial]\r\nProfileName=Rcs.ns3\r\n");
    cNetworkControl control;
    ASSERT_TRUE(control.ReadSettings(kProfile));
    EXPECT_EQ(control.SerialProfileName(), "Rcs.ns3");
    EXPECT_EQ(control.SerialProfileMode(), spmRCS);
    EXPECT_EQ(control.SerialMonitorPort(), 5100);
}

// A named profile file that doesn't exist leaves the mode at spmPacket, and the rest of the
// settings are still read.
TEST_F(ProgramProfiles, AMissingChosenProfileDoesNotStopTheReading) {
    TestFiles::write(settingsFile(), "[Serial]\r\nProfileName=Gone.ns3\r\nEnabled=1\r\n");
    cNetworkControl control;
    EXPECT_TRUE(control.ReadSettings(kProfile));
    EXPECT_TRUE(control.SerialEnabled());
    EXPECT_EQ(control.SerialProfileMode(), spmPacket);
}

} // namespace

namespace {

// AllowedPeers is absent from the file until it is set. Once set, it survives the save and the
// read as the same space-separated text.
TEST_F(NetworkControl, TheAllowedPeersAreStoredOnlyWhenSet) {
    QString name = kProfile;
    ASSERT_TRUE(control.WriteSettings(name));
    EXPECT_EQ(stored("Network", "AllowedPeers"), "<none>");
    control.SetAllowedPeers("127.0.0.2 10.1.0.0/16");
    ASSERT_TRUE(control.WriteSettings(name));
    cNetworkControl read;
    ASSERT_TRUE(read.ReadSettings(kProfile));
    EXPECT_EQ(read.AllowedPeers(), "127.0.0.2 10.1.0.0/16");
}

} // namespace
