/*
 * Prints a ReportListView through cPrinting to a PDF file and reads the text back page by page
 * with PdfText. The tests check the caption, the header line, the rows and the page breaks, as
 * well as the callbacks that report progress and let the caller change widths, rows and cells. The
 * fixture fills a QStandardItemModel shown by the list and sets column widths on the view. It
 * removes any earlier PDF, so a test can tell whether a document was written. GetLastError holds
 * the reason a run failed and is empty after a successful one.
 */
#include "PdfText.h"
#include "QtPrinters.h"
#include "ReportListView.h"
#include "TestEnvironment.h"
#include "cPrinting.h"

#include <QFile>
#include <QHeaderView>
#include <QPrinter>
#include <QStandardItemModel>

#include <gtest/gtest.h>

namespace {

// A report list whose column widths and rows are given, on a printer writing a PDF file.
class ListPrinter : public testing::Test {
protected:
    // The PDF is removed first, so a file that exists after a failed run can only have come from
    // that run.
    void SetUp() override {
        m_pdf = TestEnvironment::dataRoot() + "/list.pdf";
        QFile::remove(m_pdf);
        m_printer.setOutputFormat(QPrinter::PdfFormat);
        m_printer.setOutputFileName(m_pdf);
        m_printer.setPageSize(QPageSize(QPageSize::A4));
        m_list.setModel(&m_rows);
    }

