#include "uLogPlayer.h"

#include "ColourValue.h"
#include "IDateTimeUtility.h"
#include "IGeneralUtility.h"
#include "IPlayers.h"
#include "PlayerCodes.h"
#include "WrappingItemDelegate.h"
#include "cSettings.h"
#include "cSplit.h"
#include "cSplits.h"
#include "uPanel3.h"

#include <QHeaderView>
#include <QPainter>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>

namespace {

const QString kTimeStretchCart = QStringLiteral("TSTRETCH");
constexpr quint32 kRed = 0x0000FF;
constexpr quint32 kYellow = 0x00FFFF;
constexpr quint32 kBlue = 0xFF0000;
constexpr int kProgressHeight = 315;
constexpr int kMinimumWidth = 2000;
// The designed width of the Length column, which it keeps unless its texts need less.
constexpr int kLengthWidth = 1200;
// The list's borders and its scroll bar.
constexpr int kListChrome = 90 + 225;
// The list's height in the designed control.
constexpr int kDesignListHeight = 855 - 90 - kProgressHeight - 120;
constexpr double kLongItem = 3600.0;

int whole(double value) {
    return static_cast<int>(std::nearbyint(value));
}

int px(double twips) {
    return whole(twips / uLogPlayer::kTwips);
}

QRect twipsRect(int left, int top, int width, int height) {
    return QRect(px(left), px(top), px(width), px(height));
}

} // namespace

void uProgressPicture::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().button());
    painter.drawImage(0, 0, m_image);
}

void uProgressPicture::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitImage();
    emit Resized();
}

QImage& uProgressPicture::Image() {
    fitImage();
    return m_image;
}

// The picture keeps what was drawn; a larger size shows the button face around it.
void uProgressPicture::fitImage() {
    const QSize wanted = size().expandedTo(QSize(1, 1));
    if (m_image.size() == wanted)
        return;
    QImage grown(wanted, QImage::Format_RGB32);
    grown.fill(palette().button().color());
    if (!m_image.isNull())
        QPainter(&grown).drawImage(0, 0, m_image);
    m_image = grown;
}

uLogPlayer::uLogPlayer(cSplits& splits, QWidget* parent) : QWidget(parent), m_splits(splits) {
    m_outer = new uPanel3(this);
    m_outer->setGeometry(twipsRect(0, 0, 3375, 2115));
    QFont outerFont(QStringLiteral("Arial"), 12);
    outerFont.setBold(true);
    m_outer->setFont(outerFont);

    m_list = new QTreeWidget(m_outer);
    m_list->setGeometry(twipsRect(60, 60, 2835, 1365));
    m_list->setFont(QFont(QStringLiteral("Arial"), 10));
    m_list->setRootIsDecorated(false);
    m_list->header()->setStretchLastSection(false);
    // The strip leaves the list a few rows: the adverts, not the column titles, get them.
    m_list->setHeaderHidden(true);
    m_list->setColumnCount(2);
    m_list->setHeaderLabels({QStringLiteral("Description"), QStringLiteral("Length")});
    m_list->headerItem()->setTextAlignment(1, Qt::AlignRight);
    m_list->setColumnWidth(0, px(1200));
    m_list->setColumnWidth(1, px(kLengthWidth));
    new WrappingItemDelegate(m_list);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setFocusPolicy(Qt::NoFocus);
    auto* sample = new QTreeWidgetItem(m_list, {QStringLiteral("Items"), QStringLiteral("30")});
    sample->setTextAlignment(1, Qt::AlignRight);
    m_rowNeeds.resize(1);
    measureLength(0);

    m_progress = new uProgressPicture(m_outer);
    m_progress->setFont(outerFont);
    m_progress->setGeometry(twipsRect(60, 1680, 2715, kProgressHeight));
    connect(m_progress, &uProgressPicture::Resized, this, [this] { UpdateProgressDisplay(true); });
}

IPlayer* uLogPlayer::logPlayer() const {
    const IPlayers* players = m_splits.Engine().Players;
    return players && m_logPlayerNumber > 0 ? players->Player(m_logPlayerNumber) : nullptr;
}

