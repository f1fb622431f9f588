#include "cAudioSettingsDialog.h"

#include "MessageBox.h"
#include "SoundServerQuery.h"
#include "cAudioSettings.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QFormLayout>
#include <QScreen>
#include <QScrollArea>
#include <QSpinBox>
#include <QStyle>
#include <QVBoxLayout>

cAudioSettingsDialog::cAudioSettingsDialog(cAudioSettings& settings,
                                           IAudioSettings::PlayerCountCheck check, QWidget* parent)
    : QDialog(parent), m_settings(settings), m_check(std::move(check)),
      m_players(new QSpinBox(this)) {
    setWindowTitle(tr("Audio Settings - %1").arg(settings.ProfileName()));
    auto* layout = new QVBoxLayout(this);
    auto* count = new QFormLayout;
    m_players->setRange(0, cAudioSettings::kMaxPlayers);
    m_players->setValue(settings.NumberPlayers());
    count->addRow(tr("Players"), m_players);
    layout->addLayout(count);

    // The players' rows scroll where the screen is too short for them all, so that OK and
    // Cancel stay on it.
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("scrPlayers"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* rows = new QWidget(m_scroll);
    m_rows = new QFormLayout(rows);
    m_rows->setContentsMargins(0, 0, 0, 0);
    QStringList devices{tr("Default output")};
    for (const SoundServerQuery::Sink& device : SoundServerQuery::List().All)
        devices.append(device.Description);
    for (int player = 1; player <= cAudioSettings::kMaxPlayers; ++player) {
        auto* device = new QComboBox(rows);
        device->addItems(devices);
        device->setCurrentIndex(
            std::min(settings.PlayerOutputDevice(player), int(devices.size()) - 1));
        m_rows->addRow(tr("Player %1 output").arg(player), device);
        m_devices.push_back(device);
        m_shownDevices.push_back(device->currentIndex());
    }
    m_scroll->setWidget(rows);
    layout->addWidget(m_scroll, 1);
    // The count's box stands in line with the players' lists below it, however many are shown.
    const int labels = m_rows->labelForField(m_devices.back())->sizeHint().width();
    count->labelForField(m_players)->setMinimumWidth(labels);
    for (QComboBox* device : m_devices)
        m_rows->labelForField(device)->setMinimumWidth(labels);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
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

// As tall as the rows shown, also when there are fewer, and no taller than the screen's room;
// as wide as the rows and a scroll bar beside them.
QSize cAudioSettingsDialog::sizeHint() const {
    const QSize whole = QDialog::sizeHint();
    const int rows = m_scroll->widget()->sizeHint().height();
    const int others = whole.height() - m_scroll->sizeHint().height();
    const int width = std::max(whole.width(), m_scroll->widget()->sizeHint().width() +
                                                  style()->pixelMetric(QStyle::PM_ScrollBarExtent) +
                                                  layout()->contentsMargins().left() +
                                                  layout()->contentsMargins().right());
    int height = others + rows;
    if (const QScreen* shownOn = screen())
        height = std::min(height, shownOn->availableGeometry().height() - frameRoom());
    return {width, std::max(height, minimumSizeHint().height())};
}

// The window manager's frame above and below the window: its title bar, and a border as wide.
int cAudioSettingsDialog::frameRoom() const {
    return 2 * style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this);
}

// One row per player.
void cAudioSettingsDialog::showDevices(int count) {
    for (int i = 0; i < int(m_devices.size()); ++i)
        m_rows->setRowVisible(m_devices[size_t(i)], i < count);
    // Before it is shown the window takes its size from what it holds anyway.
    if (!isVisible())
        return;
    m_rows->activate();
    m_scroll->widget()->adjustSize();
    layout()->activate();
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
