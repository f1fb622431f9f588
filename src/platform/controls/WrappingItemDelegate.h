#pragma once

#include <QStyledItemDelegate>

class QTreeView;

// Rows of a list that wraps its texts, each as tall as its texts need in the widths of their
// columns (the first less its indentation): a list view alone measures its rows as if nothing
// wrapped. The rows are measured again whenever a column's width changes.
class WrappingItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // Wraps the view's texts; the view owns this.
    explicit WrappingItemDelegate(QTreeView* view);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    int indentation(const QModelIndex& index) const;

    QTreeView* m_view;
};
