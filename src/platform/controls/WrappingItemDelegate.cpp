#include "WrappingItemDelegate.h"

#include <QTreeView>

WrappingItemDelegate::WrappingItemDelegate(QTreeView* view)
    : QStyledItemDelegate(view), m_view(view) {
    m_view->setWordWrap(true);
    m_view->setItemDelegate(this);
}

QSize WrappingItemDelegate::sizeHint(const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const {
    // The style wraps only within a place of some height.
    QStyleOptionViewItem inColumn = option;
    inColumn.rect = QRect(0, 0, m_view->columnWidth(index.column()), 1);
    inColumn.features |= QStyleOptionViewItem::WrapText;
    return QStyledItemDelegate::sizeHint(inColumn, index);
}