void uLogPlayer::SetSplit(cSplit* split) {
    disconnect(m_splitBreakChanged);
    disconnect(m_splitItemChanged);
    disconnect(m_splitStartShown);
    m_split = split;
    if (!split) {
        m_list->clear();
        m_rowNeeds.clear();
        m_progress->Image().fill(palette().button().color());
        m_progress->update();
        disconnect(m_playerEvents);
        m_logPlayerNumber = 0;
        return;
    }
    m_splitBreakChanged = connect(split, &cSplit::CurrentBreakChanged, this, [this] {
        UpdateItemList(false);
        UpdateProgressDisplay(true);
    });
    // Only the playing advert's mark moves: the rows are brought up to date in place.
    m_splitItemChanged =
        connect(split, &cSplit::CurrentBreakItemChanged, this, [this] { updateItemListSoon(); });
    m_splitStartShown = connect(split, &cSplit::StartShown, this, [this] { updateItemListSoon(); });
    // A split without a log player keeps the player held before, and nothing is refreshed.
    if (split->LogPlayer() <= 0)
        return;
    m_logPlayerNumber = split->LogPlayer();
    disconnect(m_playerEvents);
    if (IPlayers* players = m_splits.Engine().Players)
        m_playerEvents =
            connect(players, &IPlayers::PlayerEvent, this,
                    [this](int reference, int event) { playerEvent(reference, event); });
    UpdateItemList(false);
    UpdateProgressDisplay(true);
}

void uLogPlayer::playerEvent(int playerReference, int eventReference) {
    if (playerReference != m_logPlayerNumber || !m_split)
        return;
    switch (eventReference) {
    case PlayerCodes::kEventPlaying:
    case PlayerCodes::kEventPaused:
    case PlayerCodes::kEventCued:
    case PlayerCodes::kEventLoaded:
        updateItemListSoon();
        break;
    case PlayerCodes::kEventEmpty:
    case PlayerCodes::kEventTimeReport:
        UpdateProgressDisplay(false);
        break;
    default:
        break;
    }
}

// A start raises several of these while the handler that starts the break runs, before the
// players' start goes out: the list is brought up to date once, after that handler, and not
// before the engine has reported the break heard (the split says so with StartShown), so that it
// never holds the start back.
void uLogPlayer::updateItemListSoon() {
    if (m_itemListQueued)
        return;
    m_itemListQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_itemListQueued = false;
            // A held start asks again once it is shown.
            if (!m_split || !m_split->DisplayHeldForStart())
                UpdateItemList(true);
        },
        Qt::QueuedConnection);
}

void uLogPlayer::UpdateItemList(bool updateOnly) {
    if (!m_split)
        return;
    ++m_itemListBuilds;
    if (!updateOnly) {
        m_list->clear();
        m_rowNeeds.clear();
    }
    bool changed = !updateOnly;
    std::vector<int> changedRows;
    const LogItemsPtr items = m_split->CurrentBreak();
    const int count = items ? items->Count() : 0;
    const bool empty = m_split->LogStatus() == PlayerCodes::kStatusEmpty;
    bool shownPlaying = false;
    // Made once, not for each of thousands of rows; each sets its weight, since the list's own
    // font takes the panel's bold.
    QFont font = m_list->font();
    font.setBold(false);
    QFont boldFont = font;
    boldFont.setBold(true);
    for (int i = 1; i <= count; ++i) {
        const LogItemPtr item = items->Item(i);
        const bool added = m_list->topLevelItemCount() < i;
        if (added) {
            auto* row = new QTreeWidgetItem(m_list, {QString(), QString()});
            row->setTextAlignment(1, Qt::AlignRight);
        }
        QTreeWidgetItem* row = m_list->topLevelItem(i - 1);
        const bool bold = !empty && i == m_split->CurrentAdvert();

        QString description = item->Title().trimmed();
        if (description.isEmpty() && item->HDItem())
            description = item->HDItem()->Title();
        QString length =
            IDateTimeUtility::SecondsToText(item->Length(), IDateTimeUtility::fmtDuration);
        const float threshold = m_splits.Settings().AudioLengthMismatchThreshold();
        const float below = item->Length() - threshold;
        const float above = item->Length() + threshold;
        if (below > item->AudioLength() || above < item->AudioLength())
            length =
                QLatin1Char('(') +
                IDateTimeUtility::SecondsToText(item->AudioLength(), IDateTimeUtility::fmtDuration)
                    .trimmed() +
                QStringLiteral(") ") + length;

        // Scrolled to first: a row changed out of sight has its place found by measuring every
        // row above it.
        if (bold) {
            m_list->scrollToItem(row);
            shownPlaying = true;
        }
        if (showRow(*row, description, length, bold ? boldFont : font) || added)
            changedRows.push_back(i - 1);
    }
    while (m_list->topLevelItemCount() > count) {
        delete m_list->takeTopLevelItem(m_list->topLevelItemCount() - 1);
        changed = true;
    }
    m_rowNeeds.resize(size_t(m_list->topLevelItemCount()));
    // Rows as they were need no new layout.
    if (changed || !changedRows.empty())
        fitRows(changedRows);
    // A new list starts at its first advert, not where the last list was scrolled to.
    if (!updateOnly && !shownPlaying)
        m_list->scrollToTop();
}

