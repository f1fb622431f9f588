// The split window's command server and QVT link.
#include "frmSplitDisplay.h"

#include "ColourValue.h"
#include "ISplitWindowHost.h"
#include "MessageBox.h"
#include "cSplit.h"
#include "cSplitCommandServer.h"
#include "cSplitQVTLink.h"
#include "uElidedLabel.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>

// Both links are built over the same split list and host. Server status text goes straight into
// the remote panel and refreshes the captions. The filter on the remote panel lets eventFilter
// turn a click there into the remote list. The other methods here use m_server and m_qvt without a
// null check, so this must run first.
void frmSplitDisplay::createLinks() {
    m_server = std::make_unique<cSplitCommandServer>(m_splits, m_host);
    m_qvt = std::make_unique<cSplitQVTLink>(m_splits, m_host);
    connect(m_server.get(), &cSplitCommandServer::RemoteStatusChanged, this,
            [this](const QString& text) {
                m_remotePanel->setText(text);
                statusCaptionsChanged();
            });
    connect(m_qvt.get(), &cSplitQVTLink::StatusChanged, this, &frmSplitDisplay::showQVTStatus);
    m_remotePanel->installEventFilter(this);
}

// The null checks let this run even when createLinks never did; it stops both links but keeps the
// objects.
void frmSplitDisplay::shutLinks() {
    if (m_server)
        m_server->StopListening();
    if (m_qvt)
        m_qvt->Disconnect();
}

void frmSplitDisplay::setupCommandServer() {
    // The split is handed over before Setup, so the server is set up for the split now shown.
    m_server->SetSplit(m_split);
    m_server->Setup();
}

void frmSplitDisplay::showRemoteError() {
    // Only a non-empty error replaces the panel text; with no error the last status stays.
    if (m_server->RemoteErrorText().isEmpty())
        return;
    m_remotePanel->setText(QStringLiteral(" Remote Error: ") + m_server->RemoteErrorText());
    statusCaptionsChanged();
}

void frmSplitDisplay::showQVTStatus() {
    m_pnlQVTStatus->setText(m_qvt->StatusText());
    m_qvtStatusColour = m_qvt->StatusColour();
    QPalette palette = m_pnlQVTStatus->palette();
    palette.setColor(QPalette::Window, ColourValue::ToQColor(m_qvtStatusColour));
    m_pnlQVTStatus->setPalette(palette);
    // Without autofill the Window colour set in the palette is not painted behind the text.
    m_pnlQVTStatus->setAutoFillBackground(true);
    statusCaptionsChanged();
}

void frmSplitDisplay::SetRemoteMacroRunner(IRemoteMacroRunner* runner) {
    m_server->SetRemoteMacroRunner(runner);
}

void frmSplitDisplay::ConnectToQVT() {
    // As with the command server, the split is set before the connection is made.
    m_qvt->SetSplit(m_split);
    m_qvt->ConnectToQVT();
}

void frmSplitDisplay::SendCurrentLogItemInformation(int destination) {
    m_server->SendCurrentLogItemInformation(destination);
}

int frmSplitDisplay::QVTLinkState() const {
    return m_qvt->State();
}

bool frmSplitDisplay::SendToQVT(const QString& message) {
    return m_qvt->SendMessage(message);
}

bool frmSplitDisplay::SendCurrentInfoToQVT() {
    return m_qvt->SendCurrentInfoToQVT();
}

bool frmSplitDisplay::SendCurrentDisplayInformation(int destination, bool forceSend) {
    return m_server->SendCurrentDisplayInformation(destination, forceSend);
}

// Only left-button releases are taken, and each one handled returns true so the panel sees no more
// of it. The future-log panel opens the log view only while m_split is set, and the remote panel
// shows the server's remote list. Every other event goes to the base filter.
bool frmSplitDisplay::eventFilter(QObject* watched, QEvent* event) {
    const bool leftRelease = event->type() == QEvent::MouseButtonRelease &&
                             static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
    if (leftRelease && watched == m_pnlFutureLogStatus && m_split) {
        m_host.ViewLogSplit(m_split->SplitNumber());
        return true;
    }
    if (leftRelease && watched == m_remotePanel) {
        MessageBox::show(m_server->RemoteListText(), MessageBox::Buttons::Ok,
                         MessageBox::Icon::Information);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
