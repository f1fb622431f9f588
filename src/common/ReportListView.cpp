/*
 * Draws a flat model's rows at one fixed height under a horizontal QHeaderView, and works out each
 * row's position from its row number and the vertical scroll value instead of storing geometry for
 * each row. The header supplies column positions, widths and hidden state, and the two scroll bars
 * hold both offsets. updateGeometries sizes the scroll bars from the row count times the row
 * height. The layout is refitted and the viewport repainted when the header resizes a section,
 * when rows are inserted or removed, and on reset.
 */
#include "ReportListView.h"

#include <QHeaderView>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <climits>

namespace {

// The pixels a row takes beyond its text's height.
constexpr int kRowPadding = 4;
// Pixels the horizontal scroll bar moves for a single step, which is also how far MoveLeft and
// MoveRight scroll the view.
constexpr int kHorizontalStep = 20;

} // namespace

ReportListView::ReportListView(QWidget* parent)
    : QAbstractItemView(parent), m_header(new QHeaderView(Qt::Horizontal, this)) {
    m_header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_header->setHighlightSections(false);
    m_header->setStretchLastSection(false);
    setSelectionBehavior(SelectRows);
    setEditTriggers(NoEditTriggers);
    setHorizontalScrollMode(ScrollPerPixel);
    setVerticalScrollMode(ScrollPerPixel);
    // A resized column changes the header's length, so the horizontal range and the painted cells
    // must follow it.
    connect(m_header, &QHeaderView::sectionResized, this, [this] {
        updateGeometries();
        viewport()->update();
    });
}

void ReportListView::setModel(QAbstractItemModel* model) {
    // Drops every connection from the old model to this view, the rowsRemoved lambda below among
    // them, so a replaced model no longer triggers relayouts.
    if (this->model())
        disconnect(this->model(), nullptr, this, nullptr);
    QAbstractItemView::setModel(model);
    m_header->setModel(model);
    if (model)
        connect(model, &QAbstractItemModel::rowsRemoved, this, [this] {
            updateGeometries();
            viewport()->update();
        });
    updateGeometries();
}

int ReportListView::columnWidth(int column) const {
    return m_header->sectionSize(column);
}

void ReportListView::setColumnWidth(int column, int width) {
    m_header->resizeSection(column, width);
}

int ReportListView::rowHeight() const {
    // Every row is one line of the view's font plus padding: a font height of 16 gives 20-pixel
    // rows.
    return fontMetrics().height() + kRowPadding;
}

int ReportListView::rowCount() const {
    return model() ? model()->rowCount(rootIndex()) : 0;
}

int ReportListView::rowAt(int viewportY) const {
    // Kept in 64 bits so that the offset plus the position cannot overflow. With 20-pixel rows,
    // viewportY 30 at offset 100 is content y 130, which is row 6; a y at or past the last row
    // gives -1.
    const qint64 y = qint64(viewportY) + verticalOffset();
    if (y < 0)
        return -1;
    const qint64 row = y / rowHeight();
    return row < rowCount() ? int(row) : -1;
}

int ReportListView::rowsPerPage() const {
    // At least 1, so page moves still advance in a viewport shorter than a row.
    return std::max(1, viewport()->height() / rowHeight());
}

QModelIndex ReportListView::firstCellOf(int row) const {
    return model() ? model()->index(row, 0, rootIndex()) : QModelIndex();
}

QRect ReportListView::visualRect(const QModelIndex& index) const {
    // Cells that are not children of the root, or that lie in hidden columns, get an empty rect,
    // and paintEvent skips them.
    if (!index.isValid() || index.parent() != rootIndex() ||
        m_header->isSectionHidden(index.column()))
        return {};
    const int height = rowHeight();
    // Row times height can pass INT_MAX for millions of rows, hence the 64-bit product.
    const qint64 top = qint64(index.row()) * height - verticalOffset();
    // Rows far off the viewport only need to lie off it.
    const int clampedTop = int(std::clamp<qint64>(top, -(INT_MAX / 2), INT_MAX / 2));
    return {m_header->sectionViewportPosition(index.column()), clampedTop,
            m_header->sectionSize(index.column()), height};
}

