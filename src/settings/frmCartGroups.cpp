/*
 * A modal editor for cart groups. A tree lists ranges, each holding consecutive groups, and
 * choosing a node shows either the range pane (its name) or the group pane (name, stretch length,
 * play order, mute, and one cart list per split in use). The constructor copies every group, range
 * name and split cart list into working arrays, and edits change only those copies. While a pane
 * is being filled, m_updatingDisplay stops the change handlers from writing the shown values back.
 * OK runs SaveCartGroups, and Cancel rejects the dialog.
 */
#include "frmCartGroups.h"

#include "CheckedNumber.h"
#include "ColourValue.h"
#include "ICartGroupLists.h"
#include "IDateTimeUtility.h"
#include "IFormUtility.h"
#include "IGeneralUtility.h"
#include "IPlayoutAudio.h"
#include "MessageBox.h"
#include "MissingCartMark.h"
#include "SettingsControls.h"
#include "cSettings.h"
#include "uHoverButton.h"

#include <QCheckBox>
#include <QCryptographicHash>
#include <QEvent>
#include <QFile>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTabWidget>
#include <QTreeWidget>

using namespace SettingsControls;

namespace {

// Every range holds the same number of groups, numbered on from the range before it. Positions and
// sizes below are in twips, the units that TwipsLayout::Pixels converts.
constexpr int kGroupsPerRange = frmCartGroups::kGroups / frmCartGroups::kRanges;
constexpr int kColumnLeft = 120;
constexpr int kColumnPitch = 2880;
constexpr int kListWidth = 2100;
constexpr int kButtonGap = 60;
constexpr int kButtonSize = 375;
constexpr int kPaneLeft = 3360;
constexpr int kPaneTop = 60;
constexpr int kPaneHeight = 5640;
const QString kNoTitle = QStringLiteral("<No Title>");

// The shortest text of a single-precision number (12.5, 10, 0).
QString numberText(double value) {
    // Going through float drops digits that a double holds beyond single precision before the text
    // is made.
    return QString::number(static_cast<float>(value), 'g', 9);
}

// The button's picture is one of the style's standard pixmaps, so it follows the platform style.
uHoverButton* pictureButton(QWidget* parent, const QString& name, QStyle::StandardPixmap picture) {
    auto* button = new uHoverButton(parent);
    button->setObjectName(name);
    button->SetPicture(parent->style()->standardPixmap(picture));
    return button;
}

} // namespace

// The split count is clamped to 1..kMaxSplits, so a setting of 0 still gives one column and a
// larger one gives kMaxSplits.
frmCartGroups::frmCartGroups(cSettings& settings, ICartGroupLists& lists, QWidget* parent)
    : QDialog(parent), m_settings(settings), m_lists(lists),
      m_numberSplits(std::clamp<int>(settings.NumberSplits(), 1, kMaxSplits)) {
    setObjectName(QStringLiteral("frmCartGroups"));
    setWindowTitle(QStringLiteral("Cart Groups"));
    // The size the boxes were designed for.
    QFont designFont = font();
    designFont.setPointSizeF(8.25);
    setFont(designFont);
    // A fixed-size dialog with only a title and a close button, and no minimise or maximise
    // buttons.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // BackgroundColour is a callable; only when one is given does its colour paint the window.
    if (const auto& colour = m_settings.GetDialogServices().BackgroundColour) {
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, ColourValue::ToQColor(colour()));
        setPalette(palette);
    }
    // Controls are made before being placed. The working copies are loaded before the tree so that
    // node names and greying come from them. The snapshot and the first group's pane come last,
    // once everything exists.
    buildControls();
    loadWorkingCopies();
    layOut();
    SettingsControls::FitCaptions(this);
    buildTree();
    m_filesAtOpening = fileSnapshot();
    SelectGroup(1);
}

frmCartGroups::~frmCartGroups() = default;

