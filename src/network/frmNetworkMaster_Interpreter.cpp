/*
 * Interprets one line of the network protocol for the master form. ProcessMessage drops answers,
 * acknowledgements and empty lines, passes only configuration and GET lines once a loop is found,
 * refuses configuration from slaves, relays the line, and then handles ?, SET reports or
 * processCommand; a line that no handler knows goes to QVT. SET reports update a connection's
 * split and slave counts, relay the current items, and check a slave's GUID list for this
 * computer's own GUID, which sets m_loopDetected and shows a warning that does not block. The Send
 * functions build SET SYS, LOG and CG status lines for SendMessageToNetwork.
 */
#include "frmNetworkMaster.h"

#include "CheckedNumber.h"
#include "IGeneralUtility.h"
#include "SplitModelCartGroups.h"
#include "bwGeneral.h"
#include "cNetworkControl.h"
#include "cSettings.h"
#include "cSplits.h"
#include "uComm3.h"
#include "uNetControlServer.h"

#include <cmath>

#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>

#include <exception>
#include <limits>

namespace {

// First words that are carried out here only, never passed on to the other computers.
bool isNeverRelayed(const NetworkLine& line) {
    // Each word is tested with FirstIs against the line's first word.
    for (const char* word :
         {"?", "CFG", "CONFIG", "GET", "REQUEST", "SET", "SYSTEM", "SYS", "CARTGROUP", "CG", "LOG"})
        if (line.FirstIs(word))
            return true;
    return false;
}

// LOG and CG commands travel down the tree; their notifications only go up, one step.
bool isNotification(const NetworkLine& line) {
    for (const char* word : {"EDITED", "DUMPED", "PLAYED", "PLAYENDING", "PLAYCOMPLETE"})
        if (line.SecondIs(word))
            return true;
    return false;
}

} // namespace

bool frmNetworkMaster::ProcessMessage(const QString& messageReference, const QString& strMessage,
                                      bool, std::int32_t sourceReference, bool failNotification) {
    // "*" is the answer to "?", so it is taken as handled before it is logged or relayed.
    if (strMessage == QLatin1String("*"))
        return true;
    AddToCommLog(QStringLiteral("PrcMsg:") + messageReference + QLatin1Char(':') + strMessage);
    if (strMessage.isEmpty())
        return false;
    // A line starting with "+" is logged and counted as handled, but is not parsed or relayed.
    if (strMessage.startsWith(QLatin1Char('+')))
        return true;
    const NetworkLine line = NetworkLine::Parse(strMessage);

    // Once a loop is found only CFG, CONFIG and GET lines get through; every other line is dropped
    // here, before it can be relayed.
    if (m_loopDetected && !line.FirstIs("CFG") && !line.FirstIs("CONFIG") && !line.FirstIs("GET"))
        return false;
    // A failed notification is logged but carried out nowhere and not relayed.
    if (failNotification)
        return false;
    // Configuration is taken from above (the master link, the play-out system) and from the
    // operator, never from a slave.
    if ((line.FirstIs("CFG") || line.FirstIs("CONFIG")) && sourceReference >= nrFirstSlave) {
        AddToCommLog(QStringLiteral("Refused:") + messageReference +
                     QStringLiteral(": configuration from a slave"));
        return false;
    }
    // Relaying comes before handling, so every line that passed the checks goes on, even one that
    // is later unknown here; the result of relayLine is not used.
    relayLine(line, sourceReference);
    if (line.FirstIs("?"))
        return SendMessageToNetwork(QStringLiteral("*"), sourceReference, false);
    if (line.FirstIs("SET"))
        return processSetReport(line, sourceReference, failNotification);

    bool known = false;
    bool result = false;
    try {
        // processCommand sets known; when it stays false, the raw line goes to QVT and counts as
        // handled.
        result = processCommand(line, sourceReference, known);
    } catch (const std::exception& error) {
        // A fault in one line ends that line only.
        bwGeneral::WriteDebugLog(QStringLiteral("ProcessMessage failed on '") + strMessage +
                                 QStringLiteral("': ") + QString::fromLocal8Bit(error.what()));
        return false;
    }
    if (known)
        return result;
    if (m_splits)
        m_splits->SendToQVT(strMessage);
    return true;
}

