// The Network Control tab: what this computer takes its orders from, and the custom serial or
// TCP control source.
#include "frmSettings.h"

#include "IFormUtility.h"
#include "PrivateProfile.h"
#include "SettingsControls.h"
#include "bwGeneral.h"
#include "cNetworkControl.h"
#include "cQVTFileSource.h"
#include "cSettings.h"
#include "uNetworkMasterPresets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>

using namespace SettingsControls;

namespace {

// This is the highest TCP port number, and validPort rejects anything above it.
constexpr int kHighestPort = 65535;
// loadNetworkControl fills the serial port combo with Com 1 to Com 16 and gives each entry its
// number as item data.
constexpr int kComPorts = 16;

// Creates a named radio button on parent and places it at the given left, top and width, in the
// same units as every other Place call on this tab.
QRadioButton* option(QWidget* parent, const char* name, const QString& caption, int left, int top,
                     int width) {
    auto* result = named(new QRadioButton(caption, parent), name);
    Place(result, left, top, width);
    return result;
}

// Only a whole number from 1 to 65535 is accepted, so 0, 70000 and 80.5 are all refused. It takes
// a double because both callers first parse text into a number.
bool validPort(double port) {
    return port > 0 && port <= kHighestPort && isWholeNumber(port);
}

} // namespace

