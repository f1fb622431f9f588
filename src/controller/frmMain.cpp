// The controller's main window: its controls, layout, history and status strip.
#include "frmMain.h"

#include "ClientLinkCaption.h"
#include "Clock.h"
#include "ColourValue.h"
#include "HelpMenu.h"
#include "IGeneralUtility.h"
#include "NetQVTController3_FN.h"
#include "TwipsLayout.h"
#include "bwGeneral.h"
#include "cControllerQVTLink.h"
#include "cHardwareLines.h"
#include "cMonitorPort.h"
#include "cNetworkControl.h"
#include "cQVTFileSource.h"
#include "cSettings.h"
#include "frmAbout.h"
#include "frmHardwareManager3.h"
#include "frmSplash.h"
#include "uHoverButton.h"

#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMenuBar>
#include <QTabWidget>
#include <QTreeWidget>

#include <algorithm>

namespace controller {

using NetQVTController3_FN::gSettings;
using TwipsLayout::Pixels;

namespace {

// Layout sizes in twips, the unit layoutControls does all its sums in. The column constants are
// the fixed date, item-type and cart widths. kScrollBar is the room kept for a vertical scroll bar
// when the lists share out their width.
constexpr int kClientTwips = 495; // the QVT link control's square
constexpr int kListLeft = 1335;
constexpr int kListTop = 240;
constexpr int kDateColumn = 1800;
constexpr int kTypeColumn = 1100;
constexpr int kCartColumn = 1000;
constexpr int kScrollBar = 285;

int twips(int pixels) {
    return pixels * IGeneralUtility::kTwipsPerPixel;
}

// Sizes are clamped at zero, so a window smaller than the fixed margins never passes a negative
// size: a list width worked out as -200 twips is placed as 0.
void place(QWidget* widget, int left, int top, int width, int height) {
    TwipsLayout::Place(widget, left, top, std::max(0, width), std::max(0, height));
}

// The colour goes through a style sheet, so it must be a CSS colour such as "#c0c0c0" or "white".
QLabel* caption(QWidget* parent, const QString& text, const char* colour) {
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("color: ") + QLatin1String(colour));
    return label;
}

// Both lists are flat views that select one row at a time. Uniform row heights let the view skip
// measuring each row.
QTreeWidget* list(QWidget* parent, const char* name) {
    auto* view = new QTreeWidget(parent);
    view->setObjectName(QLatin1String(name));
    view->setRootIsDecorated(false);
    view->setUniformRowHeights(true);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    // The current-information list keeps its row labels in a column of no width.
    view->header()->setMinimumSectionSize(0);
    return view;
}

} // namespace

// The constructor only builds and wires the window; nothing connects or polls until Load starts
// the tick after the settings are loaded. Every link and monitor signal is connected with this
// window as context, so the connections end with it.
frmMain::frmMain(QWidget* parent)
    : QMainWindow(parent), m_qvt(std::make_unique<cControllerQVTLink>()),
      m_monitor(std::make_unique<cMonitorPort>()) {
    build();
    buildMenus();
    createColumns();
    m_tmrPeriodic.setInterval(kTickMs);
    connect(&m_tmrPeriodic, &QTimer::timeout, this, &frmMain::Tick);
    connect(m_qvt.get(), &cControllerQVTLink::StateChanged, this, &frmMain::UpdateStatusDisplay);
    connect(m_qvt.get(), &cControllerQVTLink::InformationRequested, this,
            [this] { SendCurrentInfoToQVT(); });
    // ConnectToQVT disconnects before it connects, so a reconnect never leaves the old connection
    // open.
    connect(m_qvt.get(), &cControllerQVTLink::ReconnectDue, this, &frmMain::ConnectToQVT);
    connect(m_qvt.get(), &cControllerQVTLink::Unreachable, this, [this](const QString& reason) {
        AddToHistory(Clock::now(),
                     QStringLiteral("QVT cannot be reached (") + reason + QLatin1Char(')'));
    });
    connect(m_monitor.get(), &cMonitorPort::MasterChanged, this, &frmMain::UpdateStatusDisplay);
    // The debug log is off at the default level: the history keeps every drop and every line
    // dropped as too long.
    const auto noteLink = [this](const QString& entry) {
        bwGeneral::WriteDebugLog(entry);
        AddToHistory(Clock::now(), entry);
    };
    connect(m_qvt.get(), &cControllerQVTLink::Dropped, this, noteLink);
    connect(m_qvt.get(), &cControllerQVTLink::Discarded, this, noteLink);
    connect(m_monitor.get(), &cMonitorPort::Dropped, this, noteLink);
    // Refreshes the status only when settings exist and CheckHardwareNMBCD returns true; a false
    // return leaves the strip as it was.
    m_bcdSelection.SetSelect([this] {
        if (gSettings && gSettings->NetworkControl().CheckHardwareNMBCD())
            UpdateStatusDisplay();
    });
}

