#pragma once

#include "ILogItems.h"

#include <QString>

#include <cstdint>
#include <memory>

class cNetworkControl;
class QWidget;

namespace controller {

// The controller's settings: the station name and QVT server in the profile's Split1.ini, the
// network-link settings with their master presets in its Settings.ini, and the items last read
// from the control source.
class cSettings {
public:
    static constexpr int kDefaultControlPort = 1;

    cSettings();
    ~cSettings();
    cSettings(const cSettings&) = delete;
    cSettings& operator=(const cSettings&) = delete;

    const QString& StationName() const { return m_stationName; }
    void SetStationName(const QString& value) { m_stationName = value; }
    const QString& QVTServerName() const { return m_qvtServerName; }
    void SetQVTServerName(const QString& value) { m_qvtServerName = value; }
    // Offset 1 to 20 on TCP port 6900.
    std::int16_t QVTControlPort() const { return m_qvtControlPort; }
    void SetQVTControlPort(std::int16_t value) { m_qvtControlPort = value; }
    cNetworkControl& NetworkControl() const { return *m_networkControl; }

    // True only when the station name and the QVT server are both set.
    bool ReadSettings(const QString& profileName);
    // Why the last ReadSettings could not read Split1.ini or Settings.ini, naming each file it
    // could not read; empty when it read both.
    QString ReadRefusal() const;
    // An empty name means the profile last read; the name used is given back. Split1.ini and
    // Settings.ini are written both or neither; why not goes to error when given.
    bool WriteSettings(QString& profileName, QString* error = nullptr);
    // The settings dialog; true when it was confirmed and saved. A save that fails is said and
    // the dialog opens again with its edits, while the settings are as they were before it.
    bool DisplaySettings(QWidget* owner = nullptr);
    const LogItemsPtr& GetCurrentQVTItems() const { return m_currentItems; }
    // Re-reads the control source (only while a control source masters this computer); true
    // when new items were read.
    bool CheckQVTSource();

    // <profile folder>/Split1.ini of the profile last read; empty before.
    const QString& SplitIniFile() const { return m_splitIniFile; }
    static QString SplitIniFileOf(const QString& profileName);

private:
    // What the settings dialog changes.
    struct DialogValues;
    DialogValues dialogValues() const;
    void restore(const DialogValues& values);

    QString m_stationName;
    QString m_qvtServerName;
    std::int16_t m_qvtControlPort = kDefaultControlPort;
    std::unique_ptr<cNetworkControl> m_networkControl;
    QString m_profileName;
    QString m_splitIniFile;
    QString m_splitReadRefusal;
    LogItemsPtr m_currentItems;
};

} // namespace controller