// Only builds and wires the widgets, and loadNetworkControl fills in the values later. The signals
// are connected at the end, so none of the setup calls above them (such as addItems or
// setCurrentIndex) can run a handler.
void frmSettings::buildNetworkTab(QWidget* page) {
    QGroupBox* master =
        frame(page, "fraNetworkMaster", QStringLiteral("Network Control"), 120, 360, 1875);
    m_optNetMasterNone = option(master, "optNetMasterNone",
                                QStringLiteral("Do not use a 'Network Master'"), 240, 300, 6000);
    m_optNetMasterTavrin =
        option(master, "optNetMasterTavrin",
               QStringLiteral("Allow Tavrin v3.5 to connect to this computer as it's 'On-Air' "
                              "'Network Master'"),
               240, 660, 6000);
    m_cmdNetMasterTavrinPort =
        named(new QPushButton(QStringLiteral("Select Port"), master), "cmdNetMasterTavrinPort");
    Place(m_cmdNetMasterTavrinPort, 6360, 630, 1335, 345);
    m_optNetMasterTavNet =
        option(master, "optNetMasterTavNet",
               QStringLiteral("Connect to a computer running 'Tavrin Network' :"), 240, 1020, 3800);
    m_txtNetworkMaster = textBox(master, "txtNetworkMaster", 4080, 1020, 3600);
    watch(m_txtNetworkMaster, KeyFilter::NoBlanks);
    m_optNetMasterSerial =
        option(master, "optNetMasterSerial",
               QStringLiteral("Use the Custom Serial Control (see below)"), 240, 1380, 6000);

    m_frameUseSerial = frame(page, "frameUseSerial", QString(), 120, 2280, 3915);
    m_chkSerialEnabled =
        named(new QCheckBox(QStringLiteral("Use Custom Serial Control from RS232 or TCP/IP"), page),
              "chkSerialEnabled");
    // The checkbox is parented to the page rather than the frame and sits 300 above the frame's
    // top, so it stays usable when serialEnabledClicked disables the frame. Auto-fill paints its
    // background over the frame's border line.
    Place(m_chkSerialEnabled, 120, 2280 - 300, 4095);
    m_chkSerialEnabled->setAutoFillBackground(true);
    QGroupBox* serial = m_frameUseSerial;
    m_lblSerialProfileDesc =
        label(serial, "lblSerialProfileDesc", QStringLiteral("Serial Profile:"), 240, 360, 1200);
    m_comboDataProfile = named(new QComboBox(serial), "comboDataProfile");
    Place(m_comboDataProfile, 1500, 330, 4200);
    // loadSerialProfiles adds one entry per .ns3 file to both this list and the combo, so row i of
    // this hidden list is the file behind combo entry i.
    m_listDataProfile = named(new QListWidget(serial), "listDataProfile");
    m_listDataProfile->hide();
    m_listDataProfile->setEnabled(false);
    m_chkSerialQVTSource =
        named(new QCheckBox(QStringLiteral("QVT Source:"), serial), "chkSerialQVTSource");
    Place(m_chkSerialQVTSource, 240, 780, 1260);
    m_txtSerialQVTSource = textBox(serial, "txtSerialQVTSource", 1500, 780, 6200);
    watch(m_txtSerialQVTSource, KeyFilter::None);
    m_optSerialRemoteTCP = option(
        serial, "optSerialRemoteTCP",
        QStringLiteral("Connect to a remote TCP/IP address to recieve Commands"), 240, 1260, 6000);
    m_lblSerialRemoteAddressDesc = label(serial, "lblSerialRemoteAddressDesc",
                                         QStringLiteral("TCP/IP Address:"), 600, 1620, 1300);
    m_txtSerialRemoteAddress = textBox(serial, "txtSerialRemoteAddress", 1950, 1620, 2800);
    m_lblSerialRemoteAddressDesc2 = label(serial, "lblSerialRemoteAddressDesc2",
                                          QStringLiteral("ie remotehost:1234"), 4850, 1620, 2000);
    m_optSerialTCPPort = option(
        serial, "optSerialTCPPort",
        QStringLiteral("Commands will be sent to a TCP Port on this computer"), 240, 2040, 6000);
    m_lblSerialTCPPort =
        label(serial, "lblSerialTCPPort", QStringLiteral("TCP/IP Port:"), 600, 2400, 1300);
    m_txtSerialTCPPort = textBox(serial, "txtSerialTCPPort", 1950, 2400, 900);
    m_optSerialCOMMPort = option(
        serial, "optSerialCOMMPort",
        QStringLiteral("Commands will be sent to a Serial Port on this computer"), 240, 2820, 6000);
    m_lblSerialPortDesc =
        label(serial, "lblSerialPortDesc", QStringLiteral("Serial Port:"), 600, 3180, 1000);
    m_comboSerialPort = named(new QComboBox(serial), "comboSerialPort");
    Place(m_comboSerialPort, 1650, 3180, 1200);
    m_lblSerialSettingsDesc =
        label(serial, "lblSerialSettingsDesc", QStringLiteral("Settings:"), 3000, 3180, 800);
    m_txtSerialSettings = textBox(serial, "txtSerialSettings", 3850, 3180, 1300);
    m_lblSerialExample =
        label(serial, "lblSerialExample", QStringLiteral("ie 9600,n,8,1"), 5250, 3180, 1200);
    m_lblSerialHandshakingDesc =
        label(serial, "lblSerialHandshakingDesc", QStringLiteral("Handshaking:"), 600, 3540, 1000);
    m_comboSerialHandshaking = named(new QComboBox(serial), "comboSerialHandshaking");
    Place(m_comboSerialHandshaking, 1650, 3540, 3200);
    // Handshaking is stored as the row number, so the order of these four entries matters:
    // loadNetworkControl and dataProfileChosen select by index, and saveNetwork writes
    // currentIndex.
    m_comboSerialHandshaking->addItems(
        {QStringLiteral("None"), QStringLiteral("Hardware (XON/XOFF)"), QStringLiteral("RTS/CTS"),
         QStringLiteral("RTS/CTS + Hardware (XON/XOFF)")});
    // Starts with nothing chosen, so for a COM port link checkSerial demands an explicit choice.
    m_comboSerialHandshaking->setCurrentIndex(-1);

    // Both the option turning off and the one turning on emit toggled, and each emission re-runs
    // the enabling of the address box and port button.
    for (QRadioButton* button :
         {m_optNetMasterNone, m_optNetMasterTavrin, m_optNetMasterTavNet, m_optNetMasterSerial})
        connect(button, &QRadioButton::toggled, this, &frmSettings::masterOptionClicked);
    connect(m_cmdNetMasterTavrinPort, &QPushButton::clicked, this,
            &frmSettings::SelectTavrinControlPort);
    connect(m_chkSerialEnabled, &QCheckBox::toggled, this, &frmSettings::serialEnabledClicked);
    connect(m_chkSerialQVTSource, &QCheckBox::toggled, this, &frmSettings::serialQVTSourceClicked);
    for (QRadioButton* button : {m_optSerialRemoteTCP, m_optSerialTCPPort, m_optSerialCOMMPort})
        connect(button, &QRadioButton::toggled, this, &frmSettings::serialLinkClicked);
    // Choosing a profile copies that profile's serial settings and handshaking into the COM port
    // fields.
    connect(m_comboDataProfile, &QComboBox::currentIndexChanged, this,
            &frmSettings::dataProfileChosen);
}

