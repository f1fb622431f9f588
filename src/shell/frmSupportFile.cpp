/*
 * Builds a dialog that gathers what goes into a support file: an ID, a reason, date ranges for
 * advert logs and play logs, Solvane information and a list of carts whose audio is included. The
 * check-box handlers keep the date pickers, the cart list and their buttons enabled only where
 * they apply. The constructor calls those handlers once after setting defaults. An event filter
 * treats the reason placeholder specially and filters keys typed into the ID. Closing is refused
 * while m_busy is set, unless no one is there to answer, in which case the work is stopped
 * instead. The status panel shows progress, and Stop only raises m_stopRequested.
 */
#include "frmSupportFile.h"

#include "Clock.h"
#include "ColourValue.h"
#include "IFormUtility.h"
#include "IGeneralUtility.h"
#include "IPlayoutGeneral.h"
#include "MessageBox.h"
#include "frmGoodInputBox.h"
#include "frmZipStatus.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

void warn(const QString& text) {
    MessageBox::show(text, MessageBox::Buttons::Ok, MessageBox::Icon::Exclamation);
}

// Filling the background automatically is needed for the new colour to be painted at all.
void setBackground(QWidget* widget, QPalette::ColorRole role, quint32 colour) {
    QPalette palette = widget->palette();
    palette.setColor(role, ColourValue::ToQColor(colour));
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

// Dates are shown day first, for example 31/01/2024, and a calendar pops up for picking.
QDateEdit* datePicker(const QDate& date) {
    auto* picker = new QDateEdit(date);
    picker->setCalendarPopup(true);
    picker->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    return picker;
}

// The button shows only an icon, so the tip also serves as its accessible name.
QToolButton* pictureButton(QStyle::StandardPixmap picture, const QString& tip) {
    auto* button = new QToolButton;
    button->setIcon(button->style()->standardIcon(picture));
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    return button;
}

} // namespace

// The check is case-insensitive and looks for the placeholder anywhere in the text.
bool frmSupportFile::holdsPlaceholder(const QString& text) {
    return text.contains(QLatin1String(kReasonPlaceholder), Qt::CaseInsensitive);
}

// Returns the text before the first '-', so "123-News" gives "123"; text with no '-' is returned
// whole.
QString frmSupportFile::cartOf(const QString& entry) {
    return entry.section(QLatin1Char('-'), 0, 0);
}

frmSupportFile::frmSupportFile(cSplits* splits, IPlayoutGeneral* playout, quint32 backColour,
                               QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint),
      m_splits(splits), m_playout(playout) {
    setWindowTitle(QStringLiteral("Create Brackwell Support File"));
    buildWidgets();
    setBackground(this, QPalette::Window, backColour);
    setBackground(tbsOptions->widget(0), QPalette::Window, backColour);
    m_zipStatus = new frmZipStatus(this);
    connect(m_zipStatus, &frmZipStatus::CancelPressed, this, &frmSupportFile::cmdStop_Click);
    connectGenerator();

    txtReason->setPlainText(QLatin1String(kReasonPlaceholder));
    // Both date ranges default to yesterday through today.
    const QDate today = Clock::now().date();
    for (QDateEdit* start : {dtpAdLogsStartDate, dtpPlayLogsStartDate})
        start->setDate(today.addDays(-1));
    for (QDateEdit* end : {dtpAdLogsEndDate, dtpPlayLogsEndDate})
        end->setDate(today);
    chkAdLogFiles->setChecked(true);
    chkPlayLogFiles->setChecked(true);
    chkSolvane->setChecked(true);
    // setChecked does not emit clicked, so the handlers are called here to bring the dependent
    // controls into line with the defaults.
    chkAdLogFiles_Click();
    chkPlayLogFiles_Click();
    chkSendCart_Click();
    HideProgressPanel();
}

frmSupportFile::~frmSupportFile() = default;

