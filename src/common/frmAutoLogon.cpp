/*
 * Runs the automatic-logon reminder dialog and keeps its settings in the local-machine registry.
 * The constructor builds the controls, grows them to fit their texts, and then loads the switch,
 * user and domain from the Winlogon key and the reminder flag from kReminderKey. "Don't show this
 * window again" writes its flag as soon as it is clicked. OK writes the switch, user and domain
 * and closes. ShouldDisplay reads the same two values without a window, and its callers use it to
 * decide whether to show the dialog.
 */
#include "frmAutoLogon.h"

#include "IGeneralUtility.h"
#include "IRegistryUtility.h"
#include "LocalisationFN.h"
#include "uHoverButton.h"

#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include <algorithm>

namespace {

// Integer division: any fraction of a pixel is dropped.
constexpr int px(int twips) {
    return twips / IGeneralUtility::kTwipsPerPixel;
}
// Room for the line that says why no password is kept.
constexpr int kNoteTwips = 255;

constexpr auto kMachine = IRegistryUtility::Root::LocalMachine;

QString winlogon(const char* valueName) {
    return IRegistryUtility::ReadText(kMachine, QString::fromLatin1(frmAutoLogon::kWinlogonKey),
                                      QString::fromLatin1(valueName));
}

// The switch as Windows keeps it: the number value of its text.
int autoAdminLogon() {
    // The clamp keeps the rounded number inside int range before the cast. Example: a text of "1"
    // gives 1, and "2" gives 2, the greyed state in load.
    return static_cast<int>(LocalisationFN::RoundHalfEven(
        std::clamp(LocalisationFN::LeadingNumber(winlogon("AutoAdminLogon")), -1e9, 1e9)));
}

// A missing value reads as 0, which leaves the reminder on.
int noReminder() {
    return IRegistryUtility::ReadNumber(kMachine, QString::fromLatin1(frmAutoLogon::kReminderKey),
                                        QStringLiteral("NoReminder"), 0);
}

QLabel* captionAt(const QString& text, QWidget* parent, int left, int top) {
    auto* label = new QLabel(text, parent);
    label->move(px(left), px(top));
    label->adjustSize();
    return label;
}

// Every box sits in the same column and has the same size; only its top changes.
QLineEdit* boxAt(QWidget* parent, int top) {
    auto* box = new QLineEdit(parent);
    box->setGeometry(px(1080), px(top), px(3375), px(285));
    return box;
}

} // namespace

frmAutoLogon::frmAutoLogon(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setWindowTitle(QStringLiteral("Windows Automatic Logon"));
    // The window and the frame are made taller by kNoteTwips to hold the line about the password.
    setFixedSize(px(4845), px(3195 + kNoteTwips));
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSizeF(8.25);
    setFont(font);
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    buildControls();
    load();
}

void frmAutoLogon::buildControls() {
    Label1 = new QLabel(
        QStringLiteral("It has been detected that this PC is not setup to automatically logon to "
                       "Windows(tm) when it starts. If this is because you are using a Novell "
                       "logon client then you can ignore this message.  Otherwise please enter "
                       "the details below."),
        this);
    Label1->setGeometry(px(120), px(120), px(4575), px(855));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setWordWrap(true);

    fraAutoLogon = new QGroupBox(this);
    fraAutoLogon->setGeometry(px(120), px(1140), px(4575), px(1455 + kNoteTwips));
    Label2 = captionAt(QStringLiteral("Username:"), fraAutoLogon, 180, 300);
    txtUsername = boxAt(fraAutoLogon, 300);
    Label3 = captionAt(QStringLiteral("Password:"), fraAutoLogon, 180, 660);
    txtPassword = boxAt(fraAutoLogon, 660);
    txtPassword->setEchoMode(QLineEdit::Password);
    // chkAutomaticLogon_Click enables only the user and domain boxes, so this box stays disabled.
    txtPassword->setEnabled(false);
    lblNoPassword =
        new QLabel(QStringLiteral("No password is kept: the display manager logs on without one."),
                   fraAutoLogon);
    lblNoPassword->setGeometry(px(1080), px(960), px(3375), px(kNoteTwips));
    lblNoPassword->setWordWrap(true);
    lblDomainDesc = captionAt(QStringLiteral("Domain:"), fraAutoLogon, 180, 1020 + kNoteTwips);
    txtDomain = boxAt(fraAutoLogon, 1020 + kNoteTwips);

    // Made after the frame so that it sits on its top edge as its title.
    chkAutomaticLogon = new QCheckBox(QStringLiteral("Automatically Logon"), this);
    chkAutomaticLogon->setGeometry(px(240), px(1080), px(1755), px(315));
    // Filling its own background, the check box hides the frame's top border behind its text.
    chkAutomaticLogon->setAutoFillBackground(true);

    cmdOK = new uHoverButton(this);
    cmdOK->SetCaption(QStringLiteral("OK"));
    cmdOK->setGeometry(px(3480), px(2700 + kNoteTwips), px(1215), px(375));
    cmdOK->setDefault(true);
    chkShowAgain = new QCheckBox(QStringLiteral("Don't show this window again "), this);
    chkShowAgain->setGeometry(px(180), px(2760 + kNoteTwips), px(2475), px(255));

    connect(chkAutomaticLogon, &QCheckBox::clicked, this, &frmAutoLogon::chkAutomaticLogon_Click);
    connect(chkShowAgain, &QCheckBox::clicked, this, &frmAutoLogon::chkShowAgain_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmAutoLogon::cmdOK_Click);
    // Only these two boxes select their whole text on focus; the password box is left out.
    for (QLineEdit* box : {txtUsername, txtDomain})
        box->installEventFilter(this);
    // Runs only after every control exists, because it moves controls that lie below the texts it
    // grows.
    fitTexts();
}

