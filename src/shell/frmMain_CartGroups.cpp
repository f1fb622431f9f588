/*
 * Drives the main window's cart-group strip: panel n shows group m_rangeBase + n, and a click
 * plays that group. Every range change goes through SetDisplayCartGroupRangeBase, which rounds the
 * base to a whole range, moves the tab bar with its signals blocked, refreshes the panels,
 * optionally tells the network and pushes the new state to each split display. Panel captions come
 * from the settings and the item store; while the store cannot answer for carts, the refresh is
 * repeated once it can. buildCartGroupStrip creates only panel 1, and loadCartGroupPanels creates
 * the rest before they are laid out.
 */
#include "frmMain.h"

#include "ColourValue.h"
#include "IDateTimeUtility.h"
#include "IGraphicsRenderer.h"
#include "IHDItem.h"
#include "INetworkMaster.h"
#include "ISplitDisplay.h"
#include "MainWindowLayout.h"
#include "cCartGroup.h"
#include "cSettings.h"
#include "cSplits.h"
#include "uCartGroupTabs.h"
#include "uPanel3.h"

#include <QLabel>
#include <QLayout>
#include <QSignalBlocker>

#include <algorithm>

// The cart-group panels of the main window: 20 groups of one range at a time, the tabs of
// ranges 1 to 5 and "More", and the chooser of all 20 ranges laid over the panels.

namespace {

// One range fills exactly the panels, so a range base is always a multiple of the panel count.
constexpr int kGroupsPerRange = frmMain::kCartGroupPanels;
// The highest base whose whole range still lies within the configured groups; with 100 groups and
// 20 panels it would be 80.
constexpr int kLastBase = cSettings::kNumberCartGroups - kGroupsPerRange;
// Ranges from here on are reached through the "More" tab.
constexpr int kFirstMoreBase = (frmMain::kCartGroupTabs - 1) * kGroupsPerRange;
// How long a flashed panel stays highlighted before its timer clears it.
constexpr int kFlashMs = 250;

} // namespace

void frmMain::buildCartGroupStrip() {
    m_picCartGroups = new QWidget(this);
    m_picCartGroups->setObjectName(QStringLiteral("picCartGroups"));
    m_picCartGroups->setFixedWidth(MainWindowLayout::toPixels(MainWindowLayout::kCartGroupsWidth));
    m_picCartGroups->setAutoFillBackground(true);
    m_tbsCartGroups = new QWidget(m_picCartGroups);
    m_cartGroupTabs = new uCartGroupTabs(m_tbsCartGroups);
    m_cartGroupTabs->setObjectName(QStringLiteral("tbsCartGroups"));
    m_cartGroupTabs->SetTabCount(kCartGroupTabs);
    m_cartGroupTabs->setTabText(kCartGroupTabs - 1, QStringLiteral("More"));
    // Changes the window makes to the strip itself are not the user's: they are made with the
    // strip's signals blocked.
    connect(m_cartGroupTabs, &QTabBar::currentChanged, this,
            [this](int) { tbsCartGroups_Click(-1); });
    connect(m_cartGroupTabs, &uCartGroupTabs::MouseDown, this,
            [this](Qt::MouseButton button, Qt::KeyboardModifiers, const QPoint& position) {
                tbsCartGroups_MouseDown(button, position);
            });
    m_picCartGroupRanges = new QWidget(m_tbsCartGroups);
    m_picCartGroupRanges->setObjectName(QStringLiteral("picCartGroupRanges"));
    m_picCartGroupRanges->setAutoFillBackground(true);
    m_picCartGroupRanges->hide();
    // Each panel has its own single-shot timer, so starting it again during a flash restarts the
    // full interval instead of queuing a second clear.
    for (int n = 1; n <= kCartGroupPanels; ++n) {
        QTimer& flash = m_cartGroupFlash[size_t(n - 1)];
        flash.setSingleShot(true);
        flash.setInterval(kFlashMs);
        connect(&flash, &QTimer::timeout, this, [this, n] {
            if (uPanel3* panel = CartGroupPanel(n))
                panel->SetHighlight(0);
        });
    }
    createCartGroupPanel(1);
}