void frmSupportFile::buildWidgets() {
    tbsOptions = new QTabWidget;
    auto* page = new QWidget;
    tbsOptions->addTab(page, QStringLiteral("Support File"));
    auto* pageLayout = new QVBoxLayout(page);

    auto* idRow = new QHBoxLayout;
    auto* lblSupportIDDesc = new QLabel(QStringLiteral("Brackwell Support &ID:"));
    txtSupportID = new QLineEdit;
    txtSupportID->setFont(QFont(QStringLiteral("Courier New")));
    txtSupportID->setMaximumWidth(140);
    txtSupportID->installEventFilter(this);
    lblSupportIDDesc->setBuddy(txtSupportID);
    idRow->addWidget(lblSupportIDDesc);
    // The ID is typed between the fixed "[BRK" and "]" labels, so the user enters only the part
    // inside.
    idRow->addWidget(new QLabel(QStringLiteral("[BRK")));
    idRow->addWidget(txtSupportID);
    idRow->addWidget(new QLabel(QStringLiteral("]")));
    idRow->addStretch();
    pageLayout->addLayout(idRow);

    fraReason = new QGroupBox(QStringLiteral("&Reason for sending Support File:"));
    txtReason = new QTextEdit;
    txtReason->setAcceptRichText(false);
    txtReason->setTabChangesFocus(true);
    txtReason->installEventFilter(this);
    auto* reasonLayout = new QVBoxLayout(fraReason);
    reasonLayout->addWidget(txtReason);
    // The reason box is the only stretching part of the page, so it takes the spare height.
    pageLayout->addWidget(fraReason, 1);

    pageLayout->addWidget(buildInformation());

    pnlStatus = new QFrame;
    static_cast<QFrame*>(pnlStatus)->setFrameStyle(QFrame::Panel | QFrame::Raised);
    // Strong focus lets ShowProgressPanel move focus onto the panel.
    pnlStatus->setFocusPolicy(Qt::StrongFocus);
    lblStatus = new QLabel;
    prgProgress = new QProgressBar;
    prgProgress->setRange(0, 100);
    cmdStop = new QPushButton(QStringLiteral("Stop"));
    connect(cmdStop, &QPushButton::clicked, this, &frmSupportFile::cmdStop_Click);
    auto* statusLayout = new QHBoxLayout(pnlStatus);
    statusLayout->addWidget(lblStatus, 1);
    statusLayout->addWidget(prgProgress, 2);
    statusLayout->addWidget(cmdStop);
    pageLayout->addWidget(pnlStatus);

    cmdEditPerson = new QPushButton(QStringLiteral("Edit Personal Details"));
    connect(cmdEditPerson, &QPushButton::clicked, this, &frmSupportFile::cmdEditPerson_Click);
    cmdMakeFile = new QPushButton(QStringLiteral("Make File"));
    cmdMakeFile->setDefault(true);
    connect(cmdMakeFile, &QPushButton::clicked, this, &frmSupportFile::cmdMakeFile_Click);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdEditPerson);
    buttons->addStretch();
    buttons->addWidget(cmdMakeFile);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tbsOptions);
    layout->addLayout(buttons);
    resize(560, 560);
}

QWidget* frmSupportFile::buildInformation() {
    fraInformation = new QGroupBox(QStringLiteral("Information to include:"));
    auto* grid = new QGridLayout(fraInformation);
    // The rows use the same columns: the box in column 0, then the start label and picker, then
    // the end label and picker in columns 1 to 4. The pickers start with a null date, and the
    // constructor fills in real dates.
    const auto dateRow = [grid](int row, QCheckBox* box, QLabel*& startLabel, QDateEdit*& start,
                                QLabel*& endLabel, QDateEdit*& end) {
        startLabel = new QLabel(QStringLiteral("Start Date:"));
        endLabel = new QLabel(QStringLiteral("End Date:"));
        start = datePicker(QDate());
        end = datePicker(QDate());
        grid->addWidget(box, row, 0);
        grid->addWidget(startLabel, row, 1);
        grid->addWidget(start, row, 2);
        grid->addWidget(endLabel, row, 3);
        grid->addWidget(end, row, 4);
    };
    chkAdLogFiles = new QCheckBox(QStringLiteral("Send Advert Log and Reconciliation Files"));
    dateRow(0, chkAdLogFiles, lblAdLogsStartDateDesc, dtpAdLogsStartDate, lblAdLogsEndDateDesc,
            dtpAdLogsEndDate);
    chkPlayLogFiles = new QCheckBox(QStringLiteral("Send Cart Play Log Files"));
    dateRow(1, chkPlayLogFiles, lblPlayLogsStartDateDesc, dtpPlayLogsStartDate,
            lblPlayLogsEndDateDesc, dtpPlayLogsEndDate);
    chkSolvane = new QCheckBox(QStringLiteral("Send Solvane Information"));
    grid->addWidget(chkSolvane, 2, 0, 1, 5);
    chkSendCart = new QCheckBox(QStringLiteral("Include audio for carts:"));
    // The check box is aligned to the top so it lines up with the first row of the cart list
    // beside it.
    grid->addWidget(chkSendCart, 3, 0, Qt::AlignTop);

    listCarts = new QListWidget;
    listCarts->setMaximumHeight(90);
    cmdAddCart = pictureButton(QStyle::SP_FileDialogNewFolder, QStringLiteral("Add a cart"));
    cmdRemoveCart = pictureButton(QStyle::SP_TrashIcon, QStringLiteral("Remove the cart"));
    auto* cartButtons = new QVBoxLayout;
    cartButtons->addWidget(cmdAddCart);
    cartButtons->addWidget(cmdRemoveCart);
    cartButtons->addStretch();
    grid->addWidget(listCarts, 3, 1, 1, 3);
    grid->addLayout(cartButtons, 3, 4);

    connect(chkAdLogFiles, &QCheckBox::clicked, this, &frmSupportFile::chkAdLogFiles_Click);
    connect(chkPlayLogFiles, &QCheckBox::clicked, this, &frmSupportFile::chkPlayLogFiles_Click);
    connect(chkSendCart, &QCheckBox::clicked, this, &frmSupportFile::chkSendCart_Click);
    connect(listCarts, &QListWidget::currentRowChanged, this, &frmSupportFile::listCarts_Click);
    connect(cmdAddCart, &QToolButton::clicked, this, &frmSupportFile::cmdAddCart_Click);
    connect(cmdRemoveCart, &QToolButton::clicked, this, &frmSupportFile::cmdRemoveCart_Click);
    return fraInformation;
}

