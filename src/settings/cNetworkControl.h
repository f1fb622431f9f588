#pragma once

#include "PeerAllowList.h"
#include "cTextField.h"

#include <QObject>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class cQVTFileSource;
class IHardwareLineTable;
class IniFile;

// What this computer takes orders from.
enum NetworkMasterMode : std::int32_t {
    nmNone = 0,
    nmTavrin = 1,        // the play-out system's control link
    nmTavrinNetwork = 2, // another network computer
    nmSerial = 3,        // a serial or TCP control source
};

// How the control source is reached.
enum NetworkSerialMode : std::int32_t {
    smTCPClient = 0,
    smTCPListen = 1,
    smCOMPort = 2,
};

// The protocol family of a serial control profile.
enum SerialProtocolMode : std::int32_t {
    spmPacket = 1,
    spmRCS = 11,
};

// The network-link settings of a profile: master mode and address, slaves and remote clients,
// the control source with its serial control profile, the control-source file and the 255
// master presets that hardware lines or a name select. Kept in the profile's Settings.ini.
class cNetworkControl : public QObject {
    Q_OBJECT

public:
    static constexpr int kNumberPresets = 255;

    cNetworkControl();
    ~cNetworkControl() override;

    // The Settings.ini in use.
    const QString& IniFile() const { return m_iniFile; }
    void SetIniFile(const QString& value) { m_iniFile = value; }
    // A NetworkMasterMode.
    std::int32_t MasterMode() const { return m_masterMode; }
    void SetMasterMode(std::int32_t value) { m_masterMode = value; }
    // The master network computer (mode 2).
    const QString& MasterAddress() const { return m_masterAddress; }
    void SetMasterAddress(const QString& value) { m_masterAddress = value; }
    // The play-out system connects here (mode 1).
    std::int32_t MasterTavrinControlPort() const { return m_masterTavrinControlPort; }
    void SetMasterTavrinControlPort(std::int32_t value) { m_masterTavrinControlPort = value; }
    bool AllowSlaveConnections() const { return m_allowSlaveConnections; }
    void SetAllowSlaveConnections(bool value) { m_allowSlaveConnections = value; }
    bool AllowTCPControl() const { return m_allowTCPControl; }
    void SetAllowTCPControl(bool value) { m_allowTCPControl = value; }
    bool RespondLogPlayCommands() const { return m_respondLogPlayCommands; }
    void SetRespondLogPlayCommands(bool value) { m_respondLogPlayCommands = value; }
    bool RespondLogOtherCommands() const { return m_respondLogOtherCommands; }
    void SetRespondLogOtherCommands(bool value) { m_respondLogOtherCommands = value; }
    bool SendPlayFromHardware() const { return m_sendPlayFromHardware; }
    void SetSendPlayFromHardware(bool value) { m_sendPlayFromHardware = value; }
    // Peers the links accept: addresses or networks ("127.0.0.0/8") separated by blanks;
    // empty accepts any peer.
    const QString& AllowedPeers() const { return m_allowedPeers; }
    void SetAllowedPeers(const QString& value) { m_allowedPeers = value; }
    PeerAllowList AllowedPeerList() const;
    // Lines of the split command servers' remote clients may run as macros (a safe subset).
    bool AllowRemoteMacros() const { return m_allowRemoteMacros; }
    void SetAllowRemoteMacros(bool value) { m_allowRemoteMacros = value; }
    // The control source and the monitor port are used.
    bool SerialEnabled() const { return m_serialEnabled; }
    void SetSerialEnabled(bool value) { m_serialEnabled = value; }
    // File name of the serial control profile in the profile folder.
    const QString& SerialProfileName() const { return m_serialProfileName; }
    void SetSerialProfileName(const QString& value) { m_serialProfileName = value; }
    // A NetworkSerialMode.
    std::int32_t SerialMode() const { return m_serialMode; }
    void SetSerialMode(std::int32_t value) { m_serialMode = value; }
    // "host:port" of the control source (mode 0).
    const QString& SerialRemoteAddress() const { return m_serialRemoteAddress; }
    void SetSerialRemoteAddress(const QString& value) { m_serialRemoteAddress = value; }
    // TCP port to listen on (mode 1) or COM port (mode 2).
    std::int32_t SerialPortNumber() const { return m_serialPortNumber; }
    void SetSerialPortNumber(std::int32_t value) { m_serialPortNumber = value; }
    const QString& SerialCommSettings() const { return m_serialCommSettings; }
    void SetSerialCommSettings(const QString& value) { m_serialCommSettings = value; }
    std::int16_t SerialCommHandshaking() const { return m_serialCommHandshaking; }
    void SetSerialCommHandshaking(std::int16_t value) { m_serialCommHandshaking = value; }
    // From the serial control profile, never stored here.
    std::int32_t SerialProfileMode() const { return m_serialProfileMode; }
    void SetSerialProfileMode(std::int32_t value) { m_serialProfileMode = value; }
    std::int32_t SerialMonitorPort() const { return m_serialMonitorPort; }
    void SetSerialMonitorPort(std::int32_t value) { m_serialMonitorPort = value; }
    const QString& SerialStartCode() const { return m_serialStartCode; }
    void SetSerialStartCode(const QString& value) { m_serialStartCode = value; }
    const QString& SerialEndCode() const { return m_serialEndCode; }
    void SetSerialEndCode(const QString& value) { m_serialEndCode = value; }
    std::int16_t SerialPacketLength() const { return m_serialPacketLength; }
    void SetSerialPacketLength(std::int16_t value) { m_serialPacketLength = value; }
    // "<code>=<action> " for each incoming code.
    const QString& SerialControlString() const { return m_serialControlString; }
    void SetSerialControlString(const QString& value) { m_serialControlString = value; }
    bool QVTOnAirShowAdvertsNow() const { return m_qvtOnAirShowAdvertsNow; }
    void SetQVTOnAirShowAdvertsNow(bool value) { m_qvtOnAirShowAdvertsNow = value; }
    bool QVTOnAirShowGroupsNow() const { return m_qvtOnAirShowGroupsNow; }
    void SetQVTOnAirShowGroupsNow(bool value) { m_qvtOnAirShowGroupsNow = value; }
    // Not stored.
    bool SerialIgnoreCommands() const { return m_serialIgnoreCommands; }
    void SetSerialIgnoreCommands(bool value) { m_serialIgnoreCommands = value; }