frmMain::~frmMain() {
    Unload();
}

// Creates every child without geometry. layoutControls places them once the window has a size, and
// again on each resize.
void frmMain::build() {
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Brackwell Network QVT Controller"));
    resize(Pixels(10200), Pixels(2895));

    // The black ground is the client area's only: the menu bar keeps the system's colours.
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    auto* central = new QWidget(this);
    central->setAutoFillBackground(true);
    central->setPalette(black);
    setCentralWidget(central);
    m_tbsImporter = new QTabWidget(central);
    m_tbsImporter->setObjectName(QStringLiteral("tbsImporter"));
    auto* page = new QWidget;
    page->setAutoFillBackground(true);
    page->setPalette(black);
    m_tbsImporter->addTab(page, QStringLiteral("QVT Controller"));

    m_picStatus = new QFrame(page);
    m_picStatus->setObjectName(QStringLiteral("picStatus"));
    m_picStatus->setAutoFillBackground(true);
    m_picStatus->setPalette(black);
    m_picStatus->setFrameShape(QFrame::Box);
    m_lblCurrentStatusDesc = caption(m_picStatus, QStringLiteral("QVT Source:"), "#c0c0c0");
    m_lblCurrentStatus = caption(m_picStatus, QString(), "white");
    m_lblCurrentStatus->setObjectName(QStringLiteral("lblCurrentStatus"));
    m_lblCurrentStatus->setWordWrap(true);

    m_picLogo = caption(page, QStringLiteral("QVT"), "#4080ff");
    m_picLogo->setObjectName(QStringLiteral("picLogo"));
    QFont logoFont = m_picLogo->font();
    logoFont.setBold(true);
    logoFont.setPointSize(logoFont.pointSize() + 4);
    m_picLogo->setFont(logoFont);
    m_clientPlace = new QLabel(page);
    m_clientPlace->setObjectName(QStringLiteral("QVTNetControlClient"));
    m_picStatusLED = new QLabel(page);
    m_picStatusLED->setObjectName(QStringLiteral("picStatusLED"));
    // Called here so the lamp has a colour and tooltip before any link state arrives; with no
    // settings yet it shows the not-configured caption.
    showLinkLamp();

    m_cmdSettings = new uHoverButton(page);
    m_cmdSettings->setObjectName(QStringLiteral("cmdSettings"));
    m_cmdSettings->SetCaption(QStringLiteral("Settings"));
    m_cmdSettings->setToolTip(QStringLiteral("Settings"));
    connect(m_cmdSettings, &uHoverButton::Click, this, &frmMain::ShowProgramSettings);

    m_lblCurrentInfoDesc = caption(page, QStringLiteral("Current Info:"), "#c0c0c0");
    m_lblHistoryDesc = caption(page, QStringLiteral("History:"), "#c0c0c0");
    m_lvwCurrentInfo = list(page, "lvwCurrentInfo");
    m_lvwHistory = list(page, "lvwHistory");
}

// Exit goes through Unload, so the shut-down and the Unloaded signal happen once, however the
// window ends. The Settings menu is kept in m_mnuSettings so that Load can hide it for
// /NOSETTINGS.
void frmMain::buildMenus() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->addAction(QStringLiteral("E&xit"), this, &frmMain::Unload);
    m_mnuSettings = menuBar()->addMenu(QStringLiteral("Settin&gs"));
    m_mnuSettings->addAction(QStringLiteral("&Network QVT Controller Settings"), this,
                             &frmMain::ShowProgramSettings);
    m_mnuSettings->addAction(QStringLiteral("&Hardware Card Settings"), this,
                             &frmMain::ShowHardwareSettings);
    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->addAction(QStringLiteral("&Contents"), this, &HelpMenu::ShowContents);
    help->addAction(QStringLiteral("&Search For Help On..."), this, &HelpMenu::ShowSearch);
    help->addSeparator();
    help->addAction(QStringLiteral("&Update Information"), this,
                    [] { HelpMenu::ShowUpdateInformation(NetQVTController3_FN::kApplicationKey); });
    help->addSeparator();
    HelpMenu::AddWebLinks(help);
    help->addSeparator();
    help->addAction(QStringLiteral("&About Network QVT Controller..."), this, [this] {
        frmAbout about(this);
        about.exec();
    });
}