// Control rules ------------------------------------------------------------------------------

void frmSupportFile::chkAdLogFiles_Click() {
    followCheckBox(chkAdLogFiles, {dtpAdLogsStartDate, dtpAdLogsEndDate},
                   {lblAdLogsStartDateDesc, lblAdLogsEndDateDesc});
}

void frmSupportFile::chkPlayLogFiles_Click() {
    followCheckBox(chkPlayLogFiles, {dtpPlayLogsStartDate, dtpPlayLogsEndDate},
                   {lblPlayLogsStartDateDesc, lblPlayLogsEndDateDesc});
}

// A picker is enabled only when its box is both checked and enabled. The labels copy the start
// picker's state, so they grey out together with the pickers.
void frmSupportFile::followCheckBox(const QCheckBox* box, const std::array<QDateEdit*, 2>& pickers,
                                    const std::array<QLabel*, 2>& labels) {
    for (QDateEdit* picker : pickers)
        picker->setEnabled(box->isChecked() && box->isEnabled());
    // The labels follow the start picker.
    for (QLabel* label : labels)
        label->setEnabled(pickers[0]->isEnabled());
}

void frmSupportFile::chkSendCart_Click() {
    listCarts->setEnabled(chkSendCart->isChecked());
    // The list's base colour follows its enabled state, so a disabled list looks like button face.
    setBackground(listCarts, QPalette::Base,
                  listCarts->isEnabled() ? ColourValue::kWindowBackground
                                         : ColourValue::kButtonFace);
    cmdAddCart->setEnabled(listCarts->isEnabled());
    // Enabling or disabling the list can change whether Remove applies, so Remove is checked
    // again.
    listCarts_Click();
}

void frmSupportFile::listCarts_Click() {
    // Remove needs a selected row in an enabled list.
    cmdRemoveCart->setEnabled(listCarts->currentRow() >= 0 && listCarts->isEnabled());
}