    // The control-source file reader, created with this object and never replaced.
    cQVTFileSource& QVTFileSource() const { return *m_qvtFileSource; }

    bool ReadSettings(const QString& profileName);
    // Why the last ReadSettings could not read Settings.ini, naming it; empty when it could.
    const QString& ReadRefusal() const { return m_readRefusal; }
    // The stored keys of a loaded Settings.ini, without the side effects of ReadSettings.
    void ReadKeys(const ::IniFile& ini);
    // An empty name means the profile of the last ReadSettings; the name used is given back.
    bool WriteSettings(QString& profileName);
    // The keys of WriteSettings, into a Settings.ini document that the caller saves.
    void WriteKeys(::IniFile& ini) const;
    // A program that only selects the master (the controller) shares the profile's
    // Settings.ini with the network program: it stores the presets and the control source it
    // selects, and leaves every other key as the file holds it, the master mode and address
    // among them.
    void SetWriteMasterSelectionOnly(bool value) { m_writeMasterSelectionOnly = value; }
    bool WriteMasterSelectionOnly() const { return m_writeMasterSelectionOnly; }
    void WriteMasterSelectionKeys(::IniFile& ini) const;
    // The keys of WriteSettings, of whichever kind this program writes, into a Settings.ini
    // document that the caller saves.
    void WriteSettingsKeys(::IniFile& ini) const;

    // The message without the texts that the profile's ignore fields find in it.
    QString SerialProcessString(const QString& message);
    bool ReadSerialProfile(const QString& profileFileName);

    // Presets 1 to 255; reading outside gives empty or 0, writing outside is ignored.
    QString MasterHWBCDAddress(std::int16_t bcdIndex) const;
    void SetMasterHWBCDAddress(std::int16_t bcdIndex, const QString& address);
    std::int32_t MasterHWBCDMode(std::int16_t bcdIndex) const;
    void SetMasterHWBCDMode(std::int16_t bcdIndex, std::int32_t mode);
    QString MasterHWBCDQVTSource(std::int16_t bcdIndex) const;
    void SetMasterHWBCDQVTSource(std::int16_t bcdIndex, const QString& location);