bool frmNetworkMaster::relayLine(const NetworkLine& line, std::int32_t sourceReference) {
    // LOG, CG and CARTGROUP appear in the never-relayed list, yet as commands they are passed on;
    // a LOG line whose second word is PLAYED is a notification and is held back.
    const bool playoutCommand =
        (line.FirstIs("LOG") || line.FirstIs("CG") || line.FirstIs("CARTGROUP")) &&
        !isNotification(line);
    if (!playoutCommand && isNeverRelayed(line))
        return false;
    const bool sent =
        m_remote->SendData(line.Line + QStringLiteral("\r\n"), nrAll, sourceReference);
    // The computers below start as soon as this one: the line leaves before it is carried out
    // here, not when the event loop next runs.
    if (sent && playoutCommand)
        m_remote->Flush();
    return sent;
}

bool frmNetworkMaster::processSetReport(const NetworkLine& line, std::int32_t sourceReference,
                                        bool failNotification) {
    if (failNotification)
        return false;
    const QString keyword = line.Parameters.value(0).trimmed();
    // References from the master link up have a connection slot that slot() can address.
    const bool hasSlot = sourceReference >= nrMasterLink;
    if (line.SecondIs("LOG") &&
        (keyword.compare(QLatin1String("CURRENTITEMS"), Qt::CaseInsensitive) == 0 ||
         keyword.compare(QLatin1String("CURRENTITEM"), Qt::CaseInsensitive) == 0)) {
        // Current items come from above only.
        if (sourceReference >= nrFirstSlave) {
            AddToCommLog(QStringLiteral("Refused:") + fromTag(sourceReference) +
                         QStringLiteral(": current items from a slave"));
            return false;
        }
        m_remote->SendData(line.Line + QStringLiteral("\r\n"), nrAll, sourceReference);
        if (m_splits)
            m_splits->SetCurrentQVTItems(line.ParameterText);
        return true;
    }
    if (line.SecondIs("SPLITS") &&
        keyword.compare(QLatin1String("COUNTALL"), Qt::CaseInsensitive) == 0) {
        // COUNTALL carries the keyword, a split count and a slave count; each is rounded half away
        // from zero into int16, so 2.5 gives 3, and if either is unreadable or out of range the
        // slot keeps its old counts.
        if (hasSlot && line.Parameters.size() >= 3) {
            const auto splits = CheckedNumber::Whole<std::int16_t>(
                NetworkLine::NumberOf(line.Parameters[1]), CheckedNumber::Rounding::HalfAway);
            const auto slaves = CheckedNumber::Whole<std::int16_t>(
                NetworkLine::NumberOf(line.Parameters[2]), CheckedNumber::Rounding::HalfAway);
            if (splits && slaves) {
                NetworkConnectionInfo& info = slot(sourceReference);
                info.SplitsCount = *splits;
                info.SlavesCount = *slaves;
            }
        }
        // The summary and caption are refreshed even when nothing was stored.
        SendSlaveSummaryToMaster();
        captionChanged();
        return true;
    }
    if (line.SecondIs("SLAVES") &&
        keyword.compare(QLatin1String("GUIDS"), Qt::CaseInsensitive) == 0) {
        // Only a slot marked as a network computer reports GUIDs; from any other the report is
        // accepted and ignored.
        if (!hasSlot || !slot(sourceReference).IsNetworkComputer)
            return true;
        NetworkConnectionInfo& info = slot(sourceReference);
        info.SlaveGUIDs = line.Parameters.value(1);
        const QString own = m_splits ? m_splits->Settings().GUID() : QString();
        // The list is blank-separated, and this computer's own GUID found in it, in any case,
        // means the slave is also above it; otherwise the new list goes upward in the summary.
        const QStringList reported = info.SlaveGUIDs.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (!own.isEmpty() && reported.contains(own, Qt::CaseInsensitive))
            detectLoop(sourceReference);
        else
            SendSlaveSummaryToMaster();
        return true;
    }
    // Any other SET report is accepted with no effect.
    return true;
}

void frmNetworkMaster::detectLoop(std::int32_t sourceReference) {
    // Only the first detection acts; later reports find the flag set and change nothing.
    if (m_loopDetected)
        return;
    // The members above learn of the loop from this last summary, so that every member of a
    // ring stops; after it nothing goes up.
    SendSlaveSummaryToMaster();
    m_loopDetected = true;
    const QString name = slot(sourceReference).ConnectionName;
    AddToCommLog(QStringLiteral("Network loop detected: slave '") + name +
                 QStringLiteral("' is also above this computer"));
    bwGeneral::WriteDebugLog(QStringLiteral("Network loop detected with ") + name);
    m_pnlLoop->show();
    // The form is taken out of the minimised state and shown; raise is skipped on the offscreen
    // platform.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        raise();
    m_loopWarning =
        QStringLiteral("A 'Tavrin Network Loop' has been detected:\n\n Network Slave '") + name +
        QStringLiteral("' is attempting to connect as a Slave but this computer already has a "
                       "connection to it either directly on indirectly as this computers Master."
                       "\n\nALL Network Commands (except those from Corbelline) will now be "
                       "discarded, and no Commands will be sent out until the settings are altered "
                       "to resolve the loop.");
    // Network input never waits for the operator: the warning does not block.
    if (!m_loopBox) {
        // The box is made once, without modality, and is deleted when closed.
        m_loopBox = new QMessageBox(QMessageBox::Warning, windowTitle(), m_loopWarning,
                                    QMessageBox::Ok, this);
        m_loopBox->setAttribute(Qt::WA_DeleteOnClose);
        m_loopBox->setModal(false);
    }
    m_loopBox->setText(m_loopWarning);
    m_loopBox->show();
}

