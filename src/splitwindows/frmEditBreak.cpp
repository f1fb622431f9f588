#include "frmEditBreak.h"

#include "AdvertLog_FN.h"
#include "CartEntry.h"
#include "ColourValue.h"
#include "IDateTimeUtility.h"
#include "IFormUtility.h"
#include "IGeneralUtility.h"
#include "IPlayoutAudio.h"
#include "MessageBox.h"
#include "MissingCartMark.h"
#include "SettingsControls.h"
#include "TwipsLayout.h"
#include "WrappingItemDelegate.h"
#include "cBreakSave.h"
#include "cEditBoxBehaviour.h"
#include "cMinutesSecondsBox.h"
#include "cSettings.h"
#include "cSplit.h"
#include "cSplits.h"
#include "uHoverButton.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QTreeWidget>

#include <algorithm>

using SettingsControls::label;
using SettingsControls::named;
using TwipsLayout::Pixels;
using TwipsLayout::Place;

namespace {

// Positions of the four columns in the breaks panel, in twips. The lists are wider, and the
// buttons beside them narrower, than designed, for a cart number, a description and a length
// to read whole side by side in this desktop's font.
constexpr int kWider = 120;
constexpr std::array<int, frmEditBreak::kColumns> kBoxLefts{120, 3660, 7200, 10800};
constexpr int kColumnStep = 3540;
constexpr std::array<int, frmEditBreak::kColumns> kBrowseLefts{2220 + kWider, 5760 + kWider,
                                                               9300 + kWider, 12900 + kWider};
constexpr std::array<int, frmEditBreak::kColumns> kButtonLefts{2640 + kWider, 6180 + kWider,
                                                               9780 + kWider, 13320 + kWider};
// The row of the split names above the columns.
constexpr int kNameHeight = 300;
constexpr int kColumnTop = 120 + kNameHeight;
constexpr int kButtonStep = 480;
constexpr int kButtonWidth = 915 - kWider;
constexpr int kButtonHeight = 375;
constexpr int kListTop = 540 + kNameHeight;
constexpr int kListHeight = 4155;
constexpr int kBreaksHeight = 4815 + kNameHeight;
constexpr int kOKWidth = 1275;
constexpr int kOKTop = 6600 + kNameHeight;

// The list's columns: key, header, least width in twips.
enum ListColumn { colCart = 0, colDescription = 1, colDuration = 2, colLength = 3 };
constexpr int kCartWidth = 550;
constexpr int kLengthWidth = 500;

const QString kTimeStretch = QStringLiteral("TSTRETCH");
// The longest length a log line holds.
constexpr float kLongestStretchSeconds = 9999.0f;
const QChar kPrompt = QLatin1Char('_');

// What every advert item carries (engine codes 2 and 4, further values 50 and 50).
LogItemPtr advertItem(const SDDateTime& breakDate, const QString& cart) {
    LogItemPtr item = ILogItem::Create();
    item->SetFilePosition(0);
    item->SetBreakDate(breakDate.Day);
    item->SetScheduledTime(breakDate.Seconds);
    item->SetSchedulerReference(QString());
    item->SetEngineCode(1, 2);
    item->SetEngineCode(2, 4);
    item->SetEngineValue(1, 50);
    item->SetEngineValue(2, 50);
    item->SetCartReference(cart);
    return item;
}

// A cart that the store did not find stays in the break as typed, marked as missing.
void markMissing(QTreeWidgetItem& row, const ILogItem& item) {
    MissingCartMark::Mark(row, item.CartReference(), !item.HDItem());
}

QString indexed(const char* name, int n) {
    return QLatin1String(name) + QLatin1Char('(') + QString::number(n) + QLatin1Char(')');
}

uHoverButton* columnButton(QWidget* page, const char* name, int n, const QString& caption) {
    auto* button = new uHoverButton(page);
    button->setObjectName(indexed(name, n));
    button->SetCaption(caption);
    return button;
}

} // namespace