// Sets what differs from the row's texts and mark; true when anything did.
bool uLogPlayer::showRow(QTreeWidgetItem& row, const QString& description, const QString& length,
                         const QFont& font) const {
    if (row.text(0) == description && row.text(1) == length && row.font(0) == font &&
        row.font(1) == font)
        return false;
    row.setText(0, description);
    row.setText(1, length);
    row.setFont(0, font);
    row.setFont(1, font);
    return true;
}

void uLogPlayer::UpdateProgressDisplay(bool forceRedraw) {
    IPlayer* const player = logPlayer();
    if (!m_split || !player)
        return;
    const double w0 = m_progress->width() * kTwips;
    const double h0 = m_progress->height() * kTwips;
    const LogItemsPtr items = m_split->CurrentBreak();

    double position = player->Position();
    double start = 0.0;
    bool longItem = false;
    const HDItemPtr current = player->CurrentItem();
    if (current) {
        longItem = current->TotalLength() >= kLongItem;
        start = std::max(0.0, double(current->StartPoint()));
        position = std::max(0.0, position - start);
    }

    const int format =
        longItem ? IDateTimeUtility::fmtPlayerLong : IDateTimeUtility::fmtPlayerShort;
    int phase = 0;
    QString text;
    if (player->Status() == PlayerCodes::kStatusEmpty) {
        double length = items ? items->TotalLength(true) : 0.0;
        if (m_splits.Settings().TimeStretchLogItems()) {
            length = items ? items->TotalLength(false) : 0.0;
            if (items && items->Count() > 0 &&
                items->Item(items->Count())->CartReference() == kTimeStretchCart)
                length = items->Item(items->Count())->TimeStretchLength();
        }
        text = IDateTimeUtility::SecondsToText(length, format);
    } else {
        phase = player->PlayPhase();
        double value =
            player->SecondsRemaining() > 0.0f ? player->SecondsRemaining() : player->TimeValue2();
        if (player->TimeStretchRatio() > 0.0f)
            value *= player->TimeStretchRatio();
        text = IDateTimeUtility::SecondsToText(value, format);
    }

    double fill = 0.0;
    quint32 fillColour = kYellow;
    if (current &&
        (phase == 5 || phase == PlayerCodes::kPhaseIntro || phase == PlayerCodes::kPhaseBody)) {
        double span = current->ExtroPoint() - start;
        if (span == 0.0)
            span = 1.0;
        fill = position / span * 100.0;
        const double remaining = player->SecondsRemaining();
        fillColour = remaining <= 5.0   ? kRed
                     : remaining <= 9.0 ? kYellow
                                        : ColourValue::FromQColor(IGeneralUtility::ShadeColour(
                                              ColourValue::ToQColor(kBlue)));
    } else if (current && phase == PlayerCodes::kPhaseExtro) {
        double extro = current->ExtroPoint();
        if (extro == 0.0)
            extro = 0.1;
        if (current->TotalLength() > 0.0f) {
            const double end = current->EndPoint();
            fill = end - extro <= 0.0
                       ? 100.0
                       : std::min(100.0, (player->Position() - extro) / (end - extro) * 100.0);
        }
        fillColour = kYellow;
    }
    fill = std::clamp(fill, 0.0, 100.0);
    const int fillWidth = std::clamp(whole(fill / 100.0 * w0), 0, whole(w0));

    if (fillWidth == m_drawnWidth && text == m_drawnText && !forceRedraw)
        return;

    ++m_redraws;
    QImage& image = m_progress->Image();
    QPainter painter(&image);
    painter.fillRect(QRect(QPoint(px(fillWidth), 0), QPoint(px(w0), px(h0))),
                     ColourValue::ToQColor(ColourValue::kButtonFace));
    if (fillWidth > 0)
        painter.fillRect(QRect(QPoint(0, 0), QPoint(px(fillWidth), px(h0))),
                         ColourValue::ToQColor(fillColour));
    m_drawnWidth = fillWidth;
    m_fillColour = fillWidth > 0 ? fillColour : 0;

    m_marks.clear();
    const double total = items ? items->TotalLength(true) : 0.0;
    if (total > 0.0) {
        double sum = 0.0;
        for (int i = 1; i < items->Count(); ++i) {
            sum += items->Item(i)->AudioLength();
            const int left = std::clamp(whole(sum / total * w0), 0, whole(w0));
            m_marks.append(left);
            painter.fillRect(QRect(px(left), 0, 1, px(h0)), Qt::black);
        }
    }

    painter.setFont(m_progress->font());
    painter.setPen(m_progress->palette().buttonText().color());
    const QFontMetrics metrics(m_progress->font());
    const int textX = px(w0 - 120 - metrics.horizontalAdvance(text) * kTwips);
    painter.drawText(textX, px(30) + metrics.ascent(), text);
    m_drawnText = text;
    m_progress->update();
}