    // The model supplies the header labels, while the widths are set in pixels on the view.
    void columns(const QStringList& headers, const QList<int>& widths) {
        m_rows.setColumnCount(int(headers.size()));
        m_rows.setHorizontalHeaderLabels(headers);
        for (int i = 0; i < widths.size(); ++i)
            m_list.setColumnWidth(i, widths.at(i));
    }
    void row(const QStringList& cells) {
        QList<QStandardItem*> items;
        for (const QString& cell : cells)
            items.append(new QStandardItem(cell));
        m_rows.appendRow(items);
    }
    // Selects a whole row, for the runs that print selected rows only.
    void select(int row) {
        m_list.selectionModel()->select(m_list.model()->index(row, 0),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    void clear() { m_rows.clear(); }
    QList<QStringList> printed() const { return PdfText::pages(m_pdf); }

    QString m_pdf;
    QPrinter m_printer{QPrinter::HighResolution};
    QStandardItemModel m_rows;
    ReportListView m_list;
    cPrinting m_printing{m_printer};
};

// Zero-padded to three digits, so row 7 prints as "Row007" and the lines compare exactly.
QString rowText(int n) {
    return QStringLiteral("Row%1").arg(n, 3, 10, QLatin1Char('0'));
}

TEST_F(ListPrinter, ThreePagesHoldTheCaptionOnceTheHeadersOnEveryPageAndEveryRowInOrder) {
    columns({"Time", "Cart", "Title"}, {40, 40, 200});
    const int rows = 120;
    for (int n = 1; n <= rows; ++n)
        row({rowText(n), QString::number(1000 + n), "Advert " + QString::number(n)});

    std::vector<int> progress;
    // Called once per row and once more at the end, so 120 rows give 121 reports, from 0 to 100.
    m_printing.PrintProgress = [&](ReportListView&, std::int16_t percent, std::int32_t) {
        progress.push_back(percent);
    };
    ASSERT_TRUE(m_printing.PrintListView(&m_list, "Advert Log for 14 December 2026", false))
        << m_printing.GetLastError().toStdString();
    EXPECT_EQ(m_printing.GetLastError(), "");
    ASSERT_EQ(progress.size(), size_t(rows + 1));
    EXPECT_EQ(progress.front(), 0);
    EXPECT_EQ(progress.back(), 100);

    const QList<QStringList> pages = printed();
    ASSERT_EQ(pages.size(), 3) << "the rows must fill two pages and go on to a third";
    EXPECT_EQ(pages[0].first(), "Advert Log for 14 December 2026");
    int next = 1;
    QList<int> rowsOnPage;
    for (int p = 0; p < pages.size(); ++p) {
        QStringList lines = pages[p];
        // Only the first page carries the caption. Every page starts with the header line, and the
        // row numbering continues where the previous page stopped.
        if (p == 0)
            lines.removeFirst();
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_TRUE(lines.first().contains(QRegularExpression("^Time\\s+Cart\\s+Title$")))
            << "page " << p + 1 << " starts with " << lines.first().toStdString();
        lines.removeFirst();
        for (const QString& line : lines) {
            const QString expected =
                QStringLiteral("%1 %2 Advert %3").arg(rowText(next)).arg(1000 + next).arg(next);
            EXPECT_EQ(line.simplified(), expected) << "page " << p + 1;
            ++next;
        }
        rowsOnPage.append(int(lines.size()));
    }
    EXPECT_EQ(next, rows + 1);
    // The caption takes room from the first page only; a later page is as full as the space
    // above the bottom reserve allows.
    EXPECT_LT(rowsOnPage[0], rowsOnPage[1]);
    EXPECT_LE(rowsOnPage[2], rowsOnPage[1]);
}

// The owner hides a column by giving it no width.
TEST_F(ListPrinter, AColumnGivenNoWidthIsLeftOutOfTheHeaderLineAndTheRows) {
    columns({"First", "Hidden", "Third"}, {100, 50, 300});
    row({"alpha", "secret", "gamma"});
    std::vector<int> widths;
    // CheckColWidth receives each column's width in twips, 15 per pixel here, so 100 px gives
    // 1500. Setting the width to 0 drops the column. Columns are numbered from 1, so column 2 is
    // the middle one.
    m_printing.CheckColWidth = [&](ReportListView&, std::int16_t column, std::int32_t& width) {
        widths.push_back(width);
        if (column == 2)
            width = 0;
    };
    ASSERT_TRUE(m_printing.PrintListView(&m_list, "Caption", false));
    EXPECT_EQ(widths, (std::vector<int>{1500, 750, 4500})) << "widths in twips";
    const QList<QStringList> pages = printed();
    ASSERT_EQ(pages.size(), 1);
    QStringList lines;
    for (const QString& line : pages[0])
        lines.append(line.simplified());
    EXPECT_EQ(lines, (QStringList{"Caption", "First Third", "alpha gamma"}));
}

// The CR LF inside the first cell does not start a new line, so the page stays at three lines. The
// blank middle cell adds no text.
TEST_F(ListPrinter, ACellIsPrintedOnOneLineAndABlankCellNotAtAll) {
    columns({"A", "B", "C"}, {100, 100, 100});
    row({"A\r\nB", "   ", "x"});
    ASSERT_TRUE(m_printing.PrintListView(&m_list, "Caption", false));
    const QList<QStringList> pages = printed();
    ASSERT_EQ(pages.size(), 1);
    ASSERT_EQ(pages[0].size(), 3);
    EXPECT_TRUE(pages[0][2].contains(QRegularExpression("^A\\s+B\\s+x$")))
        << pages[0][2].toStdString();
}

TEST_F(ListPrinter, SelectedOnlyPrintsTheSelectedRowsAndTheEventsMayChangeRowsAndCells) {
    columns({"Name"}, {100});
    for (const char* name : {"one", "two", "three", "four"})
        row({name});
    select(1);
    select(2);
    // Row numbers start at 1, so the unselected "four" is forced in as row 4. CheckPrintCell
    // receives how many rows have printed so far, 0 for the first, and may rewrite the text.
    m_printing.CheckPrintRow = [](ReportListView&, std::int16_t rowNumber, bool& printIt,
                                  std::int32_t) {
        if (rowNumber == 4)
            printIt = true;
    };
    m_printing.CheckPrintCell = [](ReportListView&, std::int16_t, std::int16_t, QString& text,
                                   std::int32_t linesPrinted) {
        text = QString::number(linesPrinted) + "-" + text;
    };
    ASSERT_TRUE(m_printing.PrintListView(&m_list, "Picked", true));
    EXPECT_EQ(printed().value(0), (QStringList{"Picked", "Name", "0-two", "1-three", "2-four"}));
}

// The list's narrow columns would cut their headers on paper: they get the room from the wide
// ones, which shorten their texts instead.
TEST_F(ListPrinter, EveryHeaderIsPrintedWholeWhileTheOtherColumnsHaveRoomToSpare) {
    // "Scheduler Ref" at 66 px is narrower than its header. It takes room from the wide Title and
    // Notes columns, whose texts are shortened instead, while the row still begins with the cart
    // number, the title and the reference.
    columns({"Time", "Cart", "Title", "Scheduler Ref", "Notes"}, {40, 40, 200, 66, 200});
    row({"06:00:00", "1001", "Harbour Bakery", "SCHED-REF-000001", QString(90, QLatin1Char('n'))});
    ASSERT_TRUE(m_printing.PrintListView(&m_list, "Caption", false));
    const QList<QStringList> pages = printed();
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages[0].value(1).contains(
        QRegularExpression("^Time\\s+Cart\\s+Title\\s+Scheduler Ref\\s+Notes$")))
        << pages[0].value(1).toStdString();
    EXPECT_TRUE(
        pages[0].value(2).contains(QRegularExpression("\\b1001\\s+Harbour Bakery\\s+SCHED")))
        << pages[0].value(2).toStdString();
}

// With no rows there is a single progress report of 100 percent with 0 lines, and the caption and
// headers still print.
TEST_F(ListPrinter, AnEmptyListPrintsTheCaptionAndHeadersOnOnePage) {
    columns({"Time", "Cart"}, {50, 50});
    std::vector<std::pair<int, int>> progress;
    m_printing.PrintProgress = [&](ReportListView&, std::int16_t percent, std::int32_t lines) {
        progress.emplace_back(percent, lines);
    };
    ASSERT_TRUE(m_printing.PrintListView(&m_list, "Nothing", true));
    EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{100, 0}}));
    const QList<QStringList> pages = printed();
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(pages[0].first(), "Nothing");
    EXPECT_TRUE(pages[0].value(1).contains(QRegularExpression("^Time\\s+Cart$")));
}