// Column 0 holds the row labels (Current, Next 1 and so on) at zero width. The widths set here are
// only starting values, because layoutControls recomputes them on every layout.
void frmMain::createColumns() {
    m_lvwCurrentInfo->setHeaderLabels({QString(), QStringLiteral("Title"), QStringLiteral("Artist"),
                                       QStringLiteral("Item Type"), QStringLiteral("Cart")});
    m_lvwCurrentInfo->setColumnWidth(0, 0);
    m_lvwCurrentInfo->setColumnWidth(1, Pixels(1000));
    m_lvwCurrentInfo->setColumnWidth(2, Pixels(1000));
    m_lvwCurrentInfo->setColumnWidth(3, Pixels(kTypeColumn));
    m_lvwCurrentInfo->setColumnWidth(4, Pixels(kCartColumn));
    m_lvwHistory->setHeaderLabels({QStringLiteral("Date/Time"), QStringLiteral("Information")});
    // Wide enough for this system's short date as well.
    const QString sample =
        QLocale().toString(QDate(2025, 12, 31), QLocale::ShortFormat) + QStringLiteral(" 23:59:59");
    m_lvwHistory->setColumnWidth(
        0,
        std::max(Pixels(kDateColumn), m_lvwHistory->fontMetrics().horizontalAdvance(sample) + 12));
}

void frmMain::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    layoutControls();
}

// All positions come from the page's size in twips. For a page 9000 by 5000: the bottom row's top
// is 5000 - 120 - 495 = 4385, the lists are 9000 - 120 - 1335 = 7545 wide, each list is (4205 -
// 240 - 120 - 255 - 240) / 2 = 1675 high, and the history starts at 240 + 1675 + 60 = 1975.
void frmMain::layoutControls() {
    if (isMinimized())
        return;
    const QWidget* central = centralWidget();
    const int left = 60;
    const int top = 60;
    place(m_tbsImporter, left, top, twips(central->width()) - 2 * left,
          twips(central->height()) - 2 * top);
    const QWidget* page = m_tbsImporter->currentWidget();
    if (!page)
        return;
    const int frameWidth = twips(page->width());
    const int frameHeight = twips(page->height());
    // The 495-twip bottom row ends 120 twips above the page's bottom edge. The logo, the lamp
    // square and the status frame all share its top.
    const int clientTop = frameHeight - 120 - kClientTwips;
    place(m_clientPlace, 780, clientTop, kClientTwips, kClientTwips);
    place(m_picStatusLED, 780 + 120, clientTop + 120, kClientTwips - 240, kClientTwips - 240);
    const int statusLeft = 780 + kClientTwips + 60;
    place(m_picStatus, statusLeft, clientTop, frameWidth - 120 - statusLeft, kClientTwips);
    // The caption is as wide as its own text plus 60 twips. The status text starts 60 twips after
    // it and takes the rest of the frame less 180.
    const int descWidth = twips(m_lblCurrentStatusDesc->sizeHint().width()) + 60;
    place(m_lblCurrentStatusDesc, 60, 0, descWidth, kClientTwips);
    place(m_lblCurrentStatus, 120 + descWidth, 0, twips(m_picStatus->width()) - 180 - descWidth,
          kClientTwips);
    place(m_picLogo, 60, clientTop, 700, kClientTwips);

    const int tabHeight = clientTop - 180;
    const int labelHeight = 255;
    const int listWidth = frameWidth - 120 - kListLeft;
    const int listHeight = (tabHeight - kListTop - 120 - labelHeight - 240) / 2;
    place(m_lblCurrentInfoDesc, 120, kListTop, kListLeft - 180, labelHeight);
    place(m_cmdSettings, 120, kListTop + labelHeight + 120, kListLeft - 240, 375);
    place(m_lvwCurrentInfo, kListLeft, kListTop, listWidth, listHeight);
    const int historyTop = kListTop + listHeight + 60;
    place(m_lblHistoryDesc, 120, historyTop, kListLeft - 180, labelHeight);
    place(m_lvwHistory, kListLeft, historyTop, listWidth, tabHeight - historyTop - 120);

    // Title and artist share what is left of the list's width after the scroll bar, type and cart
    // columns. A 7545-twip list gives each (7545 - 285 - 1100 - 1000) / 2 = 2580.
    const int nameWidth = std::max(0, (listWidth - kScrollBar - kTypeColumn - kCartColumn) / 2);
    m_lvwCurrentInfo->setColumnWidth(0, 0);
    m_lvwCurrentInfo->setColumnWidth(1, Pixels(nameWidth));
    m_lvwCurrentInfo->setColumnWidth(2, Pixels(nameWidth));
    m_lvwCurrentInfo->setColumnWidth(3, Pixels(kTypeColumn));
    m_lvwCurrentInfo->setColumnWidth(4, Pixels(kCartColumn));
    // The information column takes the rest, after the date column (its pixel width converted back
    // to twips) and the scroll bar.
    m_lvwHistory->setColumnWidth(
        1, Pixels(std::max(0, listWidth - twips(m_lvwHistory->columnWidth(0)) - kScrollBar)));
    m_lvwCurrentInfo->raise();
    m_lvwHistory->raise();
}