// The order matters. loadSerialProfiles selects the stored profile first, which pulls that
// profile's settings into the COM fields through dataProfileChosen. For a COM port link, the
// stored settings and handshaking then overwrite them. Enabling is settled last by
// serialEnabledClicked.
void frmSettings::loadNetworkControl() {
    const cNetworkControl& control = m_settings.NetworkControl();
    // Kept in a member because no widget shows it: only SelectTavrinControlPort changes it, and
    // saveNetwork writes it back.
    m_tavrinControlPort = control.MasterTavrinControlPort();
    switch (control.MasterMode()) {
    case nmTavrin:
        m_optNetMasterTavrin->setChecked(true);
        break;
    case nmTavrinNetwork:
        m_optNetMasterTavNet->setChecked(true);
        break;
    case nmSerial:
        m_optNetMasterSerial->setChecked(true);
        break;
    // Any other stored mode, nmNone included, shows as "no Network Master".
    default:
        m_optNetMasterNone->setChecked(true);
        break;
    }
    m_txtNetworkMaster->setText(control.MasterAddress().trimmed());
    // Called directly because setChecked emits toggled only when the state changes, so an option
    // that is already checked would leave the enabling stale.
    masterOptionClicked();

    m_presets->LoadFrom(control);
    loadSerialProfiles();

    // The QVT checkbox is ticked exactly when a location is stored; an empty location means no QVT
    // source.
    m_txtSerialQVTSource->setText(control.QVTFileSource().SourceLocation());
    m_chkSerialQVTSource->setChecked(!control.QVTFileSource().SourceLocation().isEmpty());
    serialQVTSourceClicked();

    // Rebuilt on every load. The item data holds the port number, so the stored port is found by
    // its data rather than by row.
    m_comboSerialPort->clear();
    for (int port = 1; port <= kComPorts; ++port)
        m_comboSerialPort->addItem(QStringLiteral("Com ") + QString::number(port), port);
    // No port is selected unless the stored mode is a COM port.
    m_comboSerialPort->setCurrentIndex(-1);

    switch (control.SerialMode()) {
    case smTCPClient:
        m_optSerialRemoteTCP->setChecked(true);
        m_txtSerialRemoteAddress->setText(control.SerialRemoteAddress().trimmed());
        break;
    case smTCPListen:
        m_optSerialTCPPort->setChecked(true);
        m_txtSerialTCPPort->setText(QString::number(control.SerialPortNumber()));
        break;
    case smCOMPort:
        m_optSerialCOMMPort->setChecked(true);
        m_comboSerialPort->setCurrentIndex(
            IFormUtility::FindByItemData(m_comboSerialPort, control.SerialPortNumber()));
        // A stored handshaking value at or past the list's end (for example 4 with four entries)
        // leaves nothing selected, so checkSerial will ask for one.
        m_comboSerialHandshaking->setCurrentIndex(control.SerialCommHandshaking() <
                                                          m_comboSerialHandshaking->count()
                                                      ? control.SerialCommHandshaking()
                                                      : -1);
        m_txtSerialSettings->setText(control.SerialCommSettings());
        break;
    // Any other serial mode leaves all three link options unchecked, and serialLinkClicked then
    // disables every link field.
    default:
        break;
    }
    // Set after the link fields and then handled explicitly, because toggled does not fire when
    // the state is unchanged. serialEnabledClicked also re-runs serialQVTSourceClicked and
    // serialLinkClicked.
    m_chkSerialEnabled->setChecked(control.SerialEnabled());
    serialEnabledClicked();
}

