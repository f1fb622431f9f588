/*
 * Serves the play-out link: it builds a plain-text status report of every split plus the slave
 * count, and it routes play-out messages to ProcessMessage unless the play-out source is held. It
 * also follows control changes. A grant sets m_hasMaster, pushes the slave summary upward and asks
 * for the current log items. An end releases the play-out hold, dumps cued cart groups and clears
 * m_hasMaster. Each control event ends with captionChanged, so the caption follows the control
 * state.
 */
#include "frmNetworkMaster.h"

#include "INetControlClientInfo.h"
#include "cSplit.h"
#include "cSplits.h"
#include "uComm3.h"

#include <QFileInfo>

namespace {

// Joins name, detail and text with commas for the comm log; a null client gives "(Unknown)".
QString clientText(const INetControlClientInfo* client) {
    if (!client)
        return QStringLiteral("(Unknown)");
    return client->ClientName + QStringLiteral(", ") + client->ClientDetail + QStringLiteral(", ") +
           client->ClientText;
}

} // namespace

QString frmNetworkMaster::PlayoutStatusText() const {
    const QString crlf = QStringLiteral("\r\n");
    // With no splits object the count is zero, so the loop is skipped and only the header and
    // slave count are written.
    const int numberSplits = m_splits ? m_splits->NumberSplits() : 0;
    QString text = QStringLiteral("-Number Splits : %1").arg(numberSplits) + crlf;
    // Splits are numbered from 1 to NumberSplits inclusive; a null split is skipped and gets no
    // section.
    for (int i = 1; i <= numberSplits; ++i) {
        const cSplit* split = m_splits->Split(i);
        if (!split)
            continue;
        text += QStringLiteral("-Split %1 - ").arg(i) + crlf;
        text += QStringLiteral("-Service Name       : ") + split->SplitName() + crlf;
        // Only the file name: a remote client has no business with local folders.
        const QString logFile = QFileInfo(split->CurrentLogFileName()).fileName();
        // When the split has no log items the label reads "Cannot Find" before the file name.
        text += (split->HasLogItems() ? QStringLiteral("-Log File           : ")
                                      : QStringLiteral("-Log File           : Cannot Find ")) +
                logFile + crlf;
        // The server lines appear only for a split that names a server.
        if (!split->QVTServerName().isEmpty()) {
            text += QStringLiteral("-") + crlf;
            text += QStringLiteral("-QVT Server         : ") + split->QVTServerName() + crlf;
            text += QStringLiteral("-QVT Server Port    : %1").arg(split->QVTControlPort()) + crlf;
        }
        text += QStringLiteral("-") + crlf;
        // No current break counts as zero adverts.
        const int adverts = split->CurrentBreak() ? split->CurrentBreak()->Count() : 0;
        text += QStringLiteral("-Next Break  : %1 adverts").arg(adverts) + crlf;
    }
    text += QStringLiteral("-Number Slaves      : %1").arg(m_remote->ConnectionCount()) + crlf;
    return text;
}

void frmNetworkMaster::playoutStatusRequest(QString* text) {
    *text = PlayoutStatusText();
}

void frmNetworkMaster::playoutMessage(const QString& text) {
    // While the play-out source is held, its text is kept in the hold instead of being processed
    // now.
    if (m_heldSources.IsHeld(nrTavrin)) {
        m_heldSources.Keep(nrTavrin, text);
        return;
    }
    ProcessMessage(QStringLiteral("[F:Tavrin]"), text, true, nrTavrin, false);
}

void frmNetworkMaster::playoutGranted(const INetControlClientInfo* client) {
    m_hasMaster = true;
    AddToCommLog(client ? QStringLiteral("NetControl Granted:  ") + clientText(client)
                        : QStringLiteral("NetControl Granted: (Unknown)"));
    SendSlaveSummaryToMaster();
    captionChanged();
    // Once it has control, the play-out system is asked for its current log items, unlogged.
    SendMessageToNetwork(QStringLiteral("GET LOG CURRENTITEMS"), nrTavrin, false);
}

void frmNetworkMaster::playoutDenied(const INetControlClientInfo* client) {
    AddToCommLog(QStringLiteral("NetControl Denied: ") + clientText(client));
    captionChanged();
}

void frmNetworkMaster::playoutEnded(const INetControlClientInfo* client) {
    m_heldSources.Release(nrTavrin);
    AddToCommLog(QStringLiteral("NetControl Ended: ") + clientText(client));
    // Nothing the play-out system cued may be started once it no longer controls.
    if (m_splits)
        m_splits->CartGroupDumpAllCued(true, nrTavrin);
    m_hasMaster = false;
    captionChanged();
}
