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

    // What a column needs beyond its widest text to show it whole: the cell's text margins on
    // either side, and a pixel to spare.
    static int TextMargins(const QTreeView* view);

private:
    int indentation(const QModelIndex& index) const;

    QTreeView* m_view;
};