// Each *.ns3 file in the profile folder, in file-name order, adds its [General] ProfileName to the
// combo, or "No Name Found" when that key is missing. The stored profile is matched against the
// file names, ignoring case.
void frmSettings::loadSerialProfiles() {
    const QString folder = profileFolder();
    bwGeneral::WriteDebugLog(
        QStringLiteral("Reading ns3 files from ") + folder + QStringLiteral("/*.ns3"), 5);
    const QString chosen = m_settings.NetworkControl().SerialProfileName();
    const QStringList files =
        QDir(folder).entryList({QStringLiteral("*.ns3")}, QDir::Files, QDir::Name);
    // Stays -1 when no file matches the stored profile, which leaves no profile chosen.
    int stored = -1;
    {
        // Adding the first entry would choose it; only the stored profile is chosen.
        const QSignalBlocker blocker(m_comboDataProfile);
        for (const QString& file : files) {
            m_comboDataProfile->addItem(PrivateProfile::readString(
                QStringLiteral("General"), QStringLiteral("ProfileName"),
                QStringLiteral("No Name Found"), folder + QLatin1Char('/') + file));
            m_listDataProfile->addItem(file);
            // If several file names differ only in case, the last match wins.
            if (file.compare(chosen, Qt::CaseInsensitive) == 0)
                stored = m_comboDataProfile->count() - 1;
        }
        // Undoes the automatic choice of the first entry while signals are still blocked.
        m_comboDataProfile->setCurrentIndex(-1);
    }
    // Done after the blocker is released, so this change does reach dataProfileChosen.
    if (stored >= 0)
        m_comboDataProfile->setCurrentIndex(stored); // brings in the profile's port settings
}

// The address box is enabled only for Tavrin Network, and the port button only for the Tavrin
// option.
void frmSettings::masterOptionClicked() {
    IFormUtility::EnableControl(m_txtNetworkMaster, m_optNetMasterTavNet->isChecked());
    m_cmdNetMasterTavrinPort->setEnabled(m_optNetMasterTavrin->isChecked());
}

// The Serial master option and the whole serial frame follow the checkbox. Both sub-handlers run
// here, so their controls turn off with it and come back in the right state when it is ticked
// again.
void frmSettings::serialEnabledClicked() {
    const bool enabled = m_chkSerialEnabled->isChecked();
    m_optNetMasterSerial->setEnabled(enabled);
    m_frameUseSerial->setEnabled(enabled);
    m_chkSerialQVTSource->setEnabled(enabled);
    serialQVTSourceClicked();
    m_optSerialCOMMPort->setEnabled(enabled);
    m_optSerialRemoteTCP->setEnabled(enabled);
    m_optSerialTCPPort->setEnabled(enabled);
    serialLinkClicked();
    m_comboDataProfile->setEnabled(enabled);
    m_lblSerialProfileDesc->setEnabled(enabled);
}

// Both boxes must be ticked, so ticking QVT Source while serial control is off still leaves the
// path disabled.
void frmSettings::serialQVTSourceClicked() {
    IFormUtility::EnableControl(m_txtSerialQVTSource, m_chkSerialQVTSource->isChecked() &&
                                                          m_chkSerialEnabled->isChecked());
}

