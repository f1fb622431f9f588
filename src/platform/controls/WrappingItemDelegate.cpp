/*
 * Sizes a tree view's rows so that wrapped text fits. The constructor turns wrapping on, installs
 * this delegate and re-lays out the view whenever a header section is resized. sizeHint then
 * measures each cell at its column's current width, less the tree indentation of the first visual
 * column.
 */
#include "WrappingItemDelegate.h"

#include <QHeaderView>
#include <QStyle>
#include <QTreeView>

WrappingItemDelegate::WrappingItemDelegate(QTreeView* view)
    : QStyledItemDelegate(view), m_view(view) {
    m_view->setWordWrap(true);
    m_view->setItemDelegate(this);
    // Row heights depend on column widths, so a width change must lay every item out again.
    connect(m_view->header(), &QHeaderView::sectionResized, m_view,
            [view = m_view] { view->doItemsLayout(); });
}

int WrappingItemDelegate::indentation(const QModelIndex& index) const {
    // logicalIndex(0) is the column shown leftmost, even after columns are moved; only it carries
    // the tree's indentation.
    if (index.column() != m_view->header()->logicalIndex(0))
        return 0;
    // Example: with root decoration, a cell two levels deep gives 1 + 2 = 3 levels, so 60 px at an
    // indentation of 20.
    int level = m_view->rootIsDecorated() ? 1 : 0;
    for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent())
        ++level;
    return level * m_view->indentation();
}

QSize WrappingItemDelegate::sizeHint(const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const {
    // The style wraps only within a place of some height.
    QStyleOptionViewItem inColumn = option;
    inColumn.rect = QRect(0, 0, m_view->columnWidth(index.column()) - indentation(index), 1);
    inColumn.features |= QStyleOptionViewItem::WrapText;
    return QStyledItemDelegate::sizeHint(inColumn, index);
}

int WrappingItemDelegate::TextMargins(const QTreeView* view) {
    // Example: a focus-frame margin of 2 gives 2 * (2 + 1) + 1 = 7 px.
    return 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1) + 1;
}
