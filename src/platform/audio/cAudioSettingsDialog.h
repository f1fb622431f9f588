#pragma once

#include "IAudioSettings.h"

#include <QDialog>

#include <vector>

class QComboBox;
class QFormLayout;
class QScrollArea;
class QSpinBox;
class cAudioSettings;

// The audio settings dialog: the number of players and each player's output device.
class cAudioSettingsDialog : public QDialog {
    Q_OBJECT
public:
    // OK is refused, and the reason shown, for a player count that check refuses.
    cAudioSettingsDialog(cAudioSettings& settings, IAudioSettings::PlayerCountCheck check,
                         QWidget* parent = nullptr);

    // Writes what the user changed into the settings; true when anything changed.
    bool Apply();
    QSpinBox* PlayersBox() const { return m_players; }
    QSize sizeHint() const override;

public slots:
    void accept() override;

private:
    int titleWidth() const;
    int frameRoom() const;
    void showDevices(int count);

    cAudioSettings& m_settings;
    IAudioSettings::PlayerCountCheck m_check;
    QSpinBox* m_players;
    QScrollArea* m_scroll = nullptr;
    QFormLayout* m_rows = nullptr;
    std::vector<QComboBox*> m_devices;
    // The device each player's list showed when the dialog opened.
    std::vector<int> m_shownDevices;
};