bool frmSupportFile::eventFilter(QObject* watched, QEvent* event) {
    // On entering the reason, a placeholder text is selected whole so that typing replaces it.
    // Make File stops being the default button while the reason has focus and becomes the default
    // again when focus leaves.
    if (watched == txtReason) {
        if (event->type() == QEvent::FocusIn) {
            if (holdsPlaceholder(txtReason->toPlainText()))
                txtReason->selectAll();
            cmdMakeFile->setDefault(false);
        } else if (event->type() == QEvent::FocusOut) {
            cmdMakeFile->setDefault(true);
        }
    } else if (watched == txtSupportID) {
        if (event->type() == QEvent::FocusIn)
            IFormUtility::SelectAllText(txtSupportID);
        if (event->type() == QEvent::KeyPress) {
            const QString text = static_cast<QKeyEvent*>(event)->text();
            // The key is eaten when it is one printable character (code 32 or above) and
            // FilterKeyPress returns 0. Control keys and anything else fall through to the base
            // filter.
            return text.size() == 1 && text.at(0).unicode() >= 32 &&
                   IGeneralUtility::FilterKeyPress(text.at(0).unicode(), 1) == 0;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Returns true when the close must be refused. When no one is there to answer, it stops the work
// instead and lets the close go on.
bool frmSupportFile::refusedWhileBusy() {
    if (!m_busy)
        return false;
    // Nobody is there to read why (the program is ending): the work stops instead, and the
    // window closes while it winds down, keeping nothing it made.
    if (MessageBox::IsUnattended()) {
        cmdStop_Click();
        return false;
    }
    warn(QStringLiteral(
        "You cannot close this window while a support file is being generated/uploaded"));
    return true;
}

// Escape reaches reject rather than closeEvent, so both paths go through the same busy check.
void frmSupportFile::reject() {
    if (!refusedWhileBusy())
        QDialog::reject();
}

void frmSupportFile::closeEvent(QCloseEvent* event) {
    if (refusedWhileBusy()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// Carts --------------------------------------------------------------------------------------

void frmSupportFile::cmdAddCart_Click() {
    IPlayoutAudio* store = m_playout ? m_playout->Audio() : nullptr;
    if (!store)
        return;
    QString typed;
    if (modGoodInputBox::GoodInputBox(
            QStringLiteral("Enter the Cart number that you want to include in the Support File"),
            QStringLiteral("Add Cart"), QString(), int(store->HighestCart().trimmed().size()),
            typed, this, QString(), true, ColourValue::kButtonFace))
        return;
    const QString cart = typed.trimmed();
    if (!store->IsValidCart(typed)) {
        warn(QStringLiteral("You must enter a valid Cart to include in the Support File"));
        return;
    }
    for (int row = 0; row < listCarts->count(); ++row) {
        // Carts are compared as numbers, so "0012" counts as a duplicate of "12".
        if (cartOf(listCarts->item(row)->text()).trimmed().toLongLong() == cart.toLongLong()) {
            warn(QStringLiteral("Cart %1 is already added to the list").arg(cart));
            return;
        }
    }
    const HDItemPtr item = store->GetItem(typed, 3);
    if (!item) {
        warn(QStringLiteral("Cart %1 could not be read from the Solvane").arg(cart));
        return;
    }
    // A negative audio length marks an empty cart.
    if (item->AudioLength() < 0) {
        warn(QStringLiteral("Cart %1 is empty so it cannot be included in the Support File")
                 .arg(cart));
        return;
    }
    // Entries take the form "cart-title", which cartOf splits again. The new entry is selected so
    // Remove applies to it at once.
    listCarts->addItem(typed + QLatin1Char('-') + item->Title());
    listCarts->scrollToBottom();
    listCarts->setCurrentRow(listCarts->count() - 1);
    listCarts_Click();
}

void frmSupportFile::cmdRemoveCart_Click() {
    const int row = listCarts->currentRow();
    if (row < 0)
        return;
    delete listCarts->takeItem(row);
    // The selection stays at the same index or moves to the new last row. For example, removing
    // row 2 of 3 selects row 1, and removing the only row gives -1, meaning no selection.
    listCarts->setCurrentRow(std::clamp(row, -1, listCarts->count() - 1));
    listCarts_Click();
}

void frmSupportFile::cmdEditPerson_Click() {
    showContactDialog();
}

bool frmSupportFile::showContactDialog() {
    if (stopping())
        return false;
    // The contact dialog reports through the confirmed out-parameter; while stopping, the dialog
    // is not shown and false is returned.
    bool confirmed = false;
    m_generator.ContactDetails().ShowContactDialog(true, ColourValue::kButtonFace, confirmed);
    return confirmed;
}

// Status panel -------------------------------------------------------------------------------

void frmSupportFile::ShowProgressPanel(const QString& text) {
    // Each showing starts the bar at 0 and re-enables Stop, which an earlier stop may have
    // disabled.
    lblStatus->setText(text);
    prgProgress->setValue(0);
    cmdStop->setEnabled(true);
    pnlStatus->setVisible(true);
    pnlStatus->setFocus();
}

void frmSupportFile::HideProgressPanel() {
    pnlStatus->setVisible(false);
    lblStatus->clear();
    prgProgress->setValue(0);
    cmdStop->setEnabled(true);
}

void frmSupportFile::cmdStop_Click() {
    // Nothing is halted here. The button is disabled so it cannot be pressed twice, and
    // m_stopRequested is left for the running work to notice.
    cmdStop->setEnabled(false);
    m_stopRequested = true;
    lblStatus->setText(QStringLiteral("Stopping..."));
}