void frmMain::createCartGroupPanel(int n) {
    const auto i = size_t(n - 1);
    m_pnlCartGroup[i] = new uPanel3(m_tbsCartGroups);
    m_pnlCartGroup[i]->setFocusPolicy(Qt::NoFocus);
    // n is captured by value so each handler knows which 1-based panel it belongs to.
    connect(m_pnlCartGroup[i], &uPanel3::Click, this, [this, n] { pnlCartGroup_Click(n); });
    m_pnlCartGroupLength[i] = new QLabel(m_pnlCartGroup[i]);
    QFont smaller = m_pnlCartGroupLength[i]->font();
    // Shrinks the length label's font to 85% of the panel's own font.
    smaller.setPointSizeF(smaller.pointSizeF() * 0.85);
    m_pnlCartGroupLength[i]->setFont(smaller);
    m_pnlCartGroupRange[i] = new uPanel3(m_picCartGroupRanges);
    connect(m_pnlCartGroupRange[i], &uPanel3::Click, this,
            [this, n] { pnlCartGroupRange_Click(n); });
}

void frmMain::loadCartGroupPanels() {
    for (int n = 1; n <= kCartGroupPanels; ++n) {
        const auto i = size_t(n - 1);
        if (!m_pnlCartGroup[i])
            createCartGroupPanel(n);
        // Names are assigned here instead of at creation, so panel 1 made by buildCartGroupStrip
        // gets its name the same way as the rest.
        m_pnlCartGroup[i]->setObjectName(QStringLiteral("pnlCartGroup%1").arg(n));
        m_pnlCartGroup[i]->show();
        m_pnlCartGroup[i]->raise();
        m_pnlCartGroupLength[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_pnlCartGroupRange[i]->setObjectName(QStringLiteral("pnlCartGroupRange%1").arg(n));
        m_pnlCartGroupRange[i]->SetRenderer(m_greenRenderer);
        m_pnlCartGroupRange[i]->show();
        m_pnlCartGroupRange[i]->raise();
    }
    layoutCartGroups();
}

uPanel3* frmMain::CartGroupPanel(int index) const {
    return index >= 1 && index <= kCartGroupPanels ? m_pnlCartGroup[size_t(index - 1)] : nullptr;
}

uPanel3* frmMain::CartGroupRangePanel(int index) const {
    return index >= 1 && index <= kCartGroupPanels ? m_pnlCartGroupRange[size_t(index - 1)]
                                                   : nullptr;
}

QTabBar* frmMain::CartGroupTabs() const {
    return m_cartGroupTabs;
}

void frmMain::UpdateCartGroupTabs() {
    if (!m_splits)
        return;
    const cSettings& settings = m_splits->Settings();
    {
        // Without the blocker, rewriting tab count and texts could emit currentChanged, which
        // would run the click handler and send a range change to the network.
        const QSignalBlocker windowChange(m_cartGroupTabs);
        m_cartGroupTabs->SetTabCount(kCartGroupTabs);
        for (int range = 1; range < kCartGroupTabs; ++range)
            m_cartGroupTabs->setTabText(range - 1, settings.CartGroupRangeName(range));
        m_cartGroupTabs->setTabText(kCartGroupTabs - 1, QStringLiteral("More"));
    }

    QPalette palette = m_picCartGroupRanges->palette();
    palette.setColor(QPalette::Window,
                     ColourValue::ToQColor(m_greenRenderer->ThirdBackgroundColour()));
    m_picCartGroupRanges->setPalette(palette);
    // Range buttons are captioned only up to the smaller of the range count and the panel count.
    for (int range = 1; range <= cSettings::kNumberRanges && range <= kCartGroupPanels; ++range) {
        if (uPanel3* button = CartGroupRangePanel(range))
            button->SetCaption(settings.CartGroupRangeName(range).remove(QLatin1Char('&')));
    }
    // Re-applies the current base without notifying the network, so the selected tab and the
    // "More" tab's label follow the new names.
    SetDisplayCartGroupRangeBase(m_rangeBase, false);
}

bool frmMain::SetDisplayCartGroupRangeBase(int newBase, bool notifyNetwork) {
    // The bounds are checked before rounding, so a rejected value changes nothing and returns
    // false. With 20 groups per range, 47 is accepted and becomes 40.
    if (newBase < 0 || newBase > kLastBase)
        return false;
    m_rangeBase = newBase / kGroupsPerRange * kGroupsPerRange;
    if (CartGroupRangesVisible())
        HideCartGroupRangeDisplay();
    {
        const QSignalBlocker windowChange(m_cartGroupTabs);
        const int more = kCartGroupTabs - 1;
        // A base below kFirstMoreBase selects its own tab at base divided by the range size; a
        // later base selects "More", labelled with that range's name. With 20 per range, base 120
        // is range 7.
        if (m_rangeBase < kFirstMoreBase) {
            m_cartGroupTabs->setCurrentIndex(m_rangeBase / kGroupsPerRange);
            m_cartGroupTabs->setTabText(more, QStringLiteral("More"));
        } else {
            m_cartGroupTabs->setCurrentIndex(more);
            const QString name =
                m_splits
                    ? m_splits->Settings().CartGroupRangeName(m_rangeBase / kGroupsPerRange + 1)
                    : QString();
            m_cartGroupTabs->setTabText(more, name + QStringLiteral(" (More)"));
        }
    }
    UpdateCartGroupDisplay();

    // The network message carries the rounded base, and only when the caller asks for it, so
    // changes that come in from the network are not echoed back.
    if (notifyNetwork && m_splits && m_splits->GetLinks().NetworkMaster)
        m_splits->GetLinks().NetworkMaster->SendMessageToNetwork(QStringLiteral("DIS CG RG,") +
                                                                     QString::number(m_rangeBase),
                                                                 INetworkMaster::nrAll, false);
    // The split windows' remote clients follow the range whoever changed it.
    const int splits = m_splits ? m_splits->NumberSplits() : 0;
    // Bounded by both the split count and the display list, with null displays skipped.
    for (int i = 1; i <= splits && i <= int(m_splitDisplays.size()); ++i) {
        if (ISplitDisplay* display = m_splitDisplays[size_t(i - 1)])
            display->SendCurrentDisplayInformation(0, false);
    }
    return true;
}

// Prefers the group's own name; otherwise an unused group shows nothing, and a used one shows its
// first cart's title or "Group N". While carts wait, the first cart is not asked for, so a used
// group shows "Group N".
QString frmMain::CartGroupDisplayName(int group) const {
    if (!m_splits)
        return QString();
    const std::shared_ptr<cCartGroup> definition = m_splits->Settings().CartGroup(group);
    if (definition && !definition->GroupName().isEmpty())
        return definition->GroupName();
    if (!m_splits->IsCartGroupInUse(group, true))
        return QString();
    const HDItemPtr first = m_splits->CartsWait() ? nullptr : m_splits->GetCartGroupFirstHD(group);
    const QString title = first ? first->Title() : QString();
    return title.isEmpty() ? QStringLiteral("Group %1").arg(group) : title;
}

// Shows only the longest length; the text is empty while carts wait, when the lookup fails or when
// the longest is not positive.
QString frmMain::CartGroupLengthText(int group) const {
    float shortest = 0.0f;
    float longest = 0.0f;
    if (!m_splits || m_splits->CartsWait() ||
        !m_splits->GetCartGroupLength(group, shortest, longest, false) || longest <= 0.0f)
        return QString();
    return IDateTimeUtility::SecondsToText(longest, IDateTimeUtility::fmtDuration);
}

QString frmMain::CartGroupLengthCaption(int panel) const {
    return panel >= 1 && panel <= kCartGroupPanels ? m_pnlCartGroupLength[size_t(panel - 1)]->text()
                                                   : QString();
}

void frmMain::UpdateCartGroupDisplay() {
    if (!m_splits)
        return;
    // Until the item store can answer for carts the panels show what the settings say; the
    // carts' titles and lengths follow once it can.
    if (m_splits->CartsWait() && !m_cartGroupDisplayWaits) {
        m_cartGroupDisplayWaits = true;
        m_splits->WhenCartsAnswer([window = QPointer<frmMain>(this)] {
            if (!window)
                return;
            window->m_cartGroupDisplayWaits = false;
            window->UpdateCartGroupDisplay();
        });
    }
    for (int l = 1; l <= kCartGroupPanels; ++l) {
        uPanel3* panel = CartGroupPanel(l);
        if (!panel)
            continue;
        const int group = m_rangeBase + l;
        panel->SetCaption(CartGroupDisplayName(group));
        // Groups not in use are shown but cannot be clicked.
        panel->setEnabled(m_splits->IsCartGroupInUse(group, true));
        showCartGroupLength(l);
    }
}

void frmMain::showCartGroupLength(int panel) {
    m_pnlCartGroupLength[size_t(panel - 1)]->setText(CartGroupLengthText(m_rangeBase + panel));
    keepCaptionClearOfLength(panel);
}

// The name stays clear of the length's text at the panel's right, and takes the rest of the
// label's width, which the text leaves empty.
void frmMain::keepCaptionClearOfLength(int panel) {
    const QLabel* label = m_pnlCartGroupLength[size_t(panel - 1)];
    uPanel3* group = CartGroupPanel(panel);
    // The text is right-aligned, so it starts textWidth before the label's right edge; the margin
    // covers from there to the panel's right edge plus 2 pixels. A panel 100 wide, label right
    // edge 97 and text 30 wide give 100 - 68 + 2 = 34.
    const int textWidth = label->fontMetrics().horizontalAdvance(label->text());
    const int clear = label->text().isEmpty()
                          ? 0
                          : group->width() - (label->geometry().right() + 1 - textWidth) + 2;
    group->SetCaptionMargins(QMargins(0, 0, std::max(0, clear), 0));
}

bool frmMain::CartGroupRangesVisible() const {
    return !m_picCartGroupRanges->isHidden();
}

void frmMain::ShowCartGroupRangeDisplay() {
    // Not blocked: the tab click sees the "More" tab and only moves the focus.
    m_cartGroupTabs->setCurrentIndex(kCartGroupTabs - 1);
    m_picCartGroupRanges->show();
    m_picCartGroupRanges->raise();
}

void frmMain::HideCartGroupRangeDisplay() {
    // The tab is moved with signals blocked so closing the chooser never changes the range; the
    // clamp selects "More" for bases past the plain tabs.
    m_picCartGroupRanges->hide();
    const QSignalBlocker windowChange(m_cartGroupTabs);
    m_cartGroupTabs->setCurrentIndex(
        std::clamp(m_rangeBase / kGroupsPerRange, 0, kCartGroupTabs - 1));
}

void frmMain::ToggleCartGroupRangeDisplay() {
    if (CartGroupRangesVisible())
        HideCartGroupRangeDisplay();
    else
        ShowCartGroupRangeDisplay();
}

// An index outside the panels plays nothing but still returns focus to split one.
void frmMain::pnlCartGroup_Click(int index) {
    if (m_splits && index >= 1 && index <= kCartGroupPanels)
        m_splits->CartGroupPlay(m_rangeBase + index, true, 0);
    focusSplitOne();
}

void frmMain::pnlCartGroupRange_Click(int index) {
    // Panel n of the chooser picks base (n - 1) times the range size; the chooser is hidden even
    // when that base is rejected.
    SetDisplayCartGroupRangeBase((index - 1) * kGroupsPerRange, true);
    HideCartGroupRangeDisplay();
}

void frmMain::tbsCartGroups_Click(int) {
    const int selected = m_cartGroupTabs->currentIndex();
    // The "More" tab changes no range: the press on it opens or closes the chooser.
    if (selected >= 0 && selected < kCartGroupTabs - 1)
        SetDisplayCartGroupRangeBase(selected * kGroupsPerRange, true);
    focusSplitOne();
}

void frmMain::tbsCartGroups_MouseDown(Qt::MouseButton, const QPoint& position) {
    const int height = m_cartGroupTabs->height();
    // Only a press in the lowest 1/kCartGroupTabs of the bar's height toggles the chooser; with a
    // height of 120 and 6 tabs, y must exceed 100. The button is ignored.
    if (position.y() > height * (kCartGroupTabs - 1) / kCartGroupTabs)
        ToggleCartGroupRangeDisplay();
}

void frmMain::FlashCartGroupPanel(int panel) {
    uPanel3* const target = CartGroupPanel(panel);
    if (!target)
        return;
    // Highlight 1 is cleared back to 0 by the panel's timer after kFlashMs; an index outside the
    // panels does nothing.
    target->SetHighlight(1);
    m_cartGroupFlash[size_t(panel - 1)].start();
    // The group plays its next cart from now on, whose length may differ.
    showCartGroupLength(panel);
}

bool frmMain::CartGroupsShown() const {
    return m_mnuDisplayCartGroups->isChecked();
}

void frmMain::SetCartGroupsShown(bool shown) {
    // The menu check and the strip's visibility are set together, so CartGroupsShown reports what
    // is on screen.
    m_mnuDisplayCartGroups->setChecked(shown);
    m_picCartGroups->setVisible(shown);
    // The window area takes the freed or lost room now, before the split windows are tiled in it.
    centralWidget()->layout()->activate();
    layoutLogControls();
    TileSplitWindows();
}