void uLogPlayer::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int width = this->width() * kTwips;
    const int height = this->height() * kTwips;
    if (width < kMinimumWidth)
        return;
    m_outer->setGeometry(0, 0, this->width(), this->height());
    const int progressLeft = m_progress->x() * kTwips;
    const int progressTop = height - 90 - kProgressHeight;
    const int progressWidth = width - 90 - progressLeft;
    m_list->setGeometry(px(60), px(60), px(progressWidth),
                        px(std::max(60, whole(progressTop - 60.0 - 60.0))));
    m_progress->setGeometry(m_progress->x(), px(progressTop), px(progressWidth),
                            px(kProgressHeight));
    fitColumns();
}

// Only the rows whose texts changed are measured again, unless a column's width changed with
// them: an advert's start changes two rows, and a break of thousands of adverts is not measured
// whole at each start.
void uLogPlayer::fitRows(const std::vector<int>& changedRows) {
    for (const int row : changedRows)
        measureLength(row);
    if (fitColumns())
        return;
    for (const int row : changedRows)
        measureHeight(row);
    showTallestRow();
}

void uLogPlayer::measureLength(int row) {
    const QTreeWidgetItem* item = m_list->topLevelItem(row);
    m_rowNeeds[size_t(row)].LengthWidth =
        QFontMetrics(item->font(1)).horizontalAdvance(item->text(1));
}

// Each row by itself: a row's place in the view is found by adding up the heights of the rows
// above it, which over every row would grow with the square of the break.
void uLogPlayer::measureHeight(int row) {
    m_rowNeeds[size_t(row)].Height = m_list->sizeHintForRow(row);
}

// Length is as wide as its widest text, never wider than designed; Description takes the rest
// and its titles wrap there. When either width changed, every row is measured again: true then.
bool uLogPlayer::fitColumns() {
    if (m_list->width() * kTwips < kMinimumWidth - 90)
        return false;
    int widest = 0;
    for (const RowNeeds& needs : m_rowNeeds)
        widest = std::max(widest, needs.LengthWidth);
    const int lengthBefore = m_list->columnWidth(1);
    const int descriptionBefore = m_list->columnWidth(0);
    m_list->setColumnWidth(
        1, std::min(px(kLengthWidth), widest + WrappingItemDelegate::TextMargins(m_list)));
    // The header may hold a section to its style's least width: Description takes what is left
    // of the column as it stands.
    const int length = m_list->columnWidth(1);
    m_list->setColumnWidth(0, std::max(0, m_list->width() - px(kListChrome) - length));
    if (length == lengthBefore && m_list->columnWidth(0) == descriptionBefore)
        return false;
    for (int row = 0; row < m_list->topLevelItemCount(); ++row)
        measureHeight(row);
    showTallestRow();
    return true;
}

void uLogPlayer::showTallestRow() {
    int tallest = 0;
    for (const RowNeeds& needs : m_rowNeeds)
        tallest = std::max(tallest, needs.Height);
    const int needed = tallest + 2 * m_list->frameWidth();
    const int extra = std::max(0, needed - px(kDesignListHeight));
    if (extra == m_extraHeight)
        return;
    m_extraHeight = extra;
    emit ExtraHeightChanged();
}
