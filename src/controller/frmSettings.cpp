/*
 * A modal dialog that edits a cSettings: split name, serial profile, current QVT source, the
 * network master presets, and the QVT server and port. The constructor only builds the controls;
 * Load must fill them from the settings before the dialog is shown. OK runs ValidationMessage and
 * writes the values back only when it returns nothing. Cancel leaves the settings untouched and
 * sets m_cancelled. A hidden list holds, row for row, the profile file name for each name shown in
 * the profile combo.
 */
#include "frmSettings.h"

#include "IFileUtility.h"
#include "IniFile.h"
#include "MessageBox.h"
#include "SettingsControls.h"
#include "cNetworkControl.h"
#include "cQVTFileSource.h"
#include "cSettings.h"
#include "uNetworkMasterPresets.h"

#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

using namespace SettingsControls;

namespace controller {

namespace {

constexpr int kWidthTwips = 8445;
constexpr int kHeightTwips = 7695;

} // namespace

frmSettings::frmSettings(cSettings& settings, QWidget* parent)
    : QDialog(parent), m_settings(settings) {
    build();
}

void frmSettings::build() {
    setObjectName(QStringLiteral("frmSettings"));
    setWindowTitle(QStringLiteral("Program Settings"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(TwipsLayout::Pixels(kWidthTwips), TwipsLayout::Pixels(kHeightTwips));
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xFF)); // &H00FFC0C0&
    setPalette(colours);

    m_tbsSettings = named(new QTabWidget(this), "tbsSettings");
    Place(m_tbsSettings, 120, 120, 8175, 6855);
    auto* page = new QWidget;
    m_tbsSettings->addTab(page, QStringLiteral("Settings"));

    QGroupBox* general =
        frame(page, "fraGeneral", QStringLiteral("General Settings"), 120, 360, 1455);
    label(general, "lblStationName", QStringLiteral("Split Name:"), 240, 300, 2000);
    m_txtStationName = textBox(general, "txtStationName", 2280, 270, 5400);
    label(general, "lblDataProfile", QStringLiteral("Serial Profile:"), 240, 660, 2000);
    m_comboDataProfile = named(new QComboBox(general), "comboDataProfile");
    Place(m_comboDataProfile, 2280, 630, 5400);
    // Mirrors the combo row for row with each .ns3 file's name. ChosenSerialProfile and
    // ChosenFileName are given both controls.
    m_listDataProfile = named(new QListWidget(general), "listDataProfile");
    m_listDataProfile->hide();
    m_listDataProfile->setEnabled(false);
    label(general, "lblSerialQVTSource", QStringLiteral("Current QVT Source:"), 240, 1020, 2000);
    m_txtSerialQVTSource = textBox(general, "txtSerialQVTSource", 2280, 990, 5400);

    QGroupBox* presets =
        frame(page, "fraNetworkMasterBCD",
              QStringLiteral("Network Masters and matching QVT Sources (also via Hardware BCD)"),
              120, 1920, 3255);
    m_presets = named(new uNetworkMasterPresets(presets), "grdNMBCD");
    Place(m_presets, 120, 300, 7720, 2835);

    QGroupBox* qvt =
        frame(page, "fraQVTDetails", QStringLiteral("QVT Computer Details:"), 120, 5280, 1095);
    label(qvt, "lblQVTServer", QStringLiteral("Computer/TCP-IP Address:"), 240, 300, 2700);
    m_txtQVTServer = textBox(qvt, "txtQVTServer", 3000, 270, 3000);
    label(qvt, "lblQVTPort", QStringLiteral("Connect using:"), 240, 660, 2700);
    m_comboQVTPort = named(new QComboBox(qvt), "comboQVTPort");
    Place(m_comboQVTPort, 3000, 630, 1800);

    m_cmdOK = named(new QPushButton(QStringLiteral("OK"), this), "cmdOK");
    Place(m_cmdOK, 5640, 7080, 1215, 375);
    m_cmdOK->setDefault(true);
    m_cmdCancel = named(new QPushButton(QStringLiteral("Cancel"), this), "cmdCancel");
    Place(m_cmdCancel, 6960, 7080, 1215, 375);
    m_presets->SetHostOkButton(m_cmdOK);
    connect(m_cmdOK, &QPushButton::clicked, this, [this] { OkClicked(); });
    connect(m_cmdCancel, &QPushButton::clicked, this, &frmSettings::reject);

    // All three text boxes pass through eventFilter, which selects their whole text on focus.
    for (QLineEdit* box : {m_txtStationName, m_txtQVTServer, m_txtSerialQVTSource})
        box->installEventFilter(this);
}

void frmSettings::Load() {
    m_txtStationName->setText(m_settings.StationName());
    m_txtQVTServer->setText(m_settings.QVTServerName());
    m_comboQVTPort->clear();
    for (int port = 1; port <= kPorts; ++port)
        m_comboQVTPort->addItem(QStringLiteral("Port ") + QString::number(port));
    // A stored offset the list cannot show leaves no port chosen, so OK asks for one.
    const int port = m_settings.QVTControlPort();
    // Port n is stored as n and shown at index n - 1, so port 3 selects "Port 3" at index 2. A
    // stored 0 or anything above kPorts selects nothing.
    m_comboQVTPort->setCurrentIndex(port >= 1 && port <= kPorts ? port - 1 : -1);
    m_presets->LoadFrom(m_settings.NetworkControl());
    loadSerialProfiles();
    m_txtSerialQVTSource->setText(m_settings.NetworkControl().QVTFileSource().SourceLocation());
    m_tbsSettings->setCurrentIndex(0);
}

// Lists the .ns3 files in the split ini file's folder, sorted by name regardless of case. Each
// file's [General] ProfileName is shown, or "No Name Found" when it has none. The stored profile
// file name is matched regardless of case; with no match nothing is selected, and validation then
// asks for one.
void frmSettings::loadSerialProfiles() {
    m_comboDataProfile->clear();
    m_listDataProfile->clear();
    const QDir profiles(IFileUtility::GetFolderPart(m_settings.SplitIniFile()));
    const QStringList files =
        profiles.entryList({QStringLiteral("*.ns3")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    int selected = -1;
    for (const QString& file : files) {
        IniFile profile(profiles.filePath(file));
        profile.load();
        m_comboDataProfile->addItem(profile.readString(QStringLiteral("General"),
                                                       QStringLiteral("ProfileName"),
                                                       QStringLiteral("No Name Found")));
        m_listDataProfile->addItem(file);
        if (file.compare(m_settings.NetworkControl().SerialProfileName(), Qt::CaseInsensitive) == 0)
            selected = m_listDataProfile->count() - 1;
    }
    m_comboDataProfile->setCurrentIndex(selected);
}

// The first text the settings files cannot hold, the chosen serial profile's file name
// included.
std::optional<UnstorableText> frmSettings::unstorableText() const {
    return FindUnstorableText(this, {ChosenSerialProfile(m_comboDataProfile, m_listDataProfile)});
}

// Returns the first problem found, or an empty string. Texts the settings files cannot hold are
// checked before the required fields. A Tavrin preset must have no address, and a Tavrin network
// or serial preset must have one. A serial preset 2 left blank gives "You have not specified a
// Network Name for Network Master 2 (BCD)".
QString frmSettings::ValidationMessage() const {
    if (const auto unstorable = unstorableText())
        return unstorable->Message;
    if (m_txtStationName->text().trimmed().isEmpty())
        return QStringLiteral("You must enter a Split Name");
    if (m_txtQVTServer->text().trimmed().isEmpty() || m_comboQVTPort->currentIndex() < 0)
        return QStringLiteral("You must enter a Computer address and Port Number for QVT");
    if (m_comboDataProfile->currentIndex() < 0)
        return QStringLiteral("You must select the Serial Profile to use for Serial Control");
    for (int n = 1; n <= uNetworkMasterPresets::kPresets; ++n) {
        const std::int32_t mode = m_presets->Mode(n);
        const bool hasAddress = !m_presets->Address(n).trimmed().isEmpty();
        if (mode == nmTavrin && hasAddress)
            return QStringLiteral("You cannot specify a Network Name for Network Master ") +
                   QString::number(n) + QStringLiteral(" (BCD) set to 'Tavrin'");
        if ((mode == nmTavrinNetwork || mode == nmSerial) && !hasAddress)
            return QStringLiteral("You have not specified a Network Name for Network Master ") +
                   QString::number(n) + QStringLiteral(" (BCD)");
    }
    return QString();
}

// On failure the message is shown and the dialog stays open. Focus moves only when the cause was
// unstorable text. The message is returned so a caller can see why OK did nothing.
QString frmSettings::OkClicked() {
    const QString message = ValidationMessage();
    if (!message.isEmpty()) {
        MessageBox::show(message, MessageBox::Buttons::Ok, MessageBox::Icon::Exclamation);
        if (const auto unstorable = unstorableText())
            unstorable->Holder->setFocus();
        return message;
    }
    // Names are stored without the blanks around them: a master or server name with a
    // stray blank would never match or resolve.
    m_settings.SetStationName(m_txtStationName->text().trimmed());
    m_settings.SetQVTServerName(m_txtQVTServer->text().trimmed());
    // The combo index is turned back into a port number: index 2 stores port 3.
    m_settings.SetQVTControlPort(static_cast<std::int16_t>(m_comboQVTPort->currentIndex() + 1));
    cNetworkControl& control = m_settings.NetworkControl();
    for (int n = 1; n <= uNetworkMasterPresets::kPresets; ++n) {
        const auto index = static_cast<std::int16_t>(n);
        const std::int32_t mode = m_presets->Mode(n);
        control.SetMasterHWBCDMode(index, mode);
        control.SetMasterHWBCDAddress(index, m_presets->Address(n).trimmed());
        // Only serial presets keep a QVT source; every other mode stores an empty one.
        control.SetMasterHWBCDQVTSource(index,
                                        mode == nmSerial ? m_presets->QVTSource(n) : QString());
    }
    control.SetSerialProfileName(ChosenFileName(m_comboDataProfile, m_listDataProfile));
    control.QVTFileSource().SetSourceLocation(m_txtSerialQVTSource->text());
    m_cancelled = false;
    hide();
    done(QDialog::Accepted);
    return QString();
}

// Escape and the title-bar close also reach QDialog::reject through this override, so every way
// out other than OK marks the dialog cancelled.
void frmSettings::reject() {
    m_cancelled = true;
    QDialog::reject();
}

bool frmSettings::eventFilter(QObject* watched, QEvent* event) {
    // A box taking the focus selects its whole text, so typing replaces it.
    if (event->type() == QEvent::FocusIn) {
        if (auto* box = qobject_cast<QLineEdit*>(watched))
            QTimer::singleShot(0, box, &QLineEdit::selectAll);
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace controller