bool frmNetworkMaster::SendNetMasterConfig(std::int32_t destReference) {
    if (!m_splits)
        return false;
    const cNetworkControl& settings = control();
    // The line starts with the master mode as a number, and the fields after it depend on that
    // mode.
    QString text = QStringLiteral("SET SYS NM,") + QString::number(settings.MasterMode());
    switch (settings.MasterMode()) {
    case nmTavrin:
        // In play-out mode the controlling client's name and text follow, or two empty fields when
        // no client controls.
        if (const INetControlClientInfo* client = PlayoutLink().ControllingClient())
            text += QLatin1Char(',') + client->ClientName + QLatin1Char(',') + client->ClientText;
        else
            text += QStringLiteral(",,");
        break;
    case nmTavrinNetwork:
        // In network mode the master's address and port are followed by this computer's address
        // and the port it listens on, or the configured network port when it is not listening.
        text += QStringLiteral(",%1:%2,%3:%4")
                    .arg(settings.MasterAddress())
                    .arg(m_masterPort)
                    .arg(m_remote->LocalAddress())
                    .arg(m_remote->Listening() ? m_remote->ListeningPort() : m_networkPort);
        break;
    case nmSerial:
        // In serial mode fields are added only when serial is enabled: the remote address for a
        // TCP client, the port for a TCP listener, or COM with its number and the encoded comm
        // settings.
        if (!settings.SerialEnabled())
            break;
        if (settings.SerialMode() == smTCPClient)
            text += QLatin1Char(',') + settings.SerialRemoteAddress();
        else if (settings.SerialMode() == smTCPListen)
            text += QLatin1Char(',') + QString::number(settings.SerialPortNumber());
        else if (settings.SerialMode() == smCOMPort)
            text += QStringLiteral(",COM%1,%2")
                        .arg(settings.SerialPortNumber())
                        .arg(IGeneralUtility::EncodeField(settings.SerialCommSettings()));
        break;
    default:
        break;
    }
    return SendMessageToNetwork(text, destReference, false);
}

bool frmNetworkMaster::SendLogStatus(std::int32_t destReference) {
    if (!m_splits)
        return false;
    const auto flag = [](bool value) { return value ? QStringLiteral("1") : QStringLiteral("0"); };
    // Status, the current break's date in ISO form, then near-end, extro-reached and
    // audio-completed flags written as 1 or 0.
    const QString text = QStringLiteral("SET LOG STATUS,%1,%2,%3,%4,%5")
                             .arg(m_splits->LogStatus())
                             .arg(bwGeneral::FormatISODateTime(m_splits->GetCurrentBreakDate()))
                             .arg(flag(m_splits->NearEnd()), flag(m_splits->ReachedExtro()),
                                  flag(m_splits->AudioCompleted()));
    return SendMessageToNetwork(text, destReference, false);
}

bool frmNetworkMaster::SendCartGroupStatus(std::int32_t destReference) {
    if (!m_splits)
        return false;
    namespace CG = SplitModelCartGroups;
    const auto flag = [](bool value) { return value ? QStringLiteral("1") : QStringLiteral("0"); };
    bool sent = false;
    // One status line is sent for each of players 1 and 2; the result returned is that of player
    // 2's send alone.
    for (std::int16_t player = 1; player <= 2; ++player) {
        const QString text = QStringLiteral("SET CG STATUS,%1,%2,%3,%4,%5,%6")
                                 .arg(player)
                                 .arg(CG::Status(*m_splits, player))
                                 .arg(CG::Active(*m_splits, player))
                                 .arg(flag(CG::NearEnd(*m_splits, player)),
                                      flag(CG::ReachedExtro(*m_splits, player)),
                                      flag(CG::AudioCompleted(*m_splits, player)));
        sent = SendMessageToNetwork(text, destReference, false);
    }
    return sent;
}
