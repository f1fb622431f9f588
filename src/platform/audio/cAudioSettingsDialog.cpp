#include "cAudioSettingsDialog.h"

#include "MessageBox.h"
#include "SoundServerQuery.h"
#include "cAudioSettings.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QFormLayout>
#include <QSpinBox>
#include <QStyle>

cAudioSettingsDialog::cAudioSettingsDialog(cAudioSettings& settings,
                                           IAudioSettings::PlayerCountCheck check, QWidget* parent)
    : QDialog(parent), m_settings(settings), m_check(std::move(check)),
      m_players(new QSpinBox(this)) {
    setWindowTitle(tr("Audio Settings - %1").arg(settings.ProfileName()));
    auto* layout = new QFormLayout(this);
    m_players->setRange(0, cAudioSettings::kMaxPlayers);
    m_players->setValue(settings.NumberPlayers());
    layout->addRow(tr("Players"), m_players);
    QStringList devices{tr("Default output")};
    for (const SoundServerQuery::Sink& device : SoundServerQuery::List().All)
        devices.append(device.Description);
    for (int player = 1; player <= cAudioSettings::kMaxPlayers; ++player) {
        auto* device = new QComboBox(this);
        device->addItems(devices);
        device->setCurrentIndex(
            std::min(settings.PlayerOutputDevice(player), int(devices.size()) - 1));
        layout->addRow(tr("Player %1 output").arg(player), device);
        m_devices.push_back(device);
        m_shownDevices.push_back(device->currentIndex());
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addRow(buttons);
    setMinimumWidth(titleWidth());
    showDevices(m_players->value());
    connect(m_players, &QSpinBox::valueChanged, this, &cAudioSettingsDialog::showDevices);
}

// A title bar's font is the window manager's: the title in the desktop's title font, bold, beside
// room for a title bar's icon and three buttons is a width no title bar cuts.
int cAudioSettingsDialog::titleWidth() const {
    QFont title = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    title.setBold(true);
    const int buttons = 4 * style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this);
    return QFontMetrics(title).horizontalAdvance(windowTitle()) + buttons;
}

// One row per player; the window is as tall as the rows shown, also when there are fewer.
void cAudioSettingsDialog::showDevices(int count) {
    auto* form = static_cast<QFormLayout*>(layout());
    for (int i = 0; i < int(m_devices.size()); ++i)
        form->setRowVisible(m_devices[size_t(i)], i < count);
    // Before it is shown the window takes its size from what it holds anyway.
    if (!isVisible())
        return;
    form->activate();
    resize(width(), sizeHint().height());
}

void cAudioSettingsDialog::accept() {
    const QString refusal = m_check ? m_check(m_players->value()) : QString();
    if (!refusal.isEmpty()) {
        MessageBox::show(refusal, MessageBox::Buttons::Ok, MessageBox::Icon::Exclamation);
        m_players->setFocus();
        m_players->selectAll();
        return;
    }
    QDialog::accept();
}

bool cAudioSettingsDialog::Apply() {
    bool changed = false;
    if (m_players->value() != m_settings.NumberPlayers()) {
        m_settings.SetNumberPlayers(m_players->value());
        changed = true;
    }
    for (int player = 1; player <= m_players->value(); ++player) {
        const int device = m_devices[size_t(player - 1)]->currentIndex();
        if (device != m_shownDevices[size_t(player - 1)]) {
            m_settings.SetPlayerOutputDevice(player, device);
            changed = true;
        }
    }
    return changed;
}
