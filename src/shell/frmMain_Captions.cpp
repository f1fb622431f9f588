/*
 * Builds the main window's status-bar captions for the network master link, the connected slaves,
 * logging health and audio output. masterText picks a text and colour from the network control's
 * master mode and the link states that the network master window reports; when there is no such
 * window it uses default link states and counts of zero. setMasterStatus and setStatusPanelText
 * write a label only when its text or colour differs, and add one to m_captionWrites for each
 * change actually made. Status panels are looked up by object name under m_statusMain, so a key
 * with no matching QLabel is ignored. StatusPanelClicked acts only for the "netslaves" panel and
 * lists each slave in a message box.
 */
#include "frmMain.h"

#include "ColourValue.h"
#include "MessageBox.h"
#include "ShellGlobals.h"
#include "TavrinNet3_FN.h"
#include "bwGeneral.h"
#include "cNetworkControl.h"
#include "cPlayers.h"
#include "cSettings.h"
#include "cSplits.h"

#include <QLabel>
#include <QStatusBar>

namespace {

constexpr quint32 kGreen = 65280;
constexpr quint32 kYellow = 65535;
constexpr quint32 kRed = 255;
constexpr quint32 kBlack = 0;

struct MasterText {
    QString text;
    quint32 colour = kBlack;
};

// Returns an empty caption when serial is disabled; otherwise serial modes 0, 1 and 2 name the
// remote address, the TCP port or the Com port, and each case gets a trailing space before it is
// returned.
MasterText serialMasterText(const cNetworkControl& network,
                            const INetworkMasterWindow::LinkStates& links) {
    if (!network.SerialEnabled())
        return {};
    MasterText master;
    switch (network.SerialMode()) {
    case 0:
        master = {QStringLiteral("Serial: ") + network.SerialRemoteAddress(),
                  links.SerialConnected ? kGreen : kRed};
        break;
    case 1:
        // In TCP mode any open connection gives kGreen even while listening; kYellow only when
        // listening with no connections, and kRed otherwise.
        master = {QStringLiteral("Serial: TCP ") + QString::number(network.SerialPortNumber()),
                  links.SerialConnections > 0 ? kGreen
                  : links.SerialListening     ? kYellow
                                              : kRed};
        break;
    case 2:
        master = {QStringLiteral("Serial: Com") + QString::number(network.SerialPortNumber()),
                  links.SerialActive ? kGreen : kRed};
        break;
    default:
        break;
    }
    master.text += QLatin1Char(' ');
    return master;
}

// Chooses the caption from the master mode: 0 is unconfigured, 1 reads the playout state, 2 the
// remote link, and 3 hands over to the serial caption; any other mode gives an empty text with
// kBlack.
MasterText masterText(const cNetworkControl& network,
                      const INetworkMasterWindow::LinkStates& links) {
    switch (network.MasterMode()) {
    case 0:
        return {QStringLiteral("(Not Configured)"), ColourValue::kButtonFace};
    case 1:
        // PlayoutState is tested as bits with the value 2 checked first, so a state of 3 reports
        // "Connected to" the client, 1 alone reports no connection, and 0 reports off.
        if (links.PlayoutState & 2)
            return {QStringLiteral("Connected to ") + links.PlayoutClientName, kGreen};
        if (links.PlayoutState & 1)
            return {QStringLiteral("(No Tavrin Connection)"), kYellow};
        return {QStringLiteral("(Off)"), kRed};
    case 2:
        if (links.RemoteConnected)
            return {QStringLiteral("Connected to ") + network.MasterAddress(), kGreen};
        if (links.RemoteActive)
            return {QStringLiteral("Not connected to ") + network.MasterAddress(), kYellow};
        return {QStringLiteral("(Off)"), kRed};
    case 3:
        return serialMasterText(network, links);
    default:
        return {};
    }
}

} // namespace

void frmMain::UpdateNetMasterCaption() {
    if (!m_splits)
        return;
    const cNetworkControl& network = m_splits->Settings().NetworkControl();
    const INetworkMasterWindow* master = networkMaster();
    // A missing master window leaves every link flag false and every count zero, so the caption
    // falls to its off or unconfigured text.
    const INetworkMasterWindow::LinkStates links =
        master ? master->GetLinkStates() : INetworkMasterWindow::LinkStates{};
    const MasterText caption = masterText(network, links);
    setMasterStatus(QStringLiteral(" Master: ") + caption.text, caption.colour);

    // The slave panel stays "(Not Configured)" unless slave connections are allowed, even when a
    // master window exists.
    QString slaves = QStringLiteral("Slaves: (Not Configured)");
    if (network.AllowSlaveConnections()) {
        const int count = master ? master->GetNumberSlavesConnected() : 0;
        const int splits = master ? master->GetNumberSplitsConnected(false) : 0;
        slaves = QStringLiteral("Slaves: %1  (Splits: %2)").arg(count).arg(splits);
    }
    setStatusPanelText(QStringLiteral("netslaves"), slaves);
}

