#pragma once

#include "SettingsControls.h"

#include <QDialog>
#include <QString>

#include <optional>

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class uNetworkMasterPresets;

namespace controller {

class cSettings;

// The controller's "Program Settings" dialog: station name, serial control profile, control
// source, the 255 network-master presets and the QVT server. OK checks and copies into the
// settings object; saving is the caller's.
class frmSettings : public QDialog {
    Q_OBJECT
public:
    static constexpr int kPorts = 20;

    explicit frmSettings(cSettings& settings, QWidget* parent = nullptr);

    // Fills the controls from the settings.
    void Load();
    bool Cancelled() const { return m_cancelled; }

    // What OK does: the first failing check's message (shown, the dialog stays), or an empty
    // text when the settings took the values and the dialog closed.
    QString OkClicked();
    // The message of the first failing check, in the order the checks are made; empty when
    // everything passes.
    QString ValidationMessage() const;

    QLineEdit* StationName() const { return m_txtStationName; }
    QLineEdit* QVTServer() const { return m_txtQVTServer; }
    QLineEdit* SerialQVTSource() const { return m_txtSerialQVTSource; }
    QComboBox* QVTPort() const { return m_comboQVTPort; }
    QComboBox* DataProfile() const { return m_comboDataProfile; }
    uNetworkMasterPresets* Presets() const { return m_presets; }
    QPushButton* OkButton() const { return m_cmdOK; }

protected:
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void loadSerialProfiles();
    std::optional<SettingsControls::UnstorableText> unstorableText() const;

    cSettings& m_settings;
    bool m_cancelled = true;
    QTabWidget* m_tbsSettings = nullptr;
    QLineEdit* m_txtStationName = nullptr;
    QComboBox* m_comboDataProfile = nullptr;
    QListWidget* m_listDataProfile = nullptr;
    QLineEdit* m_txtSerialQVTSource = nullptr;
    uNetworkMasterPresets* m_presets = nullptr;
    QLineEdit* m_txtQVTServer = nullptr;
    QComboBox* m_comboQVTPort = nullptr;
    QPushButton* m_cmdOK = nullptr;
    QPushButton* m_cmdCancel = nullptr;
};

} // namespace controller
