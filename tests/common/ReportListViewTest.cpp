/*
 * Tests ReportListView over a model that holds only a row count. It checks whole-row selection by
 * mouse and keys, scrolling to and hit-testing rows in a million-row list, the header following
 * horizontal scrolling, and the scroll range tracking rows added and removed. The fixture shows a
 * 400 by 300 view with three 200-pixel columns, so the columns overflow sideways and the rows fill
 * the height once enough are added.
 */
#include "ReportListView.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QScrollBar>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace {

// Rows of three columns whose cells name themselves, as many as asked, held as a number only.
class NumberedRows : public QAbstractTableModel {
public:
    // The last inserted index is inclusive: Grow(5) from 0 inserts rows 0 to 4. rows must be at
    // least 1 for a valid range.
    void Grow(int rows) {
        beginInsertRows(QModelIndex(), m_rows, m_rows + rows - 1);
        m_rows += rows;
        endInsertRows();
    }
    // Removes rows rows to m_rows-1: ShrinkTo(10) from 100010 removes rows 10 to 100009. The new
    // count must be below the current one.
    void ShrinkTo(int rows) {
        beginRemoveRows(QModelIndex(), rows, m_rows - 1);
        m_rows = rows;
        endRemoveRows();
    }
    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : m_rows;
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : 3;
    }
    // Cells are computed on request as "row/column", for example "2/1", so a million rows take no
    // storage.
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole)
            return {};
        return QStringLiteral("%1/%2").arg(index.row()).arg(index.column());
    }

private:
    int m_rows = 0;
};

class ReportList : public ::testing::Test {
protected:
    // The columns total 600 pixels against a 400-pixel view, which gives a horizontal scroll bar.
    // Waiting for exposure makes the geometry real before any click.
    void SetUp() override {
        view.setModel(&rows);
        view.resize(400, 300);
        for (int c = 0; c < 3; ++c)
            view.setColumnWidth(c, 200);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }

    QList<int> selectedRows() const {
        QList<int> selected;
        for (const QModelIndex& index : view.selectionModel()->selectedRows())
            selected.append(index.row());
        std::sort(selected.begin(), selected.end());
        return selected;
    }
    // The viewport point in the middle of the row's first cell.
    QPoint pointOf(int row) const { return view.visualRect(rows.index(row, 0)).center(); }
    // A row counts as shown only when its first cell lies wholly inside the viewport.
    bool shown(int row) const {
        return view.viewport()->rect().contains(view.visualRect(rows.index(row, 0)));
    }

    NumberedRows rows;
    ReportListView view;
};

TEST_F(ReportList, AClickSelectsTheWholeRowShiftClickTheRowsBetweenAndAClickBelowTheRowsNone) {
    rows.Grow(5);
    // A plain click selects every column of row 1, Shift extends from row 1 to row 3, and Ctrl
    // toggles row 2 out of the selection.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, pointOf(1));
    EXPECT_EQ(selectedRows(), QList<int>({1}));
    EXPECT_EQ(view.selectionModel()->selectedIndexes().size(), 3) << "every column of the row";
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::ShiftModifier, pointOf(3));
    EXPECT_EQ(selectedRows(), QList<int>({1, 2, 3}));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::ControlModifier, pointOf(2));
    EXPECT_EQ(selectedRows(), QList<int>({1, 3}));

    // With 5 rows the bottom of the viewport is empty space, and a click there clears the
    // selection.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {},
                      QPoint(10, view.viewport()->height() - 2));
    EXPECT_TRUE(selectedRows().isEmpty());
}

TEST_F(ReportList, KeysMoveTheCurrentRowAndScrollItIntoView) {
    rows.Grow(1000);
    view.setFocus();
    view.setCurrentIndex(rows.index(0, 0));
    // page is the number of whole rows that fit, and PageDown from row 0 lands on that row.
    const int page = view.viewport()->height() / view.rowHeight();
    QTest::keyClick(&view, Qt::Key_PageDown);
    EXPECT_EQ(view.currentIndex().row(), page);
    EXPECT_TRUE(shown(page));
    QTest::keyClick(&view, Qt::Key_End);
    EXPECT_EQ(view.currentIndex().row(), 999);
    EXPECT_TRUE(shown(999));
    EXPECT_EQ(view.verticalScrollBar()->value(), view.verticalScrollBar()->maximum());
    QTest::keyClick(&view, Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(selectedRows(), QList<int>({998, 999}));
    QTest::keyClick(&view, Qt::Key_Home);
    EXPECT_EQ(view.currentIndex().row(), 0);
    EXPECT_EQ(view.verticalScrollBar()->value(), 0);
}

// Far rows of a long list are reached, found under the mouse and painted where they stand; the
// columns' header follows the list across.
TEST_F(ReportList, ARowOfAMillionIsScrolledToFoundWhereItStandsAndTheHeaderFollowsAcross) {
    rows.Grow(1000000);
    const QModelIndex far = rows.index(765432, 1);
    view.scrollTo(far, QAbstractItemView::PositionAtCenter);
    ASSERT_TRUE(shown(765432));
    // The far cell is found back at its own centre, and one row height lower is the next row.
    EXPECT_EQ(view.indexAt(view.visualRect(far).center()), far);
    EXPECT_EQ(view.indexAt(pointOf(765432) + QPoint(0, view.rowHeight())).row(), 765433);
    const QImage picture = view.grab().toImage();
    EXPECT_FALSE(picture.isNull());

    // At scroll 150 the header offset follows. Viewport x=60 is content x=210, which falls in
    // column 1 (200 to 399).
    view.horizontalScrollBar()->setValue(150);
    EXPECT_EQ(view.horizontalHeader()->offset(), 150);
    EXPECT_EQ(view.indexAt(QPoint(60, pointOf(765432).y())).column(), 1);
}

TEST_F(ReportList, TheScrollRangeFollowsRowsAddedAndRemoved) {
    const QScrollBar& bar = *view.verticalScrollBar();
    rows.Grow(10);
    EXPECT_EQ(bar.maximum(), 0) << "ten rows fit";
    rows.Grow(100000);
    // The maximum is all rows' height minus the viewport height; ten rows fit, so it is 0.
    EXPECT_EQ(bar.maximum(), 100010 * view.rowHeight() - view.viewport()->height());
    rows.ShrinkTo(10);
    EXPECT_EQ(bar.maximum(), 0);
    rows.ShrinkTo(0);
    // With no rows, no point in the viewport maps to an index.
    EXPECT_FALSE(view.indexAt(QPoint(10, 10)).isValid());
}

} // namespace
