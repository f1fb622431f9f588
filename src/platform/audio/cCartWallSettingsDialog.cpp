/*
 * Builds the global output-format dialog and turns its controls into a format text. The chosen
 * kind decides which bit depths the bits list offers and whether quality can be set. The controls
 * start from the format's current text, falling back to the defaults when it cannot be read. On
 * OK, a text that does not parse as a writable format is refused with a message and the dialog
 * stays open. After exec, Apply writes the text only when the controls no longer match what was
 * first shown.
 */
#include "cCartWallSettingsDialog.h"

#include "AudioFileFormat.h"
#include "IAudioFormat.h"
#include "MessageBox.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// One row of the Type list: its caption, the word that starts the format text, the bit depths it
// offers, and whether it takes a quality.
struct KindChoice {
    const char* caption;
    const char* text;
    QList<int> bits; // the first is the default
    bool quality;
};

// The order here is the combo box's order. kindChosen uses the current index to pick the row in
// this list.
const QList<KindChoice>& kindChoices() {
    static const QList<KindChoice> choices{
        {"WAVE (PCM)", "PCM", {16, 8, 24, 32}, false},
        {"WAVE (floating point)", "FLOAT", {32, 64}, false},
        {"WAVE (IMA ADPCM)", "ADPCM", {4}, false},
        {"FLAC", "FLAC", {16, 8, 24}, true},
        {"Ogg Vorbis", "OGG", {16}, true},
        {"MP3", "MP3", {16}, true},
        {"Opus", "OPUS", {16}, true},
    };
    return choices;
}

constexpr int kDefaultRate = 44100;

// Returns the same widget it is given, so making and naming a control fit in one member
// initialiser.
template <typename T> T* named(T* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}

} // namespace

cCartWallSettingsDialog::cCartWallSettingsDialog(IAudioFormat& outputFormat, quint32 backColour,
                                                 QWidget* parent)
    : QDialog(parent), m_format(outputFormat), m_kind(named(new QComboBox(this), "cboFormatKind")),
      m_sampleRate(named(new QComboBox(this), "cboSampleRate")),
      m_bits(named(new QComboBox(this), "cboBits")),
      m_channels(named(new QComboBox(this), "cboChannels")),
      m_quality(named(new QSpinBox(this), "spnQuality")) {
    setObjectName(QStringLiteral("frmSolvaneGlobalSettings"));
    setWindowTitle(tr("Solvane Settings (Global)"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // The caller's colour comes as 0x00BBGGRR; a system colour (top bit set) keeps the style's.
    if ((backColour & 0x80000000u) == 0) {
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window,
                         QColor(int(backColour & 0xFF), int(backColour >> 8 & 0xFF),
                                int(backColour >> 16 & 0xFF)));
        setPalette(palette);
    }

    auto* frame = named(new QGroupBox(tr("Output Format"), this), "fraOutputFormat");
    auto* form = new QFormLayout(frame);
    for (const KindChoice& choice : kindChoices())
        m_kind->addItem(tr(choice.caption), QLatin1String(choice.text));
    for (int rate : AudioFileFormat::kSampleRates)
        m_sampleRate->addItem(QStringLiteral("%1 Hz").arg(rate), rate);
    m_channels->addItem(tr("Mono"), 1);
    m_channels->addItem(tr("Stereo"), 2);
    m_quality->setRange(0, 100);
    m_quality->setSpecialValueText(tr("Encoder's default"));
    form->addRow(tr("&Type"), m_kind);
    form->addRow(tr("Sample &rate"), m_sampleRate);
    form->addRow(tr("&Bits per sample"), m_bits);
    form->addRow(tr("&Channels"), m_channels);
    form->addRow(tr("&Quality (%)"), m_quality);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("cmdOK"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cmdCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addWidget(buttons);
    // Connected before the first selection below, so setting the kind there already refills the
    // bits list.
    connect(m_kind, &QComboBox::currentIndexChanged, this, [this] { kindChosen(); });

    // A format the dialog cannot show is shown as the default and kept unless changed.
    AudioFileFormat shown =
        AudioFileFormat::FromText(m_format.FormatText())
            .value_or(AudioFileFormat{AudioFileFormat::kWave, AudioFileFormat::kTagPcm,
                                      kDefaultRate, 2, 16, 0});
    // The kind is the first word of the format text, matched against each row's text through the
    // combo box's item data.
    const QString kind = shown.ToText().section(QLatin1Char(' '), 0, 0);
    // findData gives -1 when no kind matches, and max turns that into the first kind.
    m_kind->setCurrentIndex(std::max(0, int(m_kind->findData(kind))));
    // Called directly because selecting an index that is already current emits no change signal,
    // which would leave the bits list empty.
    kindChosen();
    m_sampleRate->setCurrentIndex(std::max(0, int(m_sampleRate->findData(shown.SampleRate))));
    m_bits->setCurrentIndex(std::max(0, int(m_bits->findData(shown.SampleSize))));
    // Any channel count other than 1 is shown as stereo.
    m_channels->setCurrentIndex(shown.Channels == 1 ? 0 : 1);
    m_quality->setValue(shown.Compression);
    // Taken from the controls rather than from the stored text, so Apply compares like with like.
    // A stored format the dialog cannot show is left alone unless a control is changed.
    m_shownText = ChosenFormatText();
}

void cCartWallSettingsDialog::kindChosen() {
    const KindChoice& choice = kindChoices().at(std::max(0, m_kind->currentIndex()));
    // The previous depth is kept if the new kind offers it. Otherwise findData fails and the
    // kind's first, default depth is chosen.
    const QVariant bits = m_bits->currentData();
    m_bits->clear();
    for (int b : choice.bits)
        m_bits->addItem(QString::number(b), b);
    m_bits->setCurrentIndex(std::max(0, int(m_bits->findData(bits))));
    // A kind with a single depth shows it but does not let it change.
    m_bits->setEnabled(choice.bits.size() > 1);
    m_quality->setEnabled(choice.quality);
    if (!choice.quality)
        m_quality->setValue(0);
}

QString cCartWallSettingsDialog::ChosenFormatText() const {
    // For example, FLAC at 44100 Hz, 24 bits, stereo and quality 80 gives "FLAC 44100 24 2 80".
    // With quality 0 the last number is dropped.
    QString text = QStringLiteral("%1 %2 %3 %4")
                       .arg(m_kind->currentData().toString())
                       .arg(m_sampleRate->currentData().toInt())
                       .arg(m_bits->currentData().toInt())
                       .arg(m_channels->currentData().toInt());
    if (m_quality->value() > 0)
        text += QLatin1Char(' ') + QString::number(m_quality->value());
    return text;
}

void cCartWallSettingsDialog::accept() {
    const auto chosen = AudioFileFormat::FromText(ChosenFormatText());
    if (!chosen || !chosen->IsWritable()) {
        // Returning without accepting keeps the dialog open, so another combination can be picked.
        MessageBox::show(tr("Audio cannot be written as %1 %2 at %3 Hz")
                             .arg(m_kind->currentText(), m_channels->currentText())
                             .arg(m_sampleRate->currentData().toInt()),
                         MessageBox::Buttons::Ok, MessageBox::Icon::Exclamation);
        return;
    }
    QDialog::accept();
}

bool cCartWallSettingsDialog::Apply() {
    const QString chosen = ChosenFormatText();
    // When the controls are unchanged, the stored text stays as it was, even if it could not be
    // shown.
    if (chosen == m_shownText)
        return false;
    m_format.SetFormatText(chosen);
    return true;
}
