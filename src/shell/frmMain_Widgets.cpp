// The window's strips and their widgets: the cart-group strip's neighbours, the clock strip with
// the transport buttons and status panels, and the players strip.
#include "frmMain.h"

#include "ColourValue.h"
#include "MainWindowLayout.h"
#include "cApplicationKeyFilter.h"
#include "uClockStrip.h"
#include "uHoverButton.h"
#include "uMiniPlayer.h"
#include "uPanel3.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QStatusBar>

namespace {

using MainWindowLayout::toPixels;

QFrame* separatorLine(QWidget* parent, QFrame::Shadow shadow) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(shadow);
    return line;
}

uHoverButton* transportButton(QWidget* parent, const QString& name, const QString& caption) {
    auto* button = new uHoverButton(parent);
    button->setObjectName(name);
    button->SetCaption(caption);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

QPixmap arrowPicture(bool down) {
    QPixmap picture(22, 22);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(0x30, 0x30, 0x30));
    painter.setPen(Qt::NoPen);
    const QPolygon up{{11, 4}, {19, 16}, {3, 16}};
    const QPolygon dn{{11, 18}, {19, 6}, {3, 6}};
    painter.drawPolygon(down ? dn : up);
    return picture;
}

} // namespace

// The central widget's grid has three columns in row 0: the cart-group strip, the MDI area and the
// log scroll buttons. The clock strip and the players strip each fill a whole row beneath them and
// span all three columns. Each helper creates its strip with the window as parent, and the strip
// is then moved under the central widget before it goes into the grid.
void frmMain::buildWidgets() {
    auto* central = new QWidget(this);
    auto* grid = new QGridLayout(central);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);

    buildCartGroupStrip();
    m_picCartGroups->setParent(central);
    m_mdiArea = new QMdiArea(central);
    m_mdiArea->setObjectName(QStringLiteral("mdiArea"));
    // The key filter takes the MDI area together with a callback that receives a step, so keys it
    // handles can move between the split windows through StepSplitWindow.
    cApplicationKeyFilter::instance().AdoptMdiArea(*m_mdiArea,
                                                   [this](int step) { StepSplitWindow(step); });

    m_picLogScrollButtons = new QWidget(central);
    m_picLogScrollButtons->setFixedWidth(toPixels(MainWindowLayout::kLogScrollWidth));
    // The log scroll buttons are created before the loop below, because the loop reaches them
    // through ScrollButton(down).
    m_cmdLogUp = new uPanel3(m_picLogScrollButtons);
    m_cmdLogUp->setObjectName(QStringLiteral("cmdLogUp"));
    // The up button gets the upward triangle and the down button the downward one; the flag passed
    // to arrowPicture chooses which.
    m_cmdLogUp->SetPicture(arrowPicture(false));
    m_cmdLogDown = new uPanel3(m_picLogScrollButtons);
    m_cmdLogDown->setObjectName(QStringLiteral("cmdLogDown"));
    m_cmdLogDown->SetPicture(arrowPicture(true));
    // Each log button has its press, click and release wired to its own handler. The down flag
    // captured in the lambdas tells the handlers which button raised the signal.
    for (const bool down : {false, true}) {
        uPanel3* button = ScrollButton(down);
        connect(button, &uPanel3::MouseDown, this,
                [this, down](Qt::MouseButton, Qt::KeyboardModifiers, const QPoint&) {
                    scrollPressed(down);
                });
        connect(button, &uPanel3::Click, this, [this, down] { scrollClicked(down); });
        connect(button, &uPanel3::MouseUp, this,
                [this, down](Qt::MouseButton, Qt::KeyboardModifiers, const QPoint&) {
                    scrollReleased(down);
                });
    }

    buildClockStrip();
    m_picClockSweep->setParent(central);
    buildPlayersStrip();
    m_picPlayers->setParent(central);

    // With this placement, a strip moved or added here also needs its column span changed in rows
    // 1 and 2, so that those rows still cover every column.
    grid->addWidget(m_picCartGroups, 0, 0);
    grid->addWidget(m_mdiArea, 0, 1);
    grid->addWidget(m_picLogScrollButtons, 0, 2);
    grid->addWidget(m_picClockSweep, 1, 0, 1, 3);
    grid->addWidget(m_picPlayers, 2, 0, 1, 3);
    // Only column 1 and row 0 stretch, so the MDI area takes all spare space while the strips
    // around it keep their own sizes.
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(0, 1);
    setCentralWidget(central);

    // The window filters events for all four strips, including the ones made in the helpers, so
    // every strip must exist before this loop runs.
    for (QWidget* strip : {m_picCartGroups, m_picLogScrollButtons, m_picClockSweep, m_picPlayers})
        strip->installEventFilter(this);
    // Colouring is done last, once every strip has been created and reparented.
    colourStrips();
}

