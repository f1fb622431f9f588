#pragma once

#include "FakeQVTServer.h"
#include "HWAction.h"
#include "IProfileLibrary.h"
#include "IniFile.h"
#include "NetQVTController3_FN.h"
#include "ProfileIni.h"
#include "SimulatedDioCard.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "cControllerQVTLink.h"
#include "cNetworkControl.h"
#include "cSettings.h"

#include <QDateTime>
#include <QHostAddress>
#include <QTcpServer>

#include <gtest/gtest.h>

// A controller profile in the test's data root: Split1.ini with the station and QVT server,
// Settings.ini naming an RCS serial profile, and the control-source file it reads.
namespace ControllerFixture {

inline const QString kProfile = QStringLiteral("Ctl");
inline const QString kSerialProfile = QStringLiteral("Rcs.ns3");

inline QString profileFile(const QString& name) {
    return ProfileIni::ProfileFolder(kProfile) + QLatin1Char('/') + name;
}
inline QString sourceFile() {
    return TestEnvironment::dataRoot() + QStringLiteral("/feeds/nowplaying.txt");
}

// One line per item: "T=<title>|A=<artist>|".
inline void writeSource(const QByteArray& content, const QDateTime& modified = QDateTime()) {
    TestFiles::write(sourceFile(), content);
    if (modified.isValid())
        TestFiles::setModified(sourceFile(), modified);
}

inline void writeProfile(int monitorPort = 0, const QString& server = QStringLiteral("127.0.0.1"),
                         int controlPort = 1) {
    TestFiles::write(profileFile(kSerialProfile),
                     QStringLiteral("[General]\nProfileName=Studio RCS\nProfileMode=11\n"
                                    "MonitorPort=%1\n"
                                    "[QVTItem.Current]\nTitle.Prefix=T=\nTitle.Suffix=|\n"
                                    "Artist.Prefix=A=\nArtist.Suffix=|\n")
                         .arg(monitorPort)
                         .toLatin1());
    IniFile split(profileFile(QStringLiteral("Split1.ini")));
    split.load();
    split.writeString("General", "StationName", "North FM");
    split.writeString("QVT", "ServerName", server);
    split.writeString("QVT", "ControlPort", QString::number(controlPort));
    ASSERT_TRUE(split.save());
    IniFile settings(ProfileIni::SettingsFile(kProfile));
    settings.load();
    settings.writeString("Serial", "ProfileName", kSerialProfile);
    settings.writeString("Serial", "QVTSource", sourceFile());
    settings.writeString("Serial", "RemoteAddress", "studio:5000");
    ASSERT_TRUE(settings.save());
}

// Presets 1 to 4 select control sources at "bcd<n>:500<n>"; card 1 of the profile's hardware
// table is a digital I/O card (device 0, eight inputs and eight outputs) whose lines 1 to 3
// select a preset by BCD, line 1 the lowest bit, a high level on.
inline void writeBCDPresetsAndCard() {
    IniFile settings(ProfileIni::SettingsFile(kProfile));
    settings.load();
    settings.writeString("Network", "MasterMode", "0");
    for (int n = 1; n <= 4; ++n) {
        settings.writeString("Network", QStringLiteral("MasterHWBCDMode%1").arg(n), "3");
        settings.writeString("Network", QStringLiteral("MasterHWBCDAddress%1").arg(n),
                             QStringLiteral("bcd%1:500%1").arg(n));
        settings.writeString("Network", QStringLiteral("MasterHWBCDQVTSource%1").arg(n),
                             sourceFile());
    }
    ASSERT_TRUE(settings.save());
    ASSERT_TRUE(SimulatedDioCard::writeTable(kProfile, [](HWCard& card) {
        for (int m = 1; m <= 3; ++m) {
            card.Line(m).LineType = hwLineInput;
            card.Line(m).ActiveLow = false;
            card.Line(m).Action = hwaSelectMasterBCD;
        }
    }));
}

// A profile library whose user picks the given name (empty: cancels).
class PickingLibrary : public IProfileLibrary {
public:
    explicit PickingLibrary(QString pick) : m_pick(std::move(pick)) {}
    QStringList Profiles() const override { return {kProfile, QStringLiteral("Other")}; }
    int ProfileCount() const override { return 2; }
    QString SuggestedProfile() const override { return m_suggested; }
    void SetSuggestedProfile(const QString& name) override { m_suggested = name; }
    QString ChooseProfile(const QString&) override { return m_pick; }

private:
    QString m_pick;
    QString m_suggested;
};

// gSettings read from the profile, with the master mode that start-up sets.
inline controller::cSettings& loadSettings() {
    using NetQVTController3_FN::gSettings;
    gSettings = std::make_unique<controller::cSettings>();
    EXPECT_TRUE(gSettings->ReadSettings(kProfile));
    gSettings->NetworkControl().SetMasterMode(3);
    return *gSettings;
}

// A port on 127.0.0.1 that was free a moment ago.
inline quint16 freePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

} // namespace ControllerFixture

// A fake QVT server on the highest of the QVT ports 6901 to 6920 that is free here; offset 0
// when none is.
struct QVTServerOnFreeOffset {
    FakeQVTServer server;
    std::int16_t offset = 0;
    QVTServerOnFreeOffset() {
        for (std::int16_t candidate = 20; candidate >= 1 && offset == 0; --candidate)
            if (server.start(static_cast<quint16>(controller::cControllerQVTLink::Port(candidate))))
                offset = candidate;
    }
};