// Keeps at most kMaxHistory rows by deleting the oldest rows at the top before the new one is
// added. The loop also trims a list that is already over the limit. takeTopLevelItem hands the
// item back to the caller, hence the delete.
void frmMain::AddToHistory(const QDateTime& eventDate, const QString& eventString) {
    while (m_lvwHistory->topLevelItemCount() >= kMaxHistory)
        delete m_lvwHistory->takeTopLevelItem(0);
    const QString when = QLocale().toString(eventDate.date(), QLocale::ShortFormat) +
                         QLatin1Char(' ') + eventDate.time().toString(QStringLiteral("hh:mm:ss"));
    auto* row = new QTreeWidgetItem(m_lvwHistory, {when, eventString});
    m_lvwHistory->scrollToItem(row);
}

// A location that fits is returned whole. Otherwise the result is the first fittedLength - 15
// characters, then "...", then the last 13: with fittedLength 25 that is the first 10, "..." and
// the last 13. At 15 or less only "..." and the last 13 remain.
QString frmMain::ShortenedLocation(const QString& location, int fittedLength) {
    if (fittedLength >= location.size())
        return location;
    const int keep = fittedLength - 15;
    return (keep > 0 ? location.left(keep) : QString()) + QStringLiteral("...") +
           location.right(13);
}

QString frmMain::StatusText() const {
    return m_lblCurrentStatus->text();
}

// Does nothing until settings exist. For a set location, the number of characters FitTextToWidth
// keeps within the label's width less 120 twips becomes ShortenedLocation's budget. That keeps the
// end of a long path visible.
void frmMain::UpdateStatusDisplay() {
    if (!gSettings)
        return;
    const QString location = gSettings->NetworkControl().QVTFileSource().SourceLocation();
    QString text = QStringLiteral("Source: Not configured");
    if (!location.isEmpty()) {
        const QString fitted = IGeneralUtility::FitTextToWidth(
            m_picStatus->font(), location, twips(m_lblCurrentStatus->width()) - 120);
        text = ShortenedLocation(location, int(fitted.size()));
    }
    if (m_lblCurrentStatus->text() != text)
        m_lblCurrentStatus->setText(text);
    // Every refresh also recolours the lamp and sends the slave status with destination reference
    // 0, whose result is not used.
    showLinkLamp();
    SendSlaveStatusToRCS(0);
}

// With no settings or no server name, the caption is "Not configured" in the button-face colour,
// whatever the link's state.
ClientLinkCaption::Caption frmMain::QVTLinkCaption() const {
    const QString server = gSettings ? gSettings->QVTServerName() : QString();
    if (server.isEmpty())
        return {QStringLiteral("Not configured"), ColourValue::kButtonFace};
    return ClientLinkCaption::Of(m_qvt->State(), server);
}

// The lamp shows the QVT link as the split windows' QVT panel does: red down, yellow on its
// way, green in control.
void frmMain::showLinkLamp() {
    const ClientLinkCaption::Caption link = QVTLinkCaption();
    m_picStatusLED->setStyleSheet(QStringLiteral("background: %1; border-radius: 6px")
                                      .arg(ColourValue::ToQColor(link.colour).name()));
    m_picStatusLED->setToolTip(QStringLiteral("QVT: ") + link.text);
}

bool frmMain::SendSlaveStatusToRCS(std::int32_t destReference) {
    return m_monitor->SendSlaveStatusToRCS(destReference);
}

} // namespace controller
