// The split window's command server and QVT link.
#include "frmSplitDisplay.h"

#include "ISplitWindowHost.h"
#include "cSplit.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>

void frmSplitDisplay::createLinks() {}

void frmSplitDisplay::shutLinks() {}

void frmSplitDisplay::setupCommandServer() {}

void frmSplitDisplay::showRemoteError() {}

void frmSplitDisplay::SetRemoteMacroRunner(IRemoteMacroRunner*) {}

void frmSplitDisplay::ConnectToQVT() {}

void frmSplitDisplay::SendCurrentLogItemInformation(int) {}

int frmSplitDisplay::QVTLinkState() const {
    return 0;
}

bool frmSplitDisplay::SendToQVT(const QString&) {
    return false;
}

bool frmSplitDisplay::SendCurrentInfoToQVT() {
    return false;
}

bool frmSplitDisplay::SendCurrentDisplayInformation(int, bool) {
    return false;
}

bool frmSplitDisplay::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_pnlFutureLogStatus && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && m_split) {
        m_host.ViewLogSplit(m_split->SplitNumber());
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