// Scrolls only vertically and leaves the horizontal position as it is. With EnsureVisible,
// 20-pixel rows, a 100-pixel viewport and value 0, row 10 (top 200) gives value 120, so the row's
// bottom meets the viewport's bottom.
void ReportListView::scrollTo(const QModelIndex& index, ScrollHint hint) {
    if (!index.isValid() || index.parent() != rootIndex())
        return;
    const int height = rowHeight();
    const qint64 top = qint64(index.row()) * height;
    const int area = viewport()->height();
    qint64 value = verticalScrollBar()->value();
    switch (hint) {
    case PositionAtTop:
        value = top;
        break;
    case PositionAtBottom:
        value = top + height - area;
        break;
    case PositionAtCenter:
        value = top - (area - height) / 2;
        break;
    case EnsureVisible:
        if (top < value)
            value = top;
        else if (top + height > value + area)
            value = top + height - area;
        break;
    }
    // Negative values for rows near the top clamp to 0, and the scroll bar then bounds the value
    // to its own range.
    verticalScrollBar()->setValue(int(std::clamp<qint64>(value, 0, INT_MAX)));
}

QModelIndex ReportListView::indexAt(const QPoint& point) const {
    const int row = rowAt(point.y());
    // The header maps x through its own offset and section order, so moved or scrolled columns
    // give the right logical column.
    const int column = m_header->logicalIndexAt(point.x());
    if (row < 0 || column < 0)
        return {};
    return model()->index(row, column, rootIndex());
}

QModelIndex ReportListView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers) {
    const int rows = rowCount();
    if (rows == 0)
        return {};
    const QModelIndex current = currentIndex();
    // With no current index, -1 makes MoveDown land on row 0, makes MoveUp clamp to row 0, and
    // makes PageDown count from row 0.
    int row = current.isValid() ? current.row() : -1;
    switch (cursorAction) {
    case MoveUp:
    case MovePrevious:
        row = std::max(0, row - 1);
        break;
    case MoveDown:
    case MoveNext:
        row = std::min(rows - 1, row + 1);
        break;
    case MovePageUp:
        row = std::max(0, row - rowsPerPage());
        break;
    case MovePageDown:
        row = std::min(rows - 1, std::max(row, 0) + rowsPerPage());
        break;
    case MoveHome:
        row = 0;
        break;
    case MoveEnd:
        row = rows - 1;
        break;
    case MoveLeft:
    case MoveRight:
        // Whole rows are the cells here: left and right move the view across the columns.
        horizontalScrollBar()->triggerAction(cursorAction == MoveLeft
                                                 ? QAbstractSlider::SliderSingleStepSub
                                                 : QAbstractSlider::SliderSingleStepAdd);
        return current;
    }
    // The current column is kept, so vertical moves do not change the column.
    return model()->index(row, current.isValid() ? current.column() : 0, rootIndex());
}

int ReportListView::horizontalOffset() const {
    return horizontalScrollBar()->value();
}

int ReportListView::verticalOffset() const {
    return verticalScrollBar()->value();
}

bool ReportListView::isIndexHidden(const QModelIndex& index) const {
    return m_header->isSectionHidden(index.column());
}

void ReportListView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) {
    const int rows = rowCount();
    const int columns = model() ? model()->columnCount(rootIndex()) : 0;
    const qint64 height = rowHeight();
    // Viewport y plus the scroll offset gives content y, which is divided by the row height. At
    // offset 0 with 20-pixel rows, a drag from y 10 to y 45 covers rows 0 to 2.
    const qint64 first = std::max<qint64>(0, (qint64(rect.top()) + verticalOffset()) / height);
    const qint64 last = (qint64(rect.bottom()) + verticalOffset()) / height;
    // A rectangle below the last row holds no row.
    if (rows == 0 || columns == 0 || first >= rows || last < 0) {
        // Passing an empty selection still lets a Clear flag in the command take effect, so a
        // click below the rows can clear the selection.
        selectionModel()->select(QItemSelection(), command);
        return;
    }
    // The end row is capped at the final row, and the range runs from column 0 to the last column,
    // so whole rows are selected whatever the rectangle's width.
    selectionModel()->select(QItemSelection(firstCellOf(int(first)),
                                            model()->index(int(std::min<qint64>(last, rows - 1)),
                                                           columns - 1, rootIndex())),
                             command);
}

