#pragma once

#include <QDialog>

#include <vector>

class QComboBox;
class QSpinBox;
class cAudioSettings;

// The audio settings dialog: the number of players and each player's output device.
class cAudioSettingsDialog : public QDialog {
    Q_OBJECT
public:
    explicit cAudioSettingsDialog(cAudioSettings& settings, QWidget* parent = nullptr);

    // Writes what the user changed into the settings; true when anything changed.
    bool Apply();

private:
    cAudioSettings& m_settings;
    QSpinBox* m_players;
    std::vector<QComboBox*> m_devices;
    // The device each player's list showed when the dialog opened.
    std::vector<int> m_shownDevices;
};