// Builds the fixed-height clock strip. It holds the sweep control, the eject-groups button, a pair
// of separator lines, a row of four break buttons and the status panels. Whenever the sweep
// control emits Resize, both the clock strip and the log controls are laid out again.
void frmMain::buildClockStrip() {
    m_picClockSweep = new QWidget(this);
    m_picClockSweep->setObjectName(QStringLiteral("picClockSweep"));
    m_picClockSweep->setFixedHeight(toPixels(MainWindowLayout::kClockStripHeight));
    m_ctlClockSweep = new uClockStrip(m_picClockSweep);
    connect(m_ctlClockSweep, &uClockStrip::Resize, this, [this] {
        layoutClockStrip();
        layoutLogControls();
    });

    m_cmdDumpGroups = transportButton(m_picClockSweep, QStringLiteral("cmdDumpGroups"),
                                      tr("Eject all Playing Groups"));
    // The caption has to fit beside the cart-group strip.
    QFont smaller = m_cmdDumpGroups->font();
    // The font is scaled to 80% of its current size, so a 10-point font becomes 8 points.
    smaller.setPointSizeF(smaller.pointSizeF() * 0.8);
    m_cmdDumpGroups->setFont(smaller);
    // One separator is sunken and the other raised, so together they draw a groove.
    m_lineSepDark = separatorLine(m_picClockSweep, QFrame::Sunken);
    m_lineSepLight = separatorLine(m_picClockSweep, QFrame::Raised);
    m_picLogControls = new QWidget(m_picClockSweep);
    m_picLogControls->setObjectName(QStringLiteral("picLogControls"));
    auto* row = new QHBoxLayout(m_picLogControls);
    row->setContentsMargins(0, 0, 0, 0);
    m_cmdPlayBreak =
        transportButton(m_picLogControls, QStringLiteral("cmdPlayBreak"), tr("Play Break"));
    m_cmdCueBreak =
        transportButton(m_picLogControls, QStringLiteral("cmdCueBreak"), tr("Re-Cue Break"));
    m_cmdDumpBreak =
        transportButton(m_picLogControls, QStringLiteral("cmdDumpBreak"), tr("Dump Current Break"));
    m_cmdPreviousBreak =
        transportButton(m_picLogControls, QStringLiteral("cmdPreviousBreak"), tr("Previous Break"));
    // The order in which the buttons are added sets their order from left to right: Play, Re-Cue,
    // Dump, then Previous.
    for (uHoverButton* button : {m_cmdPlayBreak, m_cmdCueBreak, m_cmdDumpBreak, m_cmdPreviousBreak})
        row->addWidget(button);
    connect(m_cmdPlayBreak, &uHoverButton::Click, this, &frmMain::cmdPlayBreak_Click);
    connect(m_cmdCueBreak, &uHoverButton::Click, this, &frmMain::cmdCueBreak_Click);
    connect(m_cmdDumpBreak, &uHoverButton::Click, this, &frmMain::cmdDumpBreak_Click);
    connect(m_cmdPreviousBreak, &uHoverButton::Click, this, &frmMain::cmdPreviousBreak_Click);
    connect(m_cmdDumpGroups, &uHoverButton::Click, this, &frmMain::cmdDumpGroups_Click);

    m_statusMain = new QStatusBar(m_picClockSweep);
    m_statusMain->setSizeGripEnabled(false);
    // Each panel takes its key as its object name, so it can be found later by that name.
    // "netmaster" gets a minimum width of 260 pixels and the others 150. Only "audio" gets a
    // stretch factor of 1, so it takes any width the status bar has left over.
    for (const char* key : {"netmaster", "netslaves", "logging", "audio"}) {
        auto* panel = new QLabel(m_statusMain);
        panel->setObjectName(QLatin1String(key));
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        panel->setMinimumWidth(QLatin1String(key) == QLatin1String("netmaster") ? 260 : 150);
        panel->installEventFilter(this);
        m_statusMain->addWidget(panel, QLatin1String(key) == QLatin1String("audio") ? 1 : 0);
    }
    m_pnlMasterStatus = new QLabel(m_picClockSweep);
    m_pnlMasterStatus->setObjectName(QStringLiteral("pnlMasterStatus"));
    m_pnlMasterStatus->setAutoFillBackground(true);
    m_pnlMasterStatus->setFrameShape(QFrame::Panel);
    m_pnlMasterStatus->setFrameShadow(QFrame::Raised);
    // Until a master is set up, the panel shows "Not Configured" and keeps the button-face colour.
    m_masterColour = ColourValue::kButtonFace;
    m_pnlMasterStatus->setText(QStringLiteral(" Master: (Not Configured)"));
}

// The players strip starts with a single mini player, which is kept in m_ctlPlayer;
// MiniPlayerCount reports the size of that list.
void frmMain::buildPlayersStrip() {
    m_picPlayers = new QWidget(this);
    m_picPlayers->setObjectName(QStringLiteral("picPlayers"));
    m_picPlayers->setFixedHeight(toPixels(MainWindowLayout::kPlayersHeight));
    m_ctlPlayer.append(new uMiniPlayer(m_picPlayers));
}

// Searches every descendant of the window by object name, such as "cmdPlayBreak", and returns
// nullptr when no uHoverButton has that name.
uHoverButton* frmMain::TransportButton(const QString& name) const {
    return findChild<uHoverButton*>(name);
}

// Checks the strip's own hidden flag rather than its visibility, so the answer stays true even
// while the window itself is not shown.
bool frmMain::PlayersStripShown() const {
    return !m_picPlayers->isHidden();
}

int frmMain::MiniPlayerCount() const {
    return int(m_ctlPlayer.size());
}

// Visible split windows 1 to 4 are collected in number order, and the active one moves by step
// through them, wrapping at either end. For example, with three shown and index 2 active, a step
// of +1 gives (2+1+3)%3 = 0, and a step of -1 from index 0 gives (0-1+3)%3 = 2.
void frmMain::StepSplitWindow(int step) {
    QList<QMdiSubWindow*> shown;
    for (int n = 1; n <= 4; ++n) {
        if (QMdiSubWindow* window = SplitSubWindow(n); window && window->isVisible())
            shown.append(window);
    }
    if (shown.isEmpty())
        return;
    const qsizetype at = shown.indexOf(m_mdiArea->activeSubWindow());
    // When the active subwindow is not one of the shown split windows, the first shown one becomes
    // active, whatever the step.
    const qsizetype next = at < 0 ? 0 : (at + step + shown.size()) % shown.size();
    m_mdiArea->setActiveSubWindow(shown[next]);
}
