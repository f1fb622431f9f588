#pragma once

#include <QDialog>

class IAudioFormat;
class QComboBox;
class QSpinBox;

// The cart wall's global settings: the output format that cart walls write their audio in and
// that the play-out audio settings follow. Each control carries its name as its object name.
class cCartWallSettingsDialog : public QDialog {
    Q_OBJECT
public:
    cCartWallSettingsDialog(IAudioFormat& outputFormat, quint32 backColour,
                            QWidget* parent = nullptr);

    // The format the controls describe, as text.
    QString ChosenFormatText() const;
    // Writes the chosen format when it differs from what the dialog showed; true when it did.
    bool Apply();

    void accept() override;

private:
    void kindChosen();

    IAudioFormat& m_format;
    QString m_shownText;
    QComboBox* m_kind;
    QComboBox* m_sampleRate;
    QComboBox* m_bits;
    QComboBox* m_channels;
    QSpinBox* m_quality;
};