void frmMain::setMasterStatus(const QString& caption, quint32 colour) {
    // Colour and text are compared separately: a call that changes both adds two to
    // m_captionWrites, and a call that changes neither repaints nothing.
    if (colour != m_masterColour) {
        m_masterColour = colour;
        QPalette palette = m_pnlMasterStatus->palette();
        palette.setColor(QPalette::Window, ColourValue::ToQColor(colour));
        m_pnlMasterStatus->setPalette(palette);
        ++m_captionWrites;
    }
    if (caption != m_pnlMasterStatus->text()) {
        m_pnlMasterStatus->setText(caption);
        ++m_captionWrites;
    }
}

QString frmMain::MasterStatusCaption() const {
    return m_pnlMasterStatus->text();
}

void frmMain::UpdateLoggingCaption() {
    if (!m_splits)
        return;
    // A record that could not be written is not "OK" until one is written again, nor while
    // error log lines wait in memory for room on the disk.
    const QString problem = m_splits->RecordProblem();
    const qsizetype waiting = m_splits->WaitingErrorLogLines();
    const QString debugLogRefusal = bwGeneral::DebugLogRefusal();
    const bool logging = m_splits->Settings().GenerateLogFiles();
    QString caption = QStringLiteral("Logging OK");
    // Only one cause is shown, in this order: logging off, then lines waiting, then a record
    // problem, then a debug log refusal. With logging on, 3 lines waiting and a record problem,
    // the caption is "Logging FAILED (3 waiting)".
    if (!logging)
        caption = QStringLiteral("Logging OFF!");
    else if (waiting > 0)
        caption = QStringLiteral("Logging FAILED (%1 waiting)").arg(waiting);
    else if (!problem.isEmpty())
        caption = QStringLiteral("Logging FAILED");
    else if (!debugLogRefusal.isEmpty())
        caption = QStringLiteral("Debug log FAILED");
    setStatusPanelText(QStringLiteral("logging"), caption);
    // The tooltip gathers every cause regardless of which one the caption shows; with none, the
    // joined text is empty, which clears any earlier tooltip.
    QStringList tip;
    if (!problem.isEmpty())
        tip.append(problem);
    if (waiting > 0)
        tip.append(
            QStringLiteral("%1 error log lines wait in memory for room on the disk").arg(waiting));
    if (!debugLogRefusal.isEmpty())
        tip.append(debugLogRefusal);
    if (auto* panel = m_statusMain->findChild<QLabel*>(QStringLiteral("logging")))
        panel->setToolTip(tip.join(QLatin1Char('\n')));
}

void frmMain::setStatusPanelText(const QString& key, const QString& text) {
    auto* panel = m_statusMain->findChild<QLabel*>(key);
    if (panel && panel->text() != text) {
        panel->setText(text);
        ++m_captionWrites;
    }
}

QString frmMain::StatusPanelText(const QString& key) const {
    const auto* panel = m_statusMain->findChild<QLabel*>(key);
    return panel ? panel->text() : QString();
}

QString frmMain::AudioOutputCaption() const {
    // A global player object that is not a cPlayers, or one without an engine, reads as having no
    // players.
    const auto* players = dynamic_cast<const cPlayers*>(gPlayers.get());
    if (!players || !players->Engine())
        return QStringLiteral("Audio: (no players)");
    if (players->Engine()->IsSilent())
        return QStringLiteral("Audio: silent output (no sound server)");
    // A lost sound device is checked only when the engine is not already silent, so a silent
    // engine always reports the missing sound server.
    return players->Engine()->HasFailedOutput()
               ? QStringLiteral("Audio: silent output (sound device lost)")
               : QStringLiteral("Audio: sound device");
}

void frmMain::UpdateAudioCaption() {
    setStatusPanelText(QStringLiteral("audio"), AudioOutputCaption());
}

void frmMain::StatusPanelClicked(const QString& key) {
    if (key != QLatin1String("netslaves"))
        return;
    QString list;
    int counted = 0;
    const INetworkMasterWindow* master = networkMaster();
    // Slots are numbered from 1 to GetConnectionSlotCount inclusive; with no master window the
    // loop does not run and the "no Slaves" message is shown.
    for (int slot = 1; master && slot <= master->GetConnectionSlotCount(); ++slot) {
        const INetworkMasterWindow::ConnectionInfo info = master->GetConnectionSlotInfo(slot);
        // Slots with no application name, or that are not network computers, are neither listed
        // nor counted.
        if (info.AppName.isEmpty() || !info.IsNetworkComputer)
            continue;
        ++counted;
        list += QStringLiteral("Slave: ") + info.ConnectionName + QLatin1Char('\n') +
                QStringLiteral(" --> ") + info.AppName + QStringLiteral(" v") + info.Version +
                QStringLiteral(" (Number Slaves: ") + QString::number(info.SlavesCount) +
                QStringLiteral(", Total Number Splits:") + QString::number(info.SplitsCount) +
                QStringLiteral(")\n\n");
    }
    if (counted > 0)
        MessageBox::show(
            QStringLiteral("There are currently %1 Slaves connected:\n\n").arg(counted) + list,
            MessageBox::Buttons::Ok, MessageBox::Icon::Information, TavrinNet3_FN::kProgramTitle);
    else
        MessageBox::show(QStringLiteral("There are no Slaves currently connected."),
                         MessageBox::Buttons::Ok, MessageBox::Icon::Information);
}