// A link's fields are enabled only while serial control is on and that link's option is checked.
// With no link chosen, every field is disabled.
void frmSettings::serialLinkClicked() {
    const bool enabled = m_chkSerialEnabled->isChecked();
    const bool remote = enabled && m_optSerialRemoteTCP->isChecked();
    const bool listen = enabled && m_optSerialTCPPort->isChecked();
    const bool com = enabled && m_optSerialCOMMPort->isChecked();
    m_lblSerialRemoteAddressDesc->setEnabled(remote);
    m_lblSerialRemoteAddressDesc2->setEnabled(remote);
    IFormUtility::EnableControl(m_txtSerialRemoteAddress, remote);
    m_lblSerialTCPPort->setEnabled(listen);
    IFormUtility::EnableControl(m_txtSerialTCPPort, listen);
    for (QWidget* label :
         std::initializer_list<QWidget*>{m_lblSerialPortDesc, m_lblSerialSettingsDesc,
                                         m_lblSerialExample, m_lblSerialHandshakingDesc})
        label->setEnabled(com);
    IFormUtility::EnableControl(m_comboSerialPort, com);
    IFormUtility::EnableControl(m_txtSerialSettings, com);
    IFormUtility::EnableControl(m_comboSerialHandshaking, com);
}

// A chosen profile brings in the port settings and handshaking it suggests; where it has
// none, the current ones stay.
void frmSettings::dataProfileChosen() {
    // An empty file name changes nothing.
    const QString chosen = ChosenFileName(m_comboDataProfile, m_listDataProfile);
    if (chosen.isEmpty())
        return;
    const QString file = profileFolder() + QLatin1Char('/') + chosen;
    // The current text is the fallback, so a profile without [Serial] Settings leaves the field as
    // it is.
    m_txtSerialSettings->setText(PrivateProfile::readString(
        QStringLiteral("Serial"), QStringLiteral("Settings"), m_txtSerialSettings->text(), file));
    // The current index is likewise the fallback. A stored value outside 0..3, such as 7, clears
    // the selection to -1.
    const int handshaking =
        PrivateProfile::readInt(QStringLiteral("Serial"), QStringLiteral("Handshaking"),
                                m_comboSerialHandshaking->currentIndex(), file);
    m_comboSerialHandshaking->setCurrentIndex(
        handshaking >= 0 && handshaking < m_comboSerialHandshaking->count() ? handshaking : -1);
}

// Shows the current port as the starting text. m_tavrinControlPort changes only when the box is
// not cancelled and the entry passes validPort.
void frmSettings::SelectTavrinControlPort() {
    QString text = QString::number(m_tavrinControlPort);
    const bool cancelled =
        m_inputBox(QStringLiteral("Enter the TCP/IP Port number used to accept connections from "
                                  "Tavrin:\n\n(Default is 6969)"),
                   QStringLiteral("Select Tavrin Control Port"), text, 5);
    // A cancelled box, or a value that is not a whole port number, keeps the old port: 99999 fits
    // five digits but is refused, while 6969 is kept.
    const double port = ProfileIni::LeadingNumber(text);
    // Five digits allow numbers that are no TCP port.
    if (!cancelled && validPort(port))
        m_tavrinControlPort = roundedTo<std::int32_t>(port);
}

// The checks run in order and stop at the first failure, handing refuse the control that needs
// attention.
bool frmSettings::checkMaster() {
    if (m_optNetMasterTavNet->isChecked() && m_txtNetworkMaster->text().trimmed().isEmpty()) {
        refuse(tabNetworkControl,
               QStringLiteral("You must enter the name or address of the Network Master computer "
                              "running 'Tavrin Network'"),
               true, m_txtNetworkMaster);
        return false;
    }
    // Unticking serial control disables the Serial master option but leaves it checked, so this
    // state can arise.
    if (m_optNetMasterSerial->isChecked() && !m_chkSerialEnabled->isChecked()) {
        refuse(tabNetworkControl,
               QStringLiteral(
                   "You must configure the Serial options to use it as the Network Controller"),
               true, m_chkSerialEnabled);
        return false;
    }
    return true;
}