frmEditBreak::frmEditBreak(cSplits& splits, Services services, QWidget* parent)
    : QDialog(parent), m_splits(splits), m_services(std::move(services)),
      m_cartLength(
          std::min(CartEntry::BoxLength(splits.Engine().PlayoutAudio), AdvertLog_FN::kCartWidth)),
      m_boxes(std::make_unique<cEditBoxBehaviour>()) {
    setObjectName(QStringLiteral("frmEditBreak"));
    setWindowTitle(QStringLiteral("Edit Log"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    QFont designFont = font();
    designFont.setPointSizeF(8.25);
    setFont(designFont);

    buildInfoPanel();
    m_tbsBreaks = named(new QTabWidget(this), "tbsBreaks");
    // A panel of one untitled tab: its frame without a tab to click.
    m_tbsBreaks->setTabBarAutoHide(true);
    auto* page = new QWidget;
    page->setAutoFillBackground(true);
    m_tbsBreaks->addTab(page, QStringLiteral(" "));
    for (int n = 1; n <= kColumns; ++n)
        buildColumn(page, n);

    m_cmdOK = named(new QPushButton(QStringLiteral("OK"), this), "cmdOK");
    m_cmdOK->setDefault(true);
    connect(m_cmdOK, &QPushButton::clicked, this, &frmEditBreak::cmdOK_Click);
    m_cmdCancel = named(new QPushButton(QStringLiteral("Cancel"), this), "cmdCancel");
    connect(m_cmdCancel, &QPushButton::clicked, this, &frmEditBreak::cmdCancel_Click);

    // Form_Load
    colour();
    const bool stretching = m_splits.Settings().TimeStretchLogItems();
    m_chkBreakLength->setEnabled(stretching);
    m_lblBreakLengthDesc->setEnabled(stretching);
    chkBreakLength_Click();
    layOut();
    nameColumns();
}

frmEditBreak::~frmEditBreak() = default;

void frmEditBreak::buildInfoPanel() {
    m_tbsInfo = named(new QTabWidget(this), "tbsInfo");
    auto* page = new QWidget;
    page->setAutoFillBackground(true);
    m_tbsInfo->addTab(page, QStringLiteral("Break Information:"));
    label(page, "lblBreakDateDesc", QStringLiteral("Break Date:"), 240, 120, 1000);
    m_lblBreakDate = label(page, "lblBreakDate", QString(), 1320, 120, 4200);
    label(page, "lblBreakTimeDesc", QStringLiteral("Break Time:"), 240, 420, 1000);
    m_lblBreakTime = label(page, "lblBreakTime", QString(), 1320, 420, 1500);
    m_chkBreakLength =
        named(new QCheckBox(QStringLiteral("Time Stretch Break to :"), page), "chkBreakLength");
    // The check box is as wide as its caption needs in this desktop's font, and the length box
    // and its unit move along by what it needs beyond its designed width.
    const int checkTwips =
        std::max(2200, m_chkBreakLength->sizeHint().width() * IGeneralUtility::kTwipsPerPixel);
    const int widened = checkTwips - 2200;
    Place(m_chkBreakLength, 240, 720, checkTwips);
    connect(m_chkBreakLength, &QCheckBox::toggled, this, &frmEditBreak::chkBreakLength_Click);
    m_mskBreakLength = SettingsControls::textBox(page, "mskBreakLength", 2520 + widened, 690, 735);
    m_breakLength = new cMinutesSecondsBox(m_mskBreakLength);
    m_boxes->Watch(m_mskBreakLength);
    m_lblBreakLengthDesc =
        label(page, "lblBreakLengthDesc", QStringLiteral("mm:ss"), 3360 + widened, 720, 600);
}

void frmEditBreak::buildColumn(QWidget* page, int n) {
    Column& c = column(n);
    c.CartBox = new QLineEdit(page);
    c.CartBox->setObjectName(indexed("txtAddHDRef", n));
    c.Name = named(new QLabel(page), indexed("lblSplitName", n).toLatin1().constData());
    QFont bold = c.Name->font();
    bold.setBold(true);
    c.Name->setFont(bold);
    // A full stop is dropped, then the number filter decides; in the box Enter adds the cart.
    // The box takes every digit typed: Add says why a cart cannot go in, rather than the box
    // stopping short at what would be another cart.
    m_boxes->Watch(
        c.CartBox,
        [](QChar key) { return key != QLatin1Char('.') && cEditBoxBehaviour::NumberKey(key); },
        [this, n] { setDefaultToAdd(n, true); }, [this, n] { setDefaultToAdd(n, false); });
    connect(c.CartBox, &QLineEdit::textChanged, this,
            [this, n](const QString& text) { column(n).Add->setEnabled(!text.isEmpty()); });

    c.Browse = new uHoverButton(page);
    c.Browse->setObjectName(indexed("cmdBrowse", n));
    c.Browse->SetPicture(style()->standardIcon(QStyle::SP_DirOpenIcon).pixmap(16, 16));
    c.Browse->setEnabled(bool(m_services.BrowseForCart));
    connect(c.Browse, &QPushButton::clicked, this, [this, n] { cmdBrowse_Click(n); });

    c.List = new QTreeWidget(page);
    c.List->setObjectName(indexed("lvwSplit", n));
    c.List->setRootIsDecorated(false);
    c.List->setSelectionMode(QAbstractItemView::SingleSelection);
    // A missing cart's sign keeps to the height of a line.
    const int lineHeight = c.List->fontMetrics().height();
    c.List->setIconSize(QSize(lineHeight, lineHeight));
    c.List->setHeaderLabels(
        {QStringLiteral("Cart"), QStringLiteral("Description"), QString(), QStringLiteral("Len")});
    c.List->headerItem()->setTextAlignment(colLength, Qt::AlignRight | Qt::AlignVCenter);
    c.List->header()->setStretchLastSection(false);
    c.List->setColumnHidden(colDuration, true);
    new WrappingItemDelegate(c.List);
    connect(c.List, &QTreeWidget::itemSelectionChanged, this, [this, n] { lvwSplit_Click(n); });

    c.Add = columnButton(page, "cmdAddHD", n, QStringLiteral("Add"));
    c.Remove = columnButton(page, "cmdRemoveHD", n, QStringLiteral("Remove"));
    c.Up = columnButton(page, "cmdMoveHDUp", n, QStringLiteral("Up"));
    c.Down = columnButton(page, "cmdMoveHDDown", n, QStringLiteral("Down"));
    for (uHoverButton* button : {c.Add, c.Remove, c.Up, c.Down})
        button->setEnabled(false);
    connect(c.Add, &QPushButton::clicked, this, [this, n] { cmdAddHD_Click(n); });
    connect(c.Remove, &QPushButton::clicked, this, [this, n] { cmdRemoveHD_Click(n); });
    connect(c.Up, &QPushButton::clicked, this, [this, n] { cmdMoveHDUp_Click(n); });
    connect(c.Down, &QPushButton::clicked, this, [this, n] { cmdMoveHDDown_Click(n); });
}

// Always at least two columns wide. Fewer than four columns share the width that four take,
// each list the wider, so that its descriptions read whole where the window has the room; one
// split's list spreads over the room of the second column.
void frmEditBreak::layOut() {
    const int splits = numberSplits();
    for (int n = splits + 1; n <= kColumns; ++n) {
        const Column& c = column(n);
        for (QWidget* control : std::initializer_list<QWidget*>{c.Name, c.CartBox, c.List, c.Browse,
                                                                c.Add, c.Remove, c.Up, c.Down})
            control->hide();
    }
    const int widest = std::max(2, splits);
    const int spread = (kColumns - widest) * kColumnStep / widest;
    const int panelWidth = kButtonLefts[size_t(widest - 1)] + widest * spread + kButtonWidth + 120;
    Place(m_tbsInfo, 120, 180, panelWidth, 1395);
    Place(m_tbsBreaks, 120, 1680, panelWidth, kBreaksHeight);
    // The list ends above the panel's edge.
    const int listHeight = std::min(Pixels(kListHeight), Pixels(kBreaksHeight - kListTop) - 8);
    for (int n = 1; n <= kColumns; ++n) {
        Column& c = column(n);
        const int left = kBoxLefts[size_t(n - 1)] + (n - 1) * spread;
        // The buttons beside the list: those of the second column for the only split's.
        const int beside = splits == 1 ? 2 : n;
        const int browseLeft = kBrowseLefts[size_t(beside - 1)] + beside * spread;
        const int listWidth = browseLeft + kButtonHeight - left;
        Place(c.Name, left, 120, listWidth, kNameHeight - 60);
        Place(c.CartBox, left, kColumnTop, browseLeft - 60 - left, kButtonHeight);
        Place(c.Browse, browseLeft, kColumnTop, kButtonHeight, kButtonHeight);
        c.List->setGeometry(Pixels(left), Pixels(kListTop), Pixels(listWidth), listHeight);
        int top = kColumnTop;
        for (uHoverButton* button : {c.Add, c.Remove, c.Up, c.Down}) {
            Place(button, kButtonLefts[size_t(beside - 1)] + beside * spread, top, kButtonWidth,
                  kButtonHeight);
            top += kButtonStep;
        }
    }
    for (int n = 1; n <= kColumns; ++n)
        fitListColumns(n);
    const int innerWidth = 120 + panelWidth + 120;
    setFixedSize(Pixels(innerWidth), Pixels(kOKTop + kButtonHeight + 180));
    const int cancelLeft = innerWidth - 240 - kOKWidth;
    Place(m_cmdCancel, cancelLeft, kOKTop, kOKWidth, kButtonHeight);
    Place(m_cmdOK, cancelLeft - 120 - kOKWidth, kOKTop, kOKWidth, kButtonHeight);
}

void frmEditBreak::colour() {
    if (!m_services.BackgroundColour)
        return;
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, ColourValue::ToQColor(m_services.BackgroundColour()));
    setPalette(palette);
    for (QTabWidget* panel : {m_tbsInfo, m_tbsBreaks}) {
        panel->setPalette(palette);
        panel->widget(0)->setPalette(palette);
    }
}

// Cart and Len as wide as their headings and the widest texts they take (any cart number the
// box takes, and a longer one a log holds; the lengths listed), never narrower than designed; the
// descriptions take the rest, beside the scroll bar, and wrap there. Every change of a width lays
// out all rows again, so this runs once per load and once per cart added, never per row.
void frmEditBreak::fitListColumns(int n) {
    QTreeWidget* list = column(n).List;
    list->ensurePolished();
    const QFontMetrics metrics(list->font());
    const int textMargins = WrappingItemDelegate::TextMargins(list);
    const auto fit = [&](int column, int designed, int widestText) {
        const int width = std::max(
            {Pixels(designed), list->header()->sectionSizeHint(column), widestText + textMargins});
        list->setColumnWidth(column, width);
        // The header keeps a column no narrower than its least section size.
        return list->columnWidth(column);
    };
    const int cart =
        fit(colCart, kCartWidth,
            std::max(column(n).WidestCart,
                     metrics.horizontalAdvance(QString(m_cartLength, QLatin1Char('9')))));
    const int length = fit(colLength, kLengthWidth, column(n).WidestLength);
    const int chrome = 2 * list->frameWidth() +
                       list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
    list->setColumnWidth(colDescription, std::max(0, list->width() - chrome - cart - length));
}

// Each column is headed by the name of its split.
void frmEditBreak::nameColumns() {
    for (int n = 1; n <= numberSplits(); ++n) {
        const cSplit* split = m_splits.Split(n);
        column(n).Name->setText(split ? split->SplitName() : QString());
        column(n).Name->setToolTip(QStringLiteral("Split %1").arg(n));
    }
}

int frmEditBreak::numberSplits() const {
    return std::clamp<int>(m_splits.Settings().NumberSplits(), 0, kColumns);
}

// Loading ----------------------------------------------------------------------------------

void frmEditBreak::LoadBreak(const SDDateTime& sdBreakDate) {
    m_editBreakDate = sdBreakDate;
    m_openedAt = std::make_unique<cNetworkMoment>(m_splits, sdBreakDate.Day);
    const QLocale english(QLocale::English);
    const QString time =
        IDateTimeUtility::SecondsToText(sdBreakDate.Seconds, IDateTimeUtility::fmtHMS);
    setWindowTitle(QStringLiteral("Edit Log : ") +
                   english.toString(sdBreakDate.date(), QStringLiteral("dd MMM yyyy ")) + time);
    m_lblBreakDate->setText(
        english.toString(sdBreakDate.date(), QStringLiteral("dddd, d MMMM yyyy")));
    m_lblBreakTime->setText(time);
    m_chkBreakLength->setChecked(false);
    m_breakLength->Clear();
    chkBreakLength_Click();
    for (int n = 1; n <= numberSplits(); ++n)
        loadSplit(n);
}

// The split's break at exactly the edited time, never one near it: the columns line up by time.
void frmEditBreak::loadSplit(int n) {
    Column& c = column(n);
    c.List->clear();
    c.Items = ILogItems::Create();
    c.HadBreak = false;
    c.WidestCart = 0;
    c.WidestLength = 0;
    cSplit* split = m_splits.Split(n);
    float time = m_editBreakDate.Seconds;
    const std::int16_t index = split ? split->GetFirstBreakIndexByTime(time) : 0;
    const LogItemsPtr items =
        index > 0 && time == m_editBreakDate.Seconds ? split->GetBreak(index, -1, false) : nullptr;
    if (items) {
        c.HadBreak = true;
        // The first split that has the break proposes its length.
        if (m_mskBreakLength->displayText().contains(kPrompt))
            m_breakLength->Show(items->TotalLength(true));
        // The rows go into the list together: the list lays them out once.
        QList<QTreeWidgetItem*> rows;
        rows.reserve(items->Count());
        for (int i = 1; i <= items->Count(); ++i) {
            const LogItemPtr item = items->Item(i);
            if (item->CartReference() == kTimeStretch) {
                m_chkBreakLength->setChecked(true);
                chkBreakLength_Click();
                m_breakLength->Show(item->TimeStretchLength());
                continue;
            }
            c.Items->Add(item);
            rows.append(makeRow(n, item));
        }
        c.List->addTopLevelItems(rows);
    }
    fitListColumns(n);
    lvwSplit_Click(n);
}

// The row that shows the item, its length measured for the Len column.
QTreeWidgetItem* frmEditBreak::makeRow(int n, const LogItemPtr& item) {
    Column& c = column(n);
    const QString length =
        IDateTimeUtility::SecondsToText(item->AudioLength(), IDateTimeUtility::fmtDuration)
            .trimmed();
    auto* row = new QTreeWidgetItem(
        {item->CartReference(), item->Title(), QString::number(item->AudioLength()), length});
    row->setTextAlignment(colLength, Qt::AlignRight | Qt::AlignVCenter);
    // A new row has no mark to take away.
    if (!item->HDItem())
        markMissing(*row, *item);
    const QFontMetrics metrics = c.List->fontMetrics();
    c.WidestCart = std::max(c.WidestCart, metrics.horizontalAdvance(item->CartReference()));
    c.WidestLength = std::max(c.WidestLength, metrics.horizontalAdvance(length));
    return row;
}

void frmEditBreak::markRow(int n, int row) {
    markMissing(*column(n).List->topLevelItem(row - 1), *column(n).Items->Item(row));
}

// Column buttons ---------------------------------------------------------------------------

void frmEditBreak::cmdAddHD_Click(int n) {
    Column& c = column(n);
    const QString cart = c.CartBox->text();
    if (!(AdvertLog_FN::Value(cart) > 0.0))
        return;
    const IPlayoutAudio* store = m_splits.Engine().PlayoutAudio;
    // Only the cart typed or chosen goes in, never another in its place.
    QString refusal = CartEntry::Refusal(store, cart);
    if (const cSplit* split = m_splits.Split(n); refusal.isEmpty() && split)
        refusal = split->LogCartRefusal(cart);
    if (!refusal.isEmpty()) {
        MessageBox::show(
            QStringLiteral("Cart %1 cannot go into the break: %2.").arg(cart.trimmed(), refusal),
            MessageBox::Buttons::Ok, MessageBox::Icon::Exclamation);
        c.CartBox->setFocus();
        c.CartBox->selectAll();
        return;
    }
    LogItemPtr item = advertItem(m_editBreakDate, cart);
    const HDItemPtr audio = store ? store->GetItem(cart, 3) : nullptr;
    item->SetHDItem(audio);
    if (audio) {
        item->SetAudioLength(audio->GetLength());
        item->SetTitle(audio->Title());
    }
    item->SetLength(item->AudioLength());
    c.Items->Add(item);
    c.List->addTopLevelItem(makeRow(n, item));
    fitListColumns(n);
    c.CartBox->clear();
    c.CartBox->setFocus();
    lvwSplit_Click(n);
}

void frmEditBreak::cmdBrowse_Click(int n) {
    if (!m_services.BrowseForCart)
        return;
    Column& c = column(n);
    const std::optional<QString> chosen = m_services.BrowseForCart(this, c.CartBox->text());
    if (!chosen)
        return;
    c.CartBox->setText(*chosen);
    cmdAddHD_Click(n);
}

void frmEditBreak::cmdRemoveHD_Click(int n) {
    Column& c = column(n);
    const int row = selectedRow(n);
    if (row < 1)
        return;
    // The cart goes back into the box as a plain number, so Add puts it back at once.
    c.CartBox->setText(
        QString::number(AdvertLog_FN::Value(c.Items->Item(row)->CartReference()), 'g', 15));
    c.Items->Remove(row);
    delete c.List->takeTopLevelItem(row - 1);
    const int rows = c.List->topLevelItemCount();
    if (rows > 0)
        selectRow(n, std::min(row, rows));
    lvwSplit_Click(n);
    if (c.List->isEnabled())
        c.List->setFocus();
}

void frmEditBreak::cmdMoveHDUp_Click(int n) {
    const int row = selectedRow(n);
    if (row > 1)
        swapRows(n, row, row - 1);
}

void frmEditBreak::cmdMoveHDDown_Click(int n) {
    const int row = selectedRow(n);
    if (row >= 1 && row < column(n).List->topLevelItemCount())
        swapRows(n, row, row + 1);
}

void frmEditBreak::swapRows(int n, int from, int to) {
    Column& c = column(n);
    const LogItemPtr moved = c.Items->Item(from);
    c.Items->Remove(from);
    c.Items->Insert(moved, to);
    QTreeWidgetItem* a = c.List->topLevelItem(from - 1);
    QTreeWidgetItem* b = c.List->topLevelItem(to - 1);
    for (int k = 0; k < c.List->columnCount(); ++k) {
        const QString text = a->text(k);
        a->setText(k, b->text(k));
        b->setText(k, text);
    }
    markRow(n, from);
    markRow(n, to);
    selectRow(n, to);
    lvwSplit_Click(n);
}

int frmEditBreak::selectedRow(int n) const {
    const QList<QTreeWidgetItem*> selected = column(n).List->selectedItems();
    return selected.isEmpty() ? 0 : column(n).List->indexOfTopLevelItem(selected.first()) + 1;
}

void frmEditBreak::selectRow(int n, int row) {
    QTreeWidget* list = column(n).List;
    list->clearSelection();
    if (QTreeWidgetItem* item = list->topLevelItem(row - 1)) {
        list->setCurrentItem(item);
        item->setSelected(true);
    }
}

void frmEditBreak::lvwSplit_Click(int n) {
    Column& c = column(n);
    const int row = selectedRow(n);
    c.Remove->setEnabled(row > 0);
    c.Up->setEnabled(row > 1);
    c.Down->setEnabled(row > 0 && row < c.List->topLevelItemCount());
}

void frmEditBreak::chkBreakLength_Click() {
    IFormUtility::EnableControl(m_mskBreakLength,
                                m_chkBreakLength->isChecked() && m_chkBreakLength->isEnabled());
}

// While a cart box has the focus Enter adds its cart instead of closing the window.
void frmEditBreak::setDefaultToAdd(int n, bool add) {
    m_cmdOK->setDefault(!add);
    column(n).Add->setDefault(add);
}

// OK and Cancel -----------------------------------------------------------------------------

LogItemsPtr frmEditBreak::itemsToSave(int n, float stretchSeconds) const {
    LogItemsPtr items = ILogItems::Create();
    const LogItemsPtr& edited = column(n).Items;
    for (int i = 1; edited && i <= edited->Count(); ++i)
        items->Add(edited->Item(i));
    if (stretchSeconds > 0.0f) {
        LogItemPtr instruction = advertItem(m_editBreakDate, kTimeStretch);
        instruction->SetTimeStretchLength(stretchSeconds);
        instruction->SetAudioLength(0.0f);
        instruction->SetLength(0.0f);
        items->Add(instruction);
    }
    return items;
}

QString frmEditBreak::whyNotSaved(const cBreakSave::Failure& failure) {
    const cSplit* split = failure.Split;
    const QString name = split ? split->NumberedName() : QStringLiteral("a split");
    if (failure.At != cBreakSave::Stage::Refused)
        return QStringLiteral("The break could not be saved into the log of ") + name +
               QStringLiteral(": ") + failure.Description +
               QStringLiteral("\nNo split was changed.");
    if (split && split->IsLogBusy())
        return QStringLiteral("The break cannot be saved while the log of ") + name +
               QStringLiteral(" is playing or a new log is being copied");
    return QStringLiteral("The break cannot be saved: ") + name +
           QStringLiteral(" has no log loaded");
}

QString frmEditBreak::otherDayRefusal(const cSplit& split) const {
    const QLocale english(QLocale::English);
    const QString format = QStringLiteral("dddd, d MMMM yyyy");
    const std::int32_t held = split.GetCurrentBreakDate().Day;
    return QStringLiteral("The break of %1 cannot be saved: %2 holds the log of %3 now.\nNo split "
                          "was changed.")
        .arg(english.toString(m_editBreakDate.date(), format), split.NumberedName(),
             held > 0 ? english.toString(SDDateTime{held, 0.0f}.date(), format)
                      : QStringLiteral("no day"));
}

// The splits are saved as one: a split whose log plays, is being copied or was never loaded,
// or whose new log cannot be written or put in place, holds every save back and is named; no
// split changes and the master is told nothing.
bool frmEditBreak::saveSplits(float stretchSeconds) {
    // A split that neither had the break nor gets a cart has nothing to write: a stretch alone
    // makes no break (and a split without a log could never take one). A split that gets the
    // break for the first time takes it from its saved log.
    const auto saves = [this](int n) {
        return m_splits.Split(n) && (column(n).HadBreak || column(n).Items->Count() > 0);
    };
    // The day may have changed while the editor was open: its break is never written into the
    // log of another day. A break that played meanwhile has aired as it was.
    const cSplit* away = m_openedAt ? m_openedAt->SplitOffItsDay([&saves](const cSplit& split) {
        return saves(split.SplitNumber());
    })
                                    : nullptr;
    if (away) {
        MessageBox::show(otherDayRefusal(*away), MessageBox::Buttons::Ok,
                         MessageBox::Icon::Exclamation);
        return false;
    }
    if (m_openedAt && m_openedAt->PlayedSince(m_editBreakDate)) {
        MessageBox::show(QStringLiteral("The break of %1 went on air while the break editor was "
                                        "open.\nNo split was changed.")
                             .arg(cNetworkMoment::BreakText(m_editBreakDate)),
                         MessageBox::Buttons::Ok, MessageBox::Icon::Exclamation);
        return false;
    }
    cBreakSave save;
    for (int n = 1; n <= numberSplits(); ++n) {
        if (!saves(n))
            continue;
        cSplit* split = m_splits.Split(n);
        if (!save.Add(*split, m_editBreakDate.Seconds, itemsToSave(n, stretchSeconds)))
            break;
    }
    if (save.Commit())
        return true;
    MessageBox::show(whyNotSaved(save.Failed()), MessageBox::Buttons::Ok,
                     MessageBox::Icon::Exclamation);
    return false;
}

bool frmEditBreak::cmdOK_Click() {
    float stretchSeconds = 0.0f;
    if (m_chkBreakLength->isChecked()) {
        stretchSeconds = float(
            IGeneralUtility::TextToSeconds(m_mskBreakLength->text(), IDateTimeUtility::fmtMinSec));
        if (!(stretchSeconds > 0.0f) || m_mskBreakLength->displayText().contains(kPrompt)) {
            MessageBox::show(
                QStringLiteral("You must enter a valid length to Time Stretch the Break to"),
                MessageBox::Buttons::Ok, MessageBox::Icon::Exclamation);
            return false;
        }
        if (stretchSeconds > kLongestStretchSeconds) {
            MessageBox::show(QStringLiteral("The longest length a Break can be Time Stretched to "
                                            "is ") +
                                 IDateTimeUtility::SecondsToText(kLongestStretchSeconds,
                                                                 IDateTimeUtility::fmtMinSec),
                             MessageBox::Buttons::Ok, MessageBox::Icon::Exclamation);
            return false;
        }
    }
    if (!saveSplits(stretchSeconds))
        return false;
    m_splits.NotifyMasterBreaksChanged(0);
    accept();
    return true;
}

void frmEditBreak::cmdCancel_Click() {
    reject();
}

LogItemsPtr frmEditBreak::EditBreakItems(int n) const {
    return n >= 1 && n <= kColumns ? column(n).Items : nullptr;
}

QTreeWidget* frmEditBreak::SplitList(int n) const {
    return n >= 1 && n <= kColumns ? column(n).List : nullptr;
}

QLineEdit* frmEditBreak::CartBox(int n) const {
    return n >= 1 && n <= kColumns ? column(n).CartBox : nullptr;
}
