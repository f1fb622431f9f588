#pragma once

#include <QAbstractItemView>

class QHeaderView;

// A report-style list: rows of one height under a header of columns, whole rows selected. It
// keeps nothing for each row, so that a model of a million rows costs it no more than one of
// ten: a table view's row header keeps a record for every row, and growing that by a million
// rows takes fresh memory all at once, which holds the window up for as long as it comes in.
class ReportListView : public QAbstractItemView {
    Q_OBJECT
public:
    explicit ReportListView(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;
    QHeaderView* horizontalHeader() const { return m_header; }
    int columnWidth(int column) const;
    void setColumnWidth(int column, int width);
    int rowHeight() const;

    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex& index) const override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    void paintEvent(QPaintEvent* event) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void reset() override;

private:
    int rowCount() const;
    int rowAt(int viewportY) const;
    int rowsPerPage() const;
    QModelIndex firstCellOf(int row) const;

    QHeaderView* m_header = nullptr;
    bool m_layingOut = false; // the viewport's margins move it while its geometry is set
};