// The dialog's result is not used; edits are kept only through OK, and closing any other way drops
// the working copies.
void frmCartGroups::Edit(cSettings& settings, ICartGroupLists& lists, QWidget* parent) {
    frmCartGroups editor(settings, lists, parent);
    editor.exec();
}

void frmCartGroups::buildControls() {
    // Both panes are placed on one page at the same spot, and nodeChosen shows one and hides the
    // other.
    m_tbsOptions = named(new QTabWidget(this), "tbsOptions");
    auto* page = new QWidget;
    page->setAutoFillBackground(true);
    m_tbsOptions->addTab(page, QStringLiteral("Cart Groups"));

    m_treeGroups = named(new QTreeWidget(page), "treeGroups");
    m_treeGroups->setHeaderHidden(true);
    Place(m_treeGroups, 120, 120, 3120, 5580);
    // Only the new current node is passed on; a null node, when the tree has none, clears the
    // current group.
    connect(m_treeGroups, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* node) { nodeChosen(node); });

    m_fraCartGroupRange = named(new QGroupBox(page), "fraCartGroupRange");
    m_lblRangeNameDesc = label(m_fraCartGroupRange, "lblRangeNameDesc",
                               QStringLiteral("Cart Group Range Name"), 120, 300, 1980);
    m_txtRangeName = textBox(m_fraCartGroupRange, "txtRangeName", 2160, 270, 2000);
    m_lblRangeNoMoreDesc =
        label(m_fraCartGroupRange, "lblRangeNoMoreDesc",
              QStringLiteral("There are no other options for Cart Group Ranges"), 120, 900, 5000);
    connect(m_txtRangeName, &QLineEdit::textChanged, this, &frmCartGroups::rangeNameChanged);

    QGroupBox* pane = m_fraCartGroup = named(new QGroupBox(page), "fraCartGroup");
    m_lblGroupNameDesc =
        label(pane, "lblGroupNameDesc", QStringLiteral("Cart Group Name"), 120, 300, 1980);
    m_txtGroupName = textBox(pane, "txtGroupName", 2160, 270, 2000);
    m_chkRequiredLength =
        named(new QCheckBox(QStringLiteral("'Stretch' the Group to :"), pane), "chkRequiredLength");
    Place(m_chkRequiredLength, 120, 720, 1980);
    m_txtRequiredLength = textBox(pane, "txtRequiredLength", 2160, 720, 735, 6);
    m_lblRequiredLengthSecsDesc =
        label(pane, "lblRequiredLengthSecsDesc", QStringLiteral("seconds."), 2955, 750, 900);
    m_lblItemSelectionDesc =
        label(pane, "lblItemSelectionDesc", QStringLiteral("Item Selection"), 120, 1170, 1980);
    m_optPlayNext =
        named(new QRadioButton(QStringLiteral("Play the next item in the Group in order"), pane),
              "optPlayNext");
    Place(m_optPlayNext, 2160, 1140, 3300);
    m_optPlayRandom = named(new QRadioButton(QStringLiteral("Play a random item from Group"), pane),
                            "optPlayRandom");
    Place(m_optPlayRandom, 2160, 1470, 3300);
    m_lblPlayOptionsDesc = label(pane, "lblPlayOptionsDesc",
                                 QStringLiteral("When playing this Cart Group"), 120, 1920, 1980);
    m_chkMuteSource =
        named(new QCheckBox(QStringLiteral("Mute the incoming audio 'Source' while playing"), pane),
              "chkMuteSource");
    Place(m_chkMuteSource, 480, 2130, 5000);
    m_lblItemsDesc =
        label(pane, "lblItemsDesc", QStringLiteral("Cart Group Carts"), 120, 2520, 1980);

    connect(m_txtGroupName, &QLineEdit::textChanged, this, &frmCartGroups::groupNameChanged);
    connect(m_chkRequiredLength, &QCheckBox::toggled, this, &frmCartGroups::requiredLengthClicked);
    connect(m_txtRequiredLength, &QLineEdit::textChanged, this,
            &frmCartGroups::requiredLengthChanged);
    connect(m_optPlayNext, &QRadioButton::toggled, this, &frmCartGroups::selectionModeClicked);
    connect(m_chkMuteSource, &QCheckBox::toggled, this, &frmCartGroups::muteClicked);
    // All three boxes select their text on focus. Of them, only the required length box also has
    // its keys filtered (see eventFilter).
    for (QWidget* box :
         {static_cast<QWidget*>(m_txtGroupName), static_cast<QWidget*>(m_txtRangeName),
          static_cast<QWidget*>(m_txtRequiredLength)})
        box->installEventFilter(this);

    // Columns are built for every possible split, even those not in use, so that layOut can hide
    // the spare ones and the one-split layout can take the second column's button positions.
    for (int s = 1; s <= kMaxSplits; ++s) {
        SplitColumn& column = m_columns[s - 1];
        const QString n = QString::number(s);
        column.addRef = new QLineEdit(pane);
        column.addRef->setObjectName(QStringLiteral("txtAddHDRef") + n);
        // Every digit typed is taken: Add says why a cart cannot go in, rather than the box
        // stopping short at what would be another cart.
        column.addRef->installEventFilter(this);
        column.add = pictureButton(pane, QStringLiteral("cmdAddHD") + n, QStyle::SP_ArrowDown);
        column.items = new QListWidget(pane);
        column.items->setObjectName(QStringLiteral("listHDItems") + n);
        // A missing cart's sign keeps to the height of a line.
        const int lineHeight = column.items->fontMetrics().height();
        column.items->setIconSize(QSize(lineHeight, lineHeight));
        column.remove =
            pictureButton(pane, QStringLiteral("cmdRemoveHD") + n, QStyle::SP_TrashIcon);
        column.up = pictureButton(pane, QStringLiteral("cmdMoveHDUp") + n, QStyle::SP_ArrowUp);
        column.down =
            pictureButton(pane, QStringLiteral("cmdMoveHDDown") + n, QStyle::SP_ArrowDown);
        // Each handler captures its 1-based split number s, which indexes m_columns and
        // m_workingCarts as s - 1.
        connect(column.addRef, &QLineEdit::textChanged, this, [this, s] { refreshAddButton(s); });
        connect(column.add, &QPushButton::clicked, this, [this, s] { addCart(s); });
        connect(column.items, &QListWidget::currentRowChanged, this,
                [this, s] { refreshListButtons(s); });
        connect(column.remove, &QPushButton::clicked, this, [this, s] { removeCart(s); });
        connect(column.down, &QPushButton::clicked, this, [this, s] { moveCartDown(s); });
        connect(column.up, &QPushButton::clicked, this, [this, s] { moveCartUp(s); });
    }

    m_ok = named(new QPushButton(QStringLiteral("OK"), this), "cmdOK");
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &frmCartGroups::SaveCartGroups);
    m_cancel = named(new QPushButton(QStringLiteral("Cancel"), this), "cmdCancel");
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// The window grows with the split columns in use, and is never narrower than two of them.
void frmCartGroups::layOut() {
    for (int s = 1; s <= kMaxSplits; ++s) {
        const SplitColumn& column = m_columns[s - 1];
        // Example: split 2 starts at 120 + 2880 = 3000, and its buttons at 3000 + 2100 + 60 =
        // 5160.
        const int left = kColumnLeft + (s - 1) * kColumnPitch;
        const int buttons = left + kListWidth + kButtonGap;
        Place(column.addRef, left, 2790, kListWidth);
        Place(column.add, buttons, 2760, kButtonSize, kButtonSize);
        Place(column.items, left, 3210, kListWidth, 2310);
        Place(column.remove, buttons, 3210, kButtonSize, kButtonSize);
        Place(column.up, buttons, 3645, kButtonSize, kButtonSize);
        Place(column.down, buttons, 4080, kButtonSize, kButtonSize);
        const bool inUse = s <= m_numberSplits;
        for (QWidget* widget : std::initializer_list<QWidget*>{
                 column.addRef, column.add, column.items, column.remove, column.up, column.down})
            widget->setVisible(inUse);
    }
    // With two columns the pane is 120 + 2880 + 2100 + 60 + 375 + 120 = 5655 wide; the tabs are
    // then 3360 + 5655 + 240 = 9255 and the window 9495, which puts Cancel at 8160 and OK at 6945.
    const int widest = std::max(2, m_numberSplits);
    const int paneWidth = kColumnLeft + (widest - 1) * kColumnPitch + kListWidth + kButtonGap +
                          kButtonSize + kColumnLeft;
    Place(m_fraCartGroup, kPaneLeft, kPaneTop, paneWidth, kPaneHeight);
    Place(m_fraCartGroupRange, kPaneLeft, kPaneTop, paneWidth, kPaneHeight);
    Place(m_txtGroupName, 2160, 270, paneWidth - 2160 - kColumnLeft);
    Place(m_txtRangeName, 2160, 270, paneWidth - 2160 - kColumnLeft);
    const int tabsWidth = kPaneLeft + paneWidth + 240;
    Place(m_tbsOptions, 120, 120, tabsWidth, 6240);
    const int width = 120 + tabsWidth + 120;
    Place(m_cancel, width - 240 - 1095, 6480, 1095, 375);
    Place(m_ok, width - 240 - 1095 - 120 - 1095, 6480, 1095, 375);
    setFixedSize(TwipsLayout::Pixels(width), TwipsLayout::Pixels(6975));

    // The widened list is 2880 + 2100 = 4980 wide, and its buttons move to the hidden second
    // column's positions, which were placed in the loop above.
    if (m_numberSplits == 1) {
        // One split: its column takes the room of two.
        const SplitColumn& first = m_columns[0];
        const SplitColumn& second = m_columns[1];
        const int wide = kColumnPitch + kListWidth;
        Place(first.addRef, kColumnLeft, 2790, wide);
        Place(first.items, kColumnLeft, 3210, wide, 2310);
        first.add->move(second.add->pos());
        first.remove->move(second.remove->pos());
        first.up->move(second.up->pos());
        first.down->move(second.down->pos());
    }
}

