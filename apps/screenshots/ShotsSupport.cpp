// The support file window and the small windows of the common library: the packing progress,
// the test-command counter and the automatic logon reminder.
#include "Screenshots.h"

#include "ColourValue.h"
#include "RegistryStore.h"
#include "SupportContactDetails.h"
#include "frmAutoLogon.h"
#include "frmCommTest.h"
#include "frmSupportContactDetails.h"
#include "frmSupportFile.h"
#include "frmZipStatus.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTextEdit>

namespace {

constexpr quint32 kBackground = ColourValue::kButtonFace;

} // namespace

// Filled in as an operator would before Make File: a reason, the ID support gave, two carts.
TAVRIN_SCREENSHOT("support-file") {
    frmSupportFile window(nullptr, nullptr, kBackground);
    window.txtSupportID->setText(QStringLiteral("4711"));
    window.txtReason->setPlainText(
        QStringLiteral("The second split stopped after the 10:00 break and did not cue the next."));
    window.chkSendCart->click();
    window.listCarts->addItems({QStringLiteral("0042-Spring Sale"), QStringLiteral("1001-Bread")});
    window.listCarts->setCurrentRow(1);
    window.show();
    Screenshots::RunEvents(100);
    return Screenshots::Save(window, QStringLiteral("support-file"));
}

TAVRIN_SCREENSHOT("support-contact") {
    SupportContactDetails details;
    details.Name = QStringLiteral("Ann Operator");
    details.Organisation = QStringLiteral("Radio Test");
    details.Email = QStringLiteral("ann@station.example");
    frmSupportContactDetails dialog(details, kBackground);
    dialog.show();
    Screenshots::RunEvents(100);
    return Screenshots::Save(dialog, QStringLiteral("support-contact"));
}

// Half-way through packing a support file.
TAVRIN_SCREENSHOT("zip-status") {
    frmZipStatus status;
    status.setWindowTitle(QStringLiteral("Zipping - Support File"));
    status.lblMinor->setText(QStringLiteral("AD250311_A.log"));
    status.SetMinorProgress(70);
    status.SetMajorProgress(45);
    status.show();
    Screenshots::RunEvents(100);
    return Screenshots::Save(status, QStringLiteral("zip-status"));
}

// After three test codes from the control source.
TAVRIN_SCREENSHOT("comm-test") {
    frmCommTest counter;
    for (int code = 0; code < 3; ++code)
        counter.IncrementCount();
    counter.show();
    Screenshots::RunEvents(100);
    return Screenshots::Save(counter, QStringLiteral("comm-test"));
}

TAVRIN_SCREENSHOT("auto-logon") {
    RegistryStore::machine().writeString(
        QStringLiteral("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon"),
        QStringLiteral("DefaultUserName"), QStringLiteral("studio"));
    frmAutoLogon dialog;
    dialog.show();
    Screenshots::RunEvents(100);
    return Screenshots::Save(dialog, QStringLiteral("auto-logon"));
}