// Each range becomes a full-width band across its rows, trimmed to the viewport, and ranges wholly
// outside it are skipped. With 20-pixel rows at offset 30, rows 2 to 3 span y 10 to 50.
QRegion ReportListView::visualRegionForSelection(const QItemSelection& selection) const {
    QRegion region;
    const QRect area = viewport()->rect();
    const qint64 height = rowHeight();
    for (const QItemSelectionRange& range : selection) {
        if (!range.isValid() || range.parent() != rootIndex())
            continue;
        const qint64 top = range.top() * height - verticalOffset();
        const qint64 bottom = (range.bottom() + 1) * height - verticalOffset();
        if (bottom <= area.top() || top > area.bottom())
            continue;
        const int shownTop = int(std::max<qint64>(top, area.top()));
        const int shownBottom = int(std::min<qint64>(bottom, area.bottom() + 1));
        region += QRect(area.left(), shownTop, area.width(), shownBottom - shownTop);
    }
    return region;
}

void ReportListView::paintEvent(QPaintEvent* event) {
    const int rows = rowCount();
    if (rows == 0)
        return;
    QPainter painter(viewport());
    const QRect area = event->rect();
    // Only rows meeting the dirty rect are visited. A bottom edge below the last row makes rowAt
    // give -1, and that is taken as the last row.
    const int first = std::max(0, rowAt(std::max(area.top(), 0)));
    const int last = rowAt(area.bottom()) < 0 ? rows - 1 : rowAt(area.bottom());
    const int columns = model()->columnCount(rootIndex());
    QStyleOptionViewItem shared;
    // The base option is prepared once and copied for each cell; only its rect and state change.
    initViewItemOption(&shared);
    const QModelIndex current = currentIndex();
    const bool focused = hasFocus();
    for (int row = first; row <= last; ++row) {
        for (int column = 0; column < columns; ++column) {
            const QModelIndex cell = model()->index(row, column, rootIndex());
            QStyleOptionViewItem option = shared;
            option.rect = visualRect(cell);
            if (option.rect.isEmpty() || !option.rect.intersects(area))
                continue;
            if (selectionModel() && selectionModel()->isSelected(cell))
                option.state |= QStyle::State_Selected;
            if (focused && cell == current)
                option.state |= QStyle::State_HasFocus;
            itemDelegateForIndex(cell)->paint(&painter, option, cell);
        }
    }
}

void ReportListView::updateGeometries() {
    // A call that arrives while this one runs returns at once. This call then finishes using the
    // viewport geometry it reads after the margins are set.
    if (m_layingOut)
        return;
    m_layingOut = true;
    // The header sits in the top margin above the viewport, so a hidden header takes no room.
    const int headerHeight = m_header->isHidden() ? 0 : m_header->sizeHint().height();
    setViewportMargins(0, headerHeight, 0, 0);
    const QRect shown = viewport()->geometry();
    m_header->setGeometry(shown.left(), shown.top() - headerHeight, shown.width(), headerHeight);

    const int height = rowHeight();
    const qint64 contentHeight = qint64(rowCount()) * height;
    verticalScrollBar()->setSingleStep(height);
    verticalScrollBar()->setPageStep(shown.height());
    // The range is the content height less one page, worked out in 64 bits and capped at INT_MAX.
    // For example, 1,000 rows of 20 pixels in a 400-pixel viewport give 0 to 19,600.
    verticalScrollBar()->setRange(
        0, int(std::clamp<qint64>(contentHeight - shown.height(), 0, INT_MAX)));
    horizontalScrollBar()->setSingleStep(kHorizontalStep);
    horizontalScrollBar()->setPageStep(shown.width());
    horizontalScrollBar()->setRange(0, std::max(0, m_header->length() - shown.width()));
    // The new range may have clamped the horizontal value, so the header is realigned with the
    // cells.
    m_header->setOffset(horizontalOffset());
    QAbstractItemView::updateGeometries();
    m_layingOut = false;
}

void ReportListView::scrollContentsBy(int dx, int dy) {
    // The header is a separate widget outside the scrolled viewport, so its offset must follow the
    // horizontal scroll bar here.
    m_header->setOffset(horizontalOffset());
    QAbstractItemView::scrollContentsBy(dx, dy);
}

// The base class handles the insertion first, then the new row count refits the scroll range.
void ReportListView::rowsInserted(const QModelIndex& parent, int start, int end) {
    QAbstractItemView::rowsInserted(parent, start, end);
    updateGeometries();
    viewport()->update();
}

void ReportListView::reset() {
    QAbstractItemView::reset();
    updateGeometries();
    viewport()->update();
}