    // The hardware table whose master-select lines CheckHardwareNMBCD reads; not owned.
    void SetHardwareLineTable(const IHardwareLineTable* table) { m_hardwareLines = table; }
    const IHardwareLineTable* HardwareLineTable() const { return m_hardwareLines; }
    // Applies the preset that the BCD lines of card 1 select.
    bool CheckHardwareNMBCD();
    // Applies the first used preset whose address is the name, in any letter case.
    bool SetMasterByName(const QString& masterName);
    enum class PresetChoice { NoPreset, InEffect, Applied, AppliedNotSaved };
    // As SetMasterByName, but a preset whose master is the one in effect is left alone: no
    // file is written and no ConfigurationChanged raised, so a peer that repeats its request
    // changes nothing. AppliedNotSaved: in effect, but the settings file could not take it.
    PresetChoice ChooseMasterByName(const QString& masterName);
    // Writes the settings after a hardware line or a peer selected the master (the selection
    // named for the debug log); false, and said there, when they could not be written.
    bool SaveMasterSelection(const QString& selection);

signals:
    void ConfigurationChanged();

private:
    struct Preset {
        QString Address;
        std::int32_t Mode = nmNone;
        QString QVTSource;
    };
    // What applying a preset sets.
    struct Selection {
        std::int32_t MasterMode;
        QString MasterAddress;
        std::int32_t SerialMode;
        QString SerialRemoteAddress;
        std::int32_t SerialPortNumber;
        QString QVTSource;
        bool operator==(const Selection&) const = default;
    };
    Selection selection() const;
    Selection selectionOf(int index, bool clearWhenUnused) const;
    // That preset's number; 0 when none has the name.
    int presetByName(const QString& masterName) const;
    // Applies the preset found by name, as the master's selection.
    bool selectPreset(int preset);

    void copyProgramSerialProfiles(const QString& profileFolder) const;
    void readIgnoreFields(const ::IniFile& profile, const QString& fileName);
    void readCommandCodes(const ::IniFile& profile, const QString& fileName);
    void readIncomingCodes(const ::IniFile& profile, const QString& fileName);
    // False when the selection could not be saved (see SaveMasterSelection).
    bool applyPreset(int index, bool clearWhenUnused);
    void writePresets(::IniFile& ini) const;
    static bool validIndex(int bcdIndex) { return bcdIndex >= 1 && bcdIndex <= kNumberPresets; }

    QString m_iniFile;
    std::int32_t m_masterMode = nmNone;
    QString m_masterAddress;
    std::int32_t m_masterTavrinControlPort = 6969;
    bool m_allowSlaveConnections = false;
    bool m_allowTCPControl = false;
    bool m_respondLogPlayCommands = true;
    bool m_respondLogOtherCommands = true;
    bool m_sendPlayFromHardware = false;
    QString m_allowedPeers;
    bool m_allowRemoteMacros = false;
    bool m_serialEnabled = false;
    QString m_serialProfileName;
    std::int32_t m_serialMode = smTCPClient;
    QString m_serialRemoteAddress;
    std::int32_t m_serialPortNumber = 0;
    QString m_serialCommSettings = QStringLiteral("9600,n,8,1");
    std::int16_t m_serialCommHandshaking = 0;
    std::int32_t m_serialProfileMode = spmPacket;
    std::int32_t m_serialMonitorPort = 0;
    QString m_serialStartCode;
    QString m_serialEndCode;
    std::int16_t m_serialPacketLength = 0;
    QString m_serialControlString;
    bool m_qvtOnAirShowAdvertsNow = true;
    bool m_qvtOnAirShowGroupsNow = false;
    bool m_serialIgnoreCommands = false;
    bool m_writeMasterSelectionOnly = false;
    std::unique_ptr<cQVTFileSource> m_qvtFileSource;
    const IHardwareLineTable* m_hardwareLines = nullptr;
    QString m_lastProfileName;
    QString m_readRefusal;
    std::array<Preset, kNumberPresets> m_presets;
    std::vector<cTextField> m_ignoreFields{1}; // entry 0 stays empty
};