void frmCartGroups::loadWorkingCopies() {
    // A group the settings do not return keeps its default. Cart lists are loaded only for the
    // splits in use; arguments are 1-based and array indexes 0-based.
    for (int g = 1; g <= kGroups; ++g) {
        if (const auto group = m_settings.CartGroup(g))
            m_workingGroups[g - 1] = *group;
        for (int s = 1; s <= m_numberSplits; ++s)
            m_workingCarts[s - 1][g - 1] = m_lists.HDReferences(s, g);
    }
    for (int r = 1; r <= kRanges; ++r)
        m_rangeNames[r - 1] = m_settings.CartGroupRangeName(r);
}

// m_nodes maps keys "r<range>" and "g<group>" to tree items. The selectors, nodeChosen and the
// node text updaters all find nodes by these keys. The flag is set because clearing and filling
// the tree can change its current item.
void frmCartGroups::buildTree() {
    m_updatingDisplay = true;
    m_treeGroups->clear();
    m_nodes.clear();
    for (int r = 1; r <= kRanges; ++r) {
        auto* range = new QTreeWidgetItem(m_treeGroups, {m_rangeNames[r - 1]});
        QFont bold = range->font(0);
        bold.setBold(true);
        range->setFont(0, bold);
        m_nodes.insert(QStringLiteral("r%1").arg(r), range);
        // Example: with 10 groups per range, range 2 starts at 20 - 9 = 11 and holds groups 11 to
        // 20.
        const int first = kGroupsPerRange * r - (kGroupsPerRange - 1);
        for (int g = first; g < first + kGroupsPerRange; ++g) {
            m_nodes.insert(QStringLiteral("g%1").arg(g), new QTreeWidgetItem(range));
            updateGroupNodeText(g);
        }
        // Only the first range starts expanded.
        range->setExpanded(r == 1);
    }
    m_updatingDisplay = false;
}