// With serial control off, nothing is checked. Otherwise the first failing rule wins: a profile is
// always required, and each link option adds rules only for its own fields.
bool frmSettings::checkSerial() {
    if (!m_chkSerialEnabled->isChecked())
        return true;
    QString message;
    if (m_comboDataProfile->currentIndex() < 0)
        message = QStringLiteral("You must select the Serial Profile to use for Serial Control");
    else if (m_optSerialRemoteTCP->isChecked() &&
             m_txtSerialRemoteAddress->text().trimmed().isEmpty())
        message =
            QStringLiteral("You must enter the Name/IP address to connect to for Serial Control");
    else if (m_optSerialTCPPort->isChecked() && !validPort(numericValue(m_txtSerialTCPPort)))
        message =
            QStringLiteral("You must enter the TCP/IP Port Number to listen for Serial Control");
    else if (m_optSerialCOMMPort->isChecked() && m_comboSerialPort->currentIndex() < 0)
        message = QStringLiteral("You must select the Serial Port to use for Serial Control");
    else if (m_optSerialCOMMPort->isChecked() && m_comboSerialHandshaking->currentIndex() < 0)
        message = QStringLiteral(
            "You must select the type of Serial Handshaking to use for Serial Control");
    else if (m_optSerialCOMMPort->isChecked() && numericValue(m_txtSerialSettings) <= 0)
        message = QStringLiteral("You must enter the Serial Port Settings for Serial Control");
    if (message.isEmpty())
        return true;
    refuse(tabNetworkControl, message, true);
    return false;
}

// Writes the form into control. Fields of unselected options keep their old values in control: the
// master address is written only in Tavrin Network mode, and port fields only for the chosen link.
void frmSettings::saveNetwork(cNetworkControl& control) {
    control.SetMasterTavrinControlPort(m_tavrinControlPort);
    if (m_optNetMasterTavrin->isChecked()) {
        control.SetMasterMode(nmTavrin);
    } else if (m_optNetMasterTavNet->isChecked()) {
        control.SetMasterMode(nmTavrinNetwork);
        control.SetMasterAddress(m_txtNetworkMaster->text().trimmed());
    } else if (m_optNetMasterSerial->isChecked()) {
        control.SetMasterMode(nmSerial);
    } else {
        control.SetMasterMode(nmNone);
    }
    m_presets->SaveTo(control);
    control.SetSerialEnabled(m_chkSerialEnabled->isChecked());
    // With no profile chosen, the stored profile name is kept.
    if (const QString profile = ChosenFileName(m_comboDataProfile, m_listDataProfile);
        !profile.isEmpty())
        control.SetSerialProfileName(profile);
    // An unticked QVT box stores an empty location, which loadNetworkControl reads back as
    // unticked.
    control.QVTFileSource().SetSourceLocation(
        m_chkSerialQVTSource->isChecked() ? m_txtSerialQVTSource->text() : QString());
    if (m_optSerialRemoteTCP->isChecked()) {
        control.SetSerialMode(smTCPClient);
        control.SetSerialRemoteAddress(m_txtSerialRemoteAddress->text().trimmed());
    } else if (m_optSerialTCPPort->isChecked()) {
        control.SetSerialMode(smTCPListen);
        // Rounded to std::int32_t. This same field holds the COM port number in COM mode.
        control.SetSerialPortNumber(roundedTo<std::int32_t>(numericValue(m_txtSerialTCPPort)));
    } else if (m_optSerialCOMMPort->isChecked()) {
        control.SetSerialMode(smCOMPort);
        // The item data is the COM number, 1 to 16, not the combo row.
        control.SetSerialPortNumber(m_comboSerialPort->currentData().toInt());
        control.SetSerialCommHandshaking(
            static_cast<std::int16_t>(m_comboSerialHandshaking->currentIndex()));
        control.SetSerialCommSettings(m_txtSerialSettings->text());
    }
}
