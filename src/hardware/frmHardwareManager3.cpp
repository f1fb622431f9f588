/*
 * Shows every line of the hardware cards in a list and lets a tick switch a line by hand. The
 * manager's CardsReloaded signal rebuilds the list with one card row followed by that card's line
 * rows. LinesChanged only refreshes the ticks and status texts, finding each line's row from the
 * index of its card's first line. The flags m_updating, m_unloading and m_wasMinimised are shared
 * by the handlers: the first keeps programmatic check changes from switching lines, the second
 * lets a close through, and the third forces a refresh once the window comes back.
 */
#include "frmHardwareManager3.h"

#include "Hardware3_FN.h"
#include "IHardware3Callback.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTreeWidget>

#include <algorithm>

namespace {

enum Column { colReference, colStatus, colDescription, colAssigned };
// Converts designed twips to pixels by integer division, so 6870 twips become 458 pixels and the
// remainder is dropped.
constexpr int px(int twips) {
    return twips / frmHardwareManager3::kTwipsPerPixel;
}

// Foreground of a line's reference cell, chosen by IsInputLine for the line's direction.
const QColor kInputColour(0xFF, 0, 0);
const QColor kOutputColour(0, 0xFF, 0);

} // namespace

frmHardwareManager3::frmHardwareManager3(QWidget* parent) : QWidget(parent, Qt::Window) {
    setWindowTitle(QStringLiteral("Brackwell Hardware Manager v3"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setWindowIcon(style()->standardIcon(QStyle::SP_DriveNetIcon));
    // Starts at 458 by 432 pixels, and never shrinks below 426 by 335.
    resize(px(6870), px(6480));
    setMinimumSize(px(6390), px(5025));

    m_list = new QTreeWidget(this);
    m_list->setRootIsDecorated(false);
    m_list->setHeaderLabels({QStringLiteral("Ref"), QStringLiteral("Status"),
                             QStringLiteral("Description"), QStringLiteral("Assigned")});
    m_list->setColumnWidth(colReference, px(720));
    m_list->setColumnWidth(colStatus, px(795));
    m_list->setColumnWidth(colAssigned, px(900));
    m_list->header()->setStretchLastSection(false);
    m_list->header()->setSectionResizeMode(colDescription, QHeaderView::Stretch);
    connect(m_list, &QTreeWidget::itemChanged, this, &frmHardwareManager3::onItemChanged);

    m_lblInput = new QLabel(QStringLiteral("Red=Input"), this);
    m_lblInput->setStyleSheet(QStringLiteral("color: #C00000"));
    m_lblInput->adjustSize();
    m_lblOutput = new QLabel(QStringLiteral("Green=Output"), this);
    m_lblOutput->setStyleSheet(QStringLiteral("color: #008000"));
    m_lblOutput->adjustSize();
    layoutControls();

    connect(&m_manager, &cHardwareManager::CardsReloaded, this, &frmHardwareManager3::rebuildList);
    // Any window state other than none, such as minimised or maximised, skips the refresh;
    // changeEvent and Restore catch up later.
    connect(&m_manager, &cHardwareManager::LinesChanged, this, [this] {
        if (windowState() == Qt::WindowNoState)
            UpdateDisplay();
    });
}

frmHardwareManager3::~frmHardwareManager3() {
    Unload();
}

// The tray icon must exist before Minimise, which hides to the tray only when m_tray is set.
// m_viewEnabled is set last, so TrayActivated ignores clicks until the settings have loaded.
void frmHardwareManager3::Load() {
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        m_tray = new QSystemTrayIcon(windowIcon(), this);
        m_tray->setToolTip(QStringLiteral("Brackwell Hardware Manager"));
        m_trayMenu = new QMenu(this);
        m_trayMenu->addAction(QStringLiteral("&Restore"), this, &frmHardwareManager3::Restore);
        m_tray->setContextMenu(m_trayMenu);
        connect(m_tray, &QSystemTrayIcon::activated, this,
                [this](QSystemTrayIcon::ActivationReason reason) { TrayActivated(reason); });
        m_tray->show();
    }
    Minimise();
    LoadSettings(true);
    m_viewEnabled = true;
}

// Guards against a nested call while the cards close; closeEvent also lets a close through while
// m_unloading is set.
void frmHardwareManager3::Unload() {
    if (m_unloading)
        return;
    m_unloading = true;
    m_manager.CloseCards();
    if (m_tray)
        m_tray->hide();
    m_unloading = false;
}

void frmHardwareManager3::LoadSettings(bool enableChecking) {
    m_manager.LoadSettings(enableChecking);
}

QString frmHardwareManager3::CardDescription(const HWCard& card) {
    switch (card.Type) {
    case hwCardDisabled:
        return QStringLiteral("(Not in use)");
    case hwCardSerial:
        return QStringLiteral("(Serial interface card: Port %1)").arg(card.Reference);
    case hwCardAdvantech:
        return QStringLiteral("(Advantech Card)");
    case hwCardJoystick:
        return QStringLiteral("(Joystick/Gameport)");
    default:
        return QStringLiteral("(Unknown Card)");
    }
}

QString frmHardwareManager3::StatusText(const HWLine& line) {
    if (!line.State)
        return QString();
    if (line.Flash)
        return QStringLiteral("Flash");
    if (line.PulseRunning())
        return QStringLiteral("Pulse");
    return QStringLiteral("On");
}

// Row keys in UserRole are "c<card>" for card rows and "l<hardware number>" for line rows.
// onItemChanged tells the two apart by the first letter and reads the number from the rest.
void frmHardwareManager3::rebuildList() {
    // Set while rows are made so that the check boxes being set do not reach SetHardware through
    // onItemChanged.
    m_updating = true;
    m_list->clear();
    const QColor grey = palette().color(QPalette::Disabled, QPalette::Text);
    for (int card = 1; card <= Hardware3_FN::kNumberCards; ++card) {
        const HWCard& record = Hardware3_FN::Card(card);
        auto* cardRow = new QTreeWidgetItem(m_list);
        cardRow->setData(colReference, Qt::UserRole, QStringLiteral("c%1").arg(card));
        cardRow->setText(colReference, QStringLiteral("---"));
        cardRow->setText(colStatus, QStringLiteral("(Card %1)").arg(card));
        cardRow->setText(colDescription, CardDescription(record));
        cardRow->setText(colAssigned, QStringLiteral("---"));
        cardRow->setCheckState(colReference, Qt::Unchecked);
        for (int c = colReference; c <= colAssigned; ++c)
            cardRow->setForeground(c, grey);
        // This is the index of the card's first line row, just after its card row. For example, if
        // card 1 has 8 lines, card 1 is row 0 and its lines are rows 1 to 8, so card 2's row is 9
        // and its first line is 10. A disabled card still records its index but adds no line rows.
        m_firstLineItem[card] = m_list->topLevelItemCount();
        if (record.Type == hwCardDisabled)
            continue;
        for (int line = 1; line <= record.NumberLines; ++line) {
            const HWLine& info = record.Line(line);
            const int number = Hardware3_FN::HardwareNo(card, line);
            auto* row = new QTreeWidgetItem(m_list);
            row->setData(colReference, Qt::UserRole, QStringLiteral("l%1").arg(number));
            row->setText(colReference, QString::number(number));
            row->setForeground(colReference, Hardware3_FN::IsInputLine(record, line)
                                                 ? kInputColour
                                                 : kOutputColour);
            row->setCheckState(colReference, Qt::Unchecked);
            row->setText(colDescription, info.Description);
            row->setText(colAssigned,
                         info.Action != 0 ? QStringLiteral("Yes") : QStringLiteral("No"));
        }
    }
    // The design widths leave no room for the tick and the longer texts of this font.
    for (const auto& [column, design] : {std::pair{colReference, px(720)}, {colStatus, px(795)}}) {
        // Each column is widened to its contents but never narrowed below its designed width.
        m_list->resizeColumnToContents(column);
        m_list->setColumnWidth(column, std::max(design, m_list->columnWidth(column)));
    }
    m_list->setCurrentItem(nullptr);
    m_updating = false;
    UpdateDisplay();
}

void frmHardwareManager3::UpdateDisplay() {
    // Hidden or minimised windows are not redrawn; changeEvent and Restore call this again when
    // the window returns.
    if (!isVisible() || isMinimized())
        return;
    m_updating = true;
    for (int card = 1; card <= Hardware3_FN::kNumberCards; ++card) {
        const HWCard& record = Hardware3_FN::Card(card);
        if (record.Type == hwCardDisabled)
            continue;
        for (int line = 1; line <= record.NumberLines; ++line) {
            // Line n of a card sits at m_firstLineItem[card] + n - 1. A missing row means the
            // card's lines were changed without a rebuild, so the rest of that card is skipped.
            QTreeWidgetItem* row = m_list->topLevelItem(m_firstLineItem[card] + line - 1);
            if (!row)
                break;
            const HWLine& info = record.Line(line);
            const Qt::CheckState tick = info.State ? Qt::Checked : Qt::Unchecked;
            // Cells are written only when they differ, so a refresh with no change touches no
            // item.
            if (row->checkState(colReference) != tick)
                row->setCheckState(colReference, tick);
            const QString status = StatusText(info);
            if (row->text(colStatus) != status)
                row->setText(colStatus, status);
        }
    }
    m_updating = false;
}

void frmHardwareManager3::onItemChanged(QTreeWidgetItem* item, int column) {
    if (m_updating || !item || column != colReference)
        return;
    // A line row's key such as "l12" switches hardware number 12.
    const QString key = item->data(colReference, Qt::UserRole).toString();
    const bool ticked = item->checkState(colReference) == Qt::Checked;
    if (key.startsWith(QLatin1Char('c'))) {
        // Card rows carry a check box but cannot stay ticked, so the tick is undone under
        // m_updating so that this handler is not called again.
        if (ticked) {
            m_updating = true;
            item->setCheckState(colReference, Qt::Unchecked);
            m_updating = false;
        }
        return;
    }
    Hardware3_FN::SetHardware(key.mid(1).toInt(), ticked ? hwOn : hwOff);
    // Redraws the tick and status from the state the line now has, so the row shows what was
    // actually set.
    UpdateDisplay();
}

void frmHardwareManager3::Restore() {
    // Clearing the state first makes changeEvent see a restore. UpdateDisplay is then called after
    // show because the earlier call returned while the window was still hidden.
    setWindowState(Qt::WindowNoState);
    show();
    raise();
    activateWindow();
    m_wasMinimised = false;
    UpdateDisplay();
}

void frmHardwareManager3::TrayActivated(int reason) {
    // Only a single click or a double click restores, and only once Load has enabled the view;
    // other activations, such as the context menu, do nothing here.
    if (m_viewEnabled &&
        (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick))
        Restore();
}

void frmHardwareManager3::Minimise() {
    m_wasMinimised = true;
    // With a tray the window is both minimised and hidden, so only the tray brings it back.
    if (m_tray) {
        setWindowState(Qt::WindowMinimized);
        hide();
        return;
    }
    // Without a tray the desktop's list of windows is the only way back to it.
    showMinimized();
}

void frmHardwareManager3::closeEvent(QCloseEvent* event) {
    // The close box minimises the window; the program unloads it with Unload.
    if (!m_unloading && !QApplication::closingDown()) {
        event->ignore();
        Minimise();
        return;
    }
    QWidget::closeEvent(event);
}

void frmHardwareManager3::keyPressEvent(QKeyEvent* event) {
    // Escape hides the window as the close box does.
    if (event->key() == Qt::Key_Escape) {
        Minimise();
        return;
    }
    QWidget::keyPressEvent(event);
}

void frmHardwareManager3::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    // Minimising with the desktop's own button also hides the window to the tray when there is
    // one.
    if (isMinimized()) {
        if (m_tray)
            hide();
        m_wasMinimised = true;
    } else if (m_wasMinimised) {
        m_wasMinimised = false;
        UpdateDisplay();
    }
}

void frmHardwareManager3::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutControls();
}

// The labels sit 4 pixels above the bottom edge, and the list fills the space above them with an
// 8-pixel margin. The output label starts at 64 pixels, or 8 pixels past the end of the input
// label if that is further right.
void frmHardwareManager3::layoutControls() {
    const int margin = px(120);
    const int labelTop = height() - px(60) - m_lblInput->height();
    m_lblInput->move(margin, labelTop);
    m_lblOutput->move(std::max(px(960), m_lblInput->x() + m_lblInput->width() + px(120)), labelTop);
    m_list->setGeometry(margin, margin, width() - 2 * margin, labelTop - px(60) - margin);
}