// What another program may change under the editor: the definitions and the splits' lists.
QByteArray frmCartGroups::fileSnapshot() const {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QStringList files{m_settings.IniFileCG()};
    for (int s = 1; s <= m_numberSplits; ++s)
        files << m_lists.CartGroupFile(s);
    for (const QString& path : files) {
        if (path.isEmpty())
            continue;
        QFile file(path);
        hash.addData(path.toUtf8());
        hash.addData(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>"));
    }
    return hash.result();
}

QStringList frmCartGroups::WorkingCarts(int split, int group) const {
    // Any split beyond those in use, or any group out of range, gives an empty list.
    if (split < 1 || split > m_numberSplits || group < 1 || group > kGroups)
        return {};
    return m_workingCarts[split - 1][group - 1];
}

void frmCartGroups::SelectGroup(int group) {
    // Numbers with no node are ignored. nodeChosen is also called directly because setCurrentItem
    // signals only when the current item changes, so a node that was already current would
    // otherwise leave its pane unfilled.
    if (QTreeWidgetItem* node = m_nodes.value(QStringLiteral("g%1").arg(group))) {
        m_treeGroups->setCurrentItem(node);
        nodeChosen(node);
    }
}

void frmCartGroups::SelectRange(int range) {
    if (QTreeWidgetItem* node = m_nodes.value(QStringLiteral("r%1").arg(range))) {
        m_treeGroups->setCurrentItem(node);
        nodeChosen(node);
    }
}

// The node's key is found by searching the map's values. The current group or range not chosen is
// set to 0, which the change handlers read as nothing to edit. raise puts the shown pane above the
// other one at the same spot.
void frmCartGroups::nodeChosen(QTreeWidgetItem* node) {
    if (!node) {
        m_currentGroup = 0;
        return;
    }
    const QString key = m_nodes.key(node);
    if (key.startsWith(u'r')) {
        m_currentGroup = 0;
        m_currentRange = key.mid(1).toInt();
        m_fraCartGroupRange->show();
        m_fraCartGroupRange->raise();
        m_fraCartGroup->hide();
        showCartGroupRange();
    } else {
        m_currentRange = 0;
        m_currentGroup = key.mid(1).toInt();
        m_fraCartGroup->show();
        m_fraCartGroup->raise();
        m_fraCartGroupRange->hide();
        showCartGroup();
    }
}

void frmCartGroups::showCartGroupRange() {
    m_updatingDisplay = true;
    m_lblRangeNameDesc->setEnabled(true);
    m_lblRangeNoMoreDesc->setEnabled(true);
    IFormUtility::EnableControl(m_txtRangeName, true);
    // The name box is filled only for a range inside 1..kRanges; the flag keeps rangeNameChanged
    // from storing the text back.
    if (m_currentRange >= 1 && m_currentRange <= kRanges)
        m_txtRangeName->setText(m_rangeNames[m_currentRange - 1]);
    m_updatingDisplay = false;
}

void frmCartGroups::showCartGroup() {
    // Group numbers outside 1..kGroups leave the pane as it was.
    if (m_currentGroup < 1 || m_currentGroup > kGroups)
        return;
    m_updatingDisplay = true;
    const cCartGroup& group = m_workingGroups[m_currentGroup - 1];
    m_lblGroupNameDesc->setEnabled(true);
    IFormUtility::EnableControl(m_txtGroupName, true);
    m_txtGroupName->setText(group.GroupName());

    // When time stretching is off, the check box is disabled and unchecked. A group with no
    // stretch length shows 10 as the starting suggestion, but it is stored only once the box is
    // checked.
    const bool stretching = m_settings.TimeStretchCartGroups();
    m_chkRequiredLength->setEnabled(stretching);
    m_chkRequiredLength->setChecked(stretching && group.RequiredLength() > 0);
    m_txtRequiredLength->setText(m_chkRequiredLength->isChecked()
                                     ? numberText(group.RequiredLength())
                                     : QStringLiteral("10"));
    m_lblRequiredLengthSecsDesc->setEnabled(stretching);
    // This enables or disables the length box. Its call to requiredLengthChanged returns at once
    // while the flag is set, so showing a group never changes its stored length.
    requiredLengthClicked();

    m_lblItemSelectionDesc->setEnabled(true);
    m_optPlayNext->setEnabled(true);
    // Below, any non-zero selection mode checks random play and 0 checks play next;
    // selectionModeClicked writes back only 0 or 1.
    m_optPlayRandom->setEnabled(true);
    (group.SelectionMode() != 0 ? m_optPlayRandom : m_optPlayNext)->setChecked(true);
    m_lblPlayOptionsDesc->setEnabled(true);
    m_chkMuteSource->setEnabled(true);
    // Any non-zero mute value shows as checked, and muteClicked stores -1 for checked.
    m_chkMuteSource->setChecked(group.Mute() != 0);
    m_lblItemsDesc->setEnabled(true);

    // Only the splits in use are filled, and each list is rebuilt from the working copy, with
    // lengths shown.
    for (int s = 1; s <= m_numberSplits; ++s) {
        SplitColumn& column = m_columns[s - 1];
        column.items->clear();
        column.items->setEnabled(true);
        // Only this group's carts are looked up, each time its pane is filled.
        for (const QString& cart : m_workingCarts[s - 1][m_currentGroup - 1])
            addEntry(*column.items, cart, true);
        IFormUtility::EnableControl(column.addRef, true);
        refreshAddButton(s);
        refreshListButtons(s);
    }
    m_updatingDisplay = false;
}

// A cart counts as known only when the playout audio returns an item with a non-empty reference;
// then its text becomes "cart-title", with " (length)" added when withLength is set. Without
// playout audio, every cart is marked as missing.
void frmCartGroups::addEntry(QListWidget& list, const QString& cart, bool withLength) const {
    const IPlayoutAudio* audio = m_settings.GetDialogServices().PlayoutAudio;
    const HDItemPtr item = audio ? audio->GetItem(cart, 3) : nullptr;
    const bool known = item && !item->Reference().isEmpty();
    QString text = cart;
    if (known) {
        text += QLatin1Char('-') + item->Title().trimmed();
        if (withLength)
            text += QStringLiteral(" (") +
                    IDateTimeUtility::SecondsToText(item->Length(), IDateTimeUtility::fmtDuration) +
                    QLatin1Char(')');
    }
    auto* entry = new QListWidgetItem(text, &list);
    MissingCartMark::Mark(*entry, cart, !known);
}

void frmCartGroups::updateRangeNodeText(int range) {
    if (QTreeWidgetItem* node = m_nodes.value(QStringLiteral("r%1").arg(range))) {
        const QString& name = m_rangeNames[range - 1];
        // A range with an empty name shows "<No Title>".
        node->setText(0, name.isEmpty() ? kNoTitle : name);
    }
}

void frmCartGroups::updateGroupNodeText(int group) {
    QTreeWidgetItem* node = m_nodes.value(QStringLiteral("g%1").arg(group));
    if (!node)
        return;
    const QString& name = m_workingGroups[group - 1].GroupName();
    // The text reads "(n) name", and the node is greyed with the disabled text colour when no
    // split in use holds a cart for the group.
    node->setText(0, QStringLiteral("(%1) ").arg(group) + (name.isEmpty() ? kNoTitle : name));
    bool hasCarts = false;
    for (int s = 1; s <= m_numberSplits && !hasCarts; ++s)
        hasCarts = !m_workingCarts[s - 1][group - 1].isEmpty();
    node->setForeground(
        0, palette().color(hasCarts ? QPalette::Active : QPalette::Disabled, QPalette::Text));
}

void frmCartGroups::groupNameChanged(const QString& text) {
    if (m_updatingDisplay || m_currentGroup == 0)
        return;
    // The trimmed name is stored while the box keeps what was typed, so surrounding spaces show
    // until the pane is filled again.
    m_workingGroups[m_currentGroup - 1].SetGroupName(text.trimmed());
    updateGroupNodeText(m_currentGroup);
}

void frmCartGroups::rangeNameChanged(const QString& text) {
    if (m_updatingDisplay || m_currentRange == 0)
        return;
    m_rangeNames[m_currentRange - 1] = text.trimmed();
    updateRangeNodeText(m_currentRange);
}

void frmCartGroups::requiredLengthClicked() {
    IFormUtility::EnableControl(m_txtRequiredLength, m_chkRequiredLength->isChecked());
    requiredLengthChanged();
}

void frmCartGroups::requiredLengthChanged() {
    if (m_updatingDisplay || m_currentGroup == 0)
        return;
    // An unchecked box stores 0, which showCartGroup reads as not stretching; a checked one stores
    // the text's leading number as a float.
    m_workingGroups[m_currentGroup - 1].SetRequiredLength(
        m_chkRequiredLength->isChecked()
            ? static_cast<float>(ProfileIni::LeadingNumber(m_txtRequiredLength->text()))
            : 0.0f);
}

void frmCartGroups::leaveRequiredLength() {
    // On leaving the box its text is rewritten as the number it was read as, so the box shows what
    // is stored; that setText stores the same value again through requiredLengthChanged.
    m_txtRequiredLength->setText(
        numberText(ProfileIni::LeadingNumber(m_txtRequiredLength->text())));
}

void frmCartGroups::selectionModeClicked() {
    if (m_updatingDisplay || m_currentGroup == 0)
        return;
    // The toggled signal fires on both buttons' changes through optPlayNext alone, and the mode is
    // read from its checked state each time, so either direction gives the same result.
    m_workingGroups[m_currentGroup - 1].SetSelectionMode(m_optPlayNext->isChecked() ? 0 : 1);
}

void frmCartGroups::muteClicked() {
    if (m_updatingDisplay || m_currentGroup == 0)
        return;
    m_workingGroups[m_currentGroup - 1].SetMute(m_chkMuteSource->isChecked() ? -1 : 0);
}

void frmCartGroups::refreshAddButton(int split) {
    SplitColumn& column = m_columns[split - 1];
    // Add is enabled for any text at all; whether that text can go in is decided only when Add is
    // clicked.
    column.add->setEnabled(!column.addRef->text().isEmpty());
}

void frmCartGroups::refreshListButtons(int split) {
    SplitColumn& column = m_columns[split - 1];
    const int selected = column.items->currentRow();
    const int count = column.items->count();
    // Remove needs a selected row, Down a row below it and Up a row above it; currentRow is -1
    // when nothing is selected.
    column.remove->setEnabled(selected >= 0);
    column.down->setEnabled(selected >= 0 && selected < count - 1);
    column.up->setEnabled(selected > 0);
}

bool frmCartGroups::editingCarts() const {
    return !m_updatingDisplay && m_currentGroup != 0;
}

void frmCartGroups::addCart(int split) {
    SplitColumn& column = m_columns[split - 1];
    const QString cart = column.addRef->text();
    // Text whose leading number is 0 or less is ignored without a message.
    if (!editingCarts() || ProfileIni::LeadingNumber(cart) <= 0)
        return;
    // Typing lets only digits in; a paste may bring anything, and Remove any cart a list held.
    if (const QString refusal = addRefusal(cart); !refusal.isEmpty()) {
        // The box keeps the refused text, selected, so it can be corrected or typed over.
        MessageBox::show(refusal, MessageBox::Buttons::Ok, MessageBox::Icon::Exclamation);
        column.addRef->setFocus();
        column.addRef->selectAll();
        return;
    }
    // The working list and the shown list grow together, keeping their rows in step. The new entry
    // shows no length until the pane is filled again.
    m_workingCarts[split - 1][m_currentGroup - 1].append(cart);
    addEntry(*column.items, cart, false);
    column.addRef->clear();
    column.addRef->setFocus();
    refreshListButtons(split);
    updateGroupNodeText(m_currentGroup);
}

void frmCartGroups::removeCart(int split) {
    SplitColumn& column = m_columns[split - 1];
    const int selected = column.items->currentRow();
    if (!editingCarts() || selected < 0)
        return;
    // The number alone, so that it can be added again as it is; one too large for a number
    // stays as it was written.
    const QString text = column.items->item(selected)->text();
    // Example: an entry "123-Title (0:30)" puts 123 back into the box.
    const std::optional<qlonglong> number = CheckedNumber::Whole<qlonglong>(
        ProfileIni::LeadingNumber(text), CheckedNumber::Rounding::Truncate);
    column.addRef->setText(number ? QString::number(*number) : text.trimmed());
    // The same row goes from the working list and from the shown list, keeping them in step.
    m_workingCarts[split - 1][m_currentGroup - 1].removeAt(selected);
    delete column.items->takeItem(selected);
    // The selection moves to the entry that took the removed one's place, or to the last one; an
    // emptied list gets row -1.
    column.items->setCurrentRow(std::min(selected, column.items->count() - 1));
    refreshListButtons(split);
    if (column.items->isEnabled())
        column.items->setFocus();
    updateGroupNodeText(m_currentGroup);
}

void frmCartGroups::moveCartDown(int split) {
    SplitColumn& column = m_columns[split - 1];
    const int selected = column.items->currentRow();
    // The last row cannot move down, and the first cannot move up in moveCartUp.
    if (!editingCarts() || selected < 0 || selected >= column.items->count() - 1)
        return;
    swapEntries(split, selected);
    column.items->setCurrentRow(selected + 1);
    refreshListButtons(split);
}

void frmCartGroups::moveCartUp(int split) {
    SplitColumn& column = m_columns[split - 1];
    const int selected = column.items->currentRow();
    if (!editingCarts() || selected <= 0)
        return;
    swapEntries(split, selected - 1);
    column.items->setCurrentRow(selected - 1);
    refreshListButtons(split);
}

// The entry at first and the one after it change places, their marks with them.
void frmCartGroups::swapEntries(int split, int first) {
    QListWidget& list = *m_columns[split - 1].items;
    m_workingCarts[split - 1][m_currentGroup - 1].swapItemsAt(first, first + 1);
    // Taking the entry at first + 1 and inserting it at first moves it above its neighbour, as the
    // swap does in the working list, and keeps its icon with it.
    list.insertItem(first, list.takeItem(first + 1));
}

bool frmCartGroups::eventFilter(QObject* watched, QEvent* event) {
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (!box)
        return QDialog::eventFilter(watched, event);
    int split = 0;
    // split stays 0 unless the box is one of the columns' add boxes.
    for (int s = 1; s <= kMaxSplits; ++s)
        if (m_columns[s - 1].addRef == box)
            split = s;
    switch (event->type()) {
    case QEvent::KeyPress: {
        // Only the required length box and the add boxes filter keys; the name boxes take every
        // key.
        if (box != m_txtRequiredLength && split == 0)
            return false;
        const QString text = static_cast<QKeyEvent*>(event)->text();
        // Returning true swallows the key. Only a single printable character that FilterKeyPress
        // answers with 0 is stopped, so control keys and keys with longer text pass through.
        return text.size() == 1 && text.at(0).unicode() >= 32 &&
               IGeneralUtility::FilterKeyPress(text.at(0).unicode(), 1) == 0;
    }
    case QEvent::FocusIn:
        IFormUtility::SelectAllText(box);
        if (split > 0) {
            // Enter adds the typed cart.
            m_ok->setDefault(false);
            m_columns[split - 1].add->setDefault(true);
        }
        return false;
    // When an add box loses focus, OK becomes the default again; the required length box is tidied
    // to its number instead.
    case QEvent::FocusOut:
        if (split > 0) {
            m_columns[split - 1].add->setDefault(false);
            m_ok->setDefault(true);
        } else if (box == m_txtRequiredLength) {
            leaveRequiredLength();
        }
        return false;
    default:
        return false;
    }
}