void frmAutoLogon::fitTexts() {
    const auto extraHeight = [](QLabel* label) {
        // Grows a wrapped label to the height its text needs at its present width and returns the
        // growth. A text that already fits gives 0.
        const int extra = std::max(0, label->heightForWidth(label->width()) - label->height());
        label->resize(label->width(), label->height() + extra);
        return extra;
    };
    const auto moveDown = [](QWidget* widget, int by) {
        widget->move(widget->x(), widget->y() + by);
    };
    const auto widen = [](QWidget* widget) {
        widget->resize(std::max(widget->width(), widget->sizeHint().width()), widget->height());
    };
    // Example: if Label1 needs 20 more pixels and the note needs none, the frame and its check box
    // move down 20, OK and the show-again box move down 20, and the window grows by 20.
    const int intro = extraHeight(Label1);
    const int note = extraHeight(lblNoPassword);
    for (QWidget* below : {static_cast<QWidget*>(lblDomainDesc), static_cast<QWidget*>(txtDomain)})
        moveDown(below, note);
    fraAutoLogon->setGeometry(fraAutoLogon->x(), fraAutoLogon->y() + intro, fraAutoLogon->width(),
                              fraAutoLogon->height() + note);
    moveDown(chkAutomaticLogon, intro);
    for (QWidget* below : {static_cast<QWidget*>(cmdOK), static_cast<QWidget*>(chkShowAgain)})
        moveDown(below, intro + note);
    widen(chkAutomaticLogon);
    widen(chkShowAgain);
    setFixedSize(width(), height() + intro + note);
}

void frmAutoLogon::load() {
    // 2 is the greyed state; any other number that is not 0 counts as on.
    const int logon = autoAdminLogon();
    chkAutomaticLogon->setCheckState(logon == 0   ? Qt::Unchecked
                                     : logon == 2 ? Qt::PartiallyChecked
                                                  : Qt::Checked);
    // Called directly so that the boxes' enabled state matches the loaded switch; setCheckState
    // emits no clicked signal.
    chkAutomaticLogon_Click();
    txtUsername->setText(winlogon("DefaultUserName"));
    txtDomain->setText(winlogon("DefaultDomainName"));
    // A non-zero stored flag shows the box checked, meaning the reminder is already off.
    chkShowAgain->setChecked(noReminder() != 0);
}

bool frmAutoLogon::ShouldDisplay() {
    // A greyed switch (2) is not 0, so it also keeps the dialog from showing.
    return autoAdminLogon() == 0 && noReminder() == 0;
}

void frmAutoLogon::chkAutomaticLogon_Click() {
    // A greyed switch counts as off for the boxes: only a full check enables them.
    const bool on = chkAutomaticLogon->checkState() == Qt::Checked;
    txtUsername->setEnabled(on);
    txtDomain->setEnabled(on);
}

void frmAutoLogon::chkShowAgain_Click() {
    // The flag is written on each click, not at OK, so it is kept even when the dialog is closed
    // another way.
    IRegistryUtility::WriteNumber(kMachine, QString::fromLatin1(kReminderKey),
                                  QStringLiteral("NoReminder"), chkShowAgain->isChecked() ? 1 : 0);
}

void frmAutoLogon::cmdOK_Click() {
    const QString key = QString::fromLatin1(kWinlogonKey);
    // Maps the check state back to the stored number. A read value of 5 showed as checked, so
    // after OK it is stored as 1.
    const int state = chkAutomaticLogon->checkState() == Qt::Checked            ? 1
                      : chkAutomaticLogon->checkState() == Qt::PartiallyChecked ? 2
                                                                                : 0;
    IRegistryUtility::WriteText(kMachine, key, QStringLiteral("AutoAdminLogon"),
                                QString::number(state));
    IRegistryUtility::WriteText(kMachine, key, QStringLiteral("DefaultUsername"),
                                txtUsername->text().trimmed());
    IRegistryUtility::WriteText(kMachine, key, QStringLiteral("DefaultDomainName"),
                                txtDomain->text().trimmed());
    accept();
}

bool frmAutoLogon::eventFilter(QObject* watched, QEvent* event) {
    // The whole text selected on entry, after the click that gave the focus has placed the
    // cursor.
    if (event->type() == QEvent::FocusIn)
        if (auto* box = qobject_cast<QLineEdit*>(watched))
            QTimer::singleShot(0, box, &QLineEdit::selectAll);
    return QDialog::eventFilter(watched, event);
}