TEST_F(ListPrinter, NoListFailsWithoutPrintingOrChangingTheLastError) {
    columns({"A"}, {100});
    // Hiding the only column leaves nothing to print, and the call fails with an error. A null
    // list then fails without changing that error.
    m_list.horizontalHeader()->hideSection(0);
    ASSERT_FALSE(m_printing.PrintListView(&m_list, "Caption", false));
    const QString error = m_printing.GetLastError();
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(m_printing.PrintListView(nullptr, "Caption", false));
    EXPECT_EQ(m_printing.GetLastError(), error);
}

// A run that fails after it has begun leaves no job open and no document passed for whole,
// and the same object prints the next list.
TEST_F(ListPrinter, ARunThatFailsPartWayIsAbandonedAndTheObjectPrintsAgain) {
    struct Case {
        const char* name;
        int columns;
        int rows;
        const char* errorHolds;
    };
    // Each case fails after the run has begun. In the last one, 32768 rows go one past the largest
    // value of the std::int16_t row numbers the callbacks receive.
    const Case cases[] = {
        {"no shown column", 0, 1, "no column"},
        {"100 columns", 100, 1, "100 columns"},
        {"a row past 32767", 1, 32768, "32767"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clear();
        m_rows.setColumnCount(c.columns);
        for (int i = 0; i < c.columns; ++i)
            m_list.setColumnWidth(i, 20);
        m_rows.setRowCount(c.rows);
        // The selected-only run needs at least one selected row to print.
        if (c.rows > 1)
            select(0);

        EXPECT_FALSE(m_printing.PrintListView(&m_list, "Caption", true));
        EXPECT_TRUE(m_printing.GetLastError().contains(c.errorHolds))
            << m_printing.GetLastError().toStdString();
        // After each failure the printer must not still be painting and no PDF may exist.
        // Afterwards the same cPrinting object must print a normal list.
        EXPECT_FALSE(m_printer.paintingActive());
        EXPECT_FALSE(QFile::exists(m_pdf)) << "a half-written document was left behind";
    }

    clear();
    columns({"Again"}, {100});
    row({"printed"});
    ASSERT_TRUE(m_printing.PrintListView(&m_list, "Second run", false));
    EXPECT_EQ(m_printing.GetLastError(), "");
    EXPECT_EQ(printed().value(0), (QStringList{"Second run", "Again", "printed"}));
}

TEST_F(ListPrinter, APrinterThatCannotBeOpenedIsReported) {
    // A folder that does not exist stops the printer from opening, and the last error reports it.
    m_printer.setOutputFileName(TestEnvironment::dataRoot() + "/no such folder/list.pdf");
    columns({"A"}, {100});
    row({"a"});
    EXPECT_FALSE(m_printing.PrintListView(&m_list, "Caption", false));
    EXPECT_TRUE(m_printing.GetLastError().contains("could not be opened"))
        << m_printing.GetLastError().toStdString();
}

} // namespace
