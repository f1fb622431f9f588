#pragma once

#include <QFont>
#include <QPainter>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>

class QPrinter;
class ReportListView;

// Prints the rows of a report-style list as one document: a caption, a bold header line with a
// rule under it and one line per row, the columns in proportion to the list's column widths so
// that all of them fit between the margins, the header line again at the top of every further
// page. Positions are kept in twips from the top left of the printable area.
class cPrinting {
public:
    // Handlers the owner may set to steer a run; each gets the list being printed first.
    std::function<void(ReportListView& list, std::int16_t colNumber, std::int32_t& colWidth)>
        CheckColWidth;
    std::function<void(ReportListView& list, std::int16_t progressPercent,
                       std::int32_t linesPrinted)>
        PrintProgress;
    std::function<void(ReportListView& list, std::int16_t rowNumber, bool& printIt,
                       std::int32_t linesPrinted)>
        CheckPrintRow;
    std::function<void(ReportListView& list, std::int16_t rowNumber, std::int16_t colNumber,
                       QString& strPrint, std::int32_t linesPrinted)>
        CheckPrintCell;

    explicit cPrinting(QPrinter& printer);
    cPrinting(const cPrinting&) = delete;
    cPrinting& operator=(const cPrinting&) = delete;

    std::int32_t ColumnSpacing() const { return m_columnSpacing; }
    void SetColumnSpacing(std::int32_t twips) { m_columnSpacing = twips; }

    QString GetLastError() const { return m_lastError; }
    // True when the whole document went to the printer; otherwise GetLastError tells why (a
    // null list leaves it as it was) and the job has been abandoned.
    bool PrintListView(ReportListView* lvwItems, const QString& Caption, bool SelectedOnly);
    // A new page, with the header line at its top while a run is under way.
    void NewPage();

private:
    static constexpr int kLastColumnIndex = 100;
    static constexpr std::int32_t kBottomReserve = 600;

    void beginRun();
    void layOutColumns(ReportListView& list);
    // The printed width of each shown column: in proportion to the list's, but never so narrow
    // that its header is cut while other columns have room to spare.
    void widenForHeaders(ReportListView& list);
    void printRows(ReportListView& list, bool selectedOnly);
    void printRow(ReportListView& list, int row, std::int32_t linesPrinted);
    void PrintColumnHeaders(ReportListView& list);
    void abandonRun();

    void setFontSize(int points);
    void setBold(bool bold);
    void setUnderline(bool underline);
    void printText(const QString& text, bool endLine);
    QString fitText(const QString& text, double widthTwips) const;

    double pixelWidthTwips() const;
    double pixelHeightTwips() const;
    double printableWidthTwips() const;
    double printableHeightTwips() const;

    QPrinter& m_printer;
    QPainter m_painter;
    QFont m_font;
    std::int32_t m_columnSpacing = 60;
    QString m_lastError;
    ReportListView* m_currentList = nullptr;
    std::array<std::int32_t, kLastColumnIndex + 1> m_columnWidth{};
    std::array<std::int32_t, kLastColumnIndex + 1> m_columnLeft{};
    std::array<double, kLastColumnIndex + 1> m_printedWidth{}; // twips for the column's texts
    float m_scaleFactor = 0.0f;
    std::int32_t m_leftMargin = 0;
    std::int32_t m_rightMargin = 0;
    std::int32_t m_textLeft = 0;
    std::int32_t m_ruleTop = 0;
    double m_x = 0.0;
    double m_y = 0.0;
};
