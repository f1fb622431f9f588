#pragma once

#include <QStyledItemDelegate>

class QTreeView;

// Rows of a list that wraps its texts, each as tall as its texts need in the widths of their
// columns: a list view alone measures its rows as if nothing wrapped. A change of the columns'
// widths takes effect at the view's next layout of its items (doItemsLayout).
class WrappingItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // Wraps the view's texts; the view owns this.
    explicit WrappingItemDelegate(QTreeView* view);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QTreeView* m_view;
};
