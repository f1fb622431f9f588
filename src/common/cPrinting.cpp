/*
 * Prints a ReportListView as a table on a QPrinter: an underlined caption, a bold header line with
 * a rule under it, then one line per row, with the headers repeated on each new page.
 * PrintListView drives the run: beginRun opens the painter in twips, layOutColumns scales the
 * list's column widths to the printable width, widenForHeaders shares width out so headers fit,
 * and printRows and printRow draw cells elided to their columns. All drawing methods share the
 * position in m_x and m_y and the font in m_font. Failures are thrown as PrintFailure, recorded in
 * m_lastError, and the run is abandoned.
 */
#include "cPrinting.h"

#include "IGeneralUtility.h"
#include "ReportListView.h"

#include <QFile>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPrinter>

#include <cmath>
#include <limits>

namespace {

// Dividing this by the printer's DPI gives twips per device pixel.
constexpr double kTwipsPerInch = 1440.0;

// A failure inside a run; PrintListView catches it and reports its text.
struct PrintFailure {
    QString description;
};

// Whole twips, halves to the even neighbour.
std::int32_t roundTwips(double value) {
    return static_cast<std::int32_t>(std::nearbyint(value));
}

// Keeps a cell on its printed line.
QString oneLine(QString text) {
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

} // namespace

cPrinting::cPrinting(QPrinter& printer) : m_printer(printer) {}

// m_currentList is set for the run so that a page break inside printRows can reprint the headers.
bool cPrinting::PrintListView(ReportListView* lvwItems, const QString& Caption, bool SelectedOnly) {
    if (!lvwItems)
        return false;
    m_currentList = lvwItems;
    m_lastError.clear();
    try {
        beginRun();
        setBold(true);
        // Margins sit 20 device pixels in from each side, and text starts 10 more pixels in from
        // the left margin.
        m_leftMargin = roundTwips(20 * pixelWidthTwips());
        m_textLeft = roundTwips(10 * pixelHeightTwips() + m_leftMargin);
        m_rightMargin = roundTwips(printableWidthTwips() - 20 * pixelWidthTwips());

        m_y = 10 * pixelHeightTwips();
        m_x = m_textLeft;
        setFontSize(14);
        setUnderline(true);
        printText(Caption, true);
        setUnderline(false);

        m_y += 20 * pixelHeightTwips();
        const std::int32_t headerTop = roundTwips(m_y + 20 * pixelHeightTwips());
        setFontSize(12);
        // Laid out at the 12-point row size; widenForHeaders sets bold itself.
        layOutColumns(*lvwItems);
        m_y = 10 * pixelHeightTwips() + headerTop;
        PrintColumnHeaders(*lvwItems);

        printRows(*lvwItems, SelectedOnly);
        // A false end() throws like any other failure, so abandonRun also removes a partial PDF.
        if (!m_painter.end())
            throw PrintFailure{QStringLiteral("The printer did not take the document")};
    } catch (const PrintFailure& failure) {
        m_lastError = failure.description;
        abandonRun();
        return false;
    }
    m_currentList = nullptr;
    return true;
}

// Without an active painter only the printer advances. During a run, a failed page break throws,
// and the new page starts at its top with the headers reprinted.
void cPrinting::NewPage() {
    if (!m_painter.isActive()) {
        m_printer.newPage();
        return;
    }
    if (!m_printer.newPage())
        throw PrintFailure{QStringLiteral("The printer could not start a new page")};
    m_x = 0.0;
    m_y = 0.0;
    if (m_currentList)
        PrintColumnHeaders(*m_currentList);
}

// Throws with the printer's name, or else its output file name, when the painter cannot begin.
void cPrinting::beginRun() {
    if (!m_painter.begin(&m_printer)) {
        const QString name = m_printer.printerName().isEmpty() ? m_printer.outputFileName()
                                                               : m_printer.printerName();
        throw PrintFailure{QStringLiteral("The printer %1 could not be opened").arg(name)};
    }
    // Draw in twips from the top left of the printable area.
    const double perTwipX = m_printer.logicalDpiX() / kTwipsPerInch;
    const double perTwipY = m_printer.logicalDpiY() / kTwipsPerInch;
    // Scales the painter so that one unit is a twip: at 600 dpi that is 600/1440, about 0.417
    // device pixels.
    m_painter.scale(perTwipX, perTwipY);
    m_painter.setPen(QPen(Qt::black, 10 * pixelWidthTwips(), Qt::SolidLine));
    m_font = m_painter.font(); // the printer's own face; sizes and styles are set per text
}

// The tables are 1-based: entry i holds list column i-1, and entry headers+1 holds the right end
// of the last column.
void cPrinting::layOutColumns(ReportListView& list) {
    const int headers = list.model()->columnCount();
    // Start values only; PrintColumnHeaders records the real left edges.
    m_columnLeft.fill(roundTwips(m_x));
    m_columnWidth.fill(0);
    // The tables also hold the right end of the last column.
    if (headers >= kLastColumnIndex)
        throw PrintFailure{QStringLiteral("The list has %1 columns; at most %2 can be printed")
                               .arg(headers)
                               .arg(kLastColumnIndex - 1)};
    std::int64_t total = 0;
    for (int i = 1; i <= headers; ++i) {
        // The list's width unit is the twip, as for every window of the system.
        m_columnWidth[i] = list.columnWidth(i - 1) * IGeneralUtility::kTwipsPerPixel;
        if (CheckColWidth)
            CheckColWidth(list, static_cast<std::int16_t>(i), m_columnWidth[i]);
        // Zero-width (hidden) columns add nothing; each shown column adds its width plus
        // m_columnSpacing. With 11000 twips available and columns of 3000 and 2000 plus 500
        // spacing each, the total is 6000 and the factor is about 1.83.
        if (m_columnWidth[i] >= 1)
            total += m_columnWidth[i] + m_columnSpacing;
    }
    if (total <= 0)
        throw PrintFailure{QStringLiteral("The list has no column to print")};
    // The check above keeps total positive for this division.
    m_scaleFactor = static_cast<float>((m_rightMargin - m_textLeft) / double(total));
    widenForHeaders(list);
}

// Moves width from columns wider than their headers to those narrower, in proportion to their
// surplus. A column printed at 500 but needing 800 lacks 300, and one printed at 3000 needing 1000
// has 2000 spare, so the first becomes 800 and the second loses 2000*300/2000, ending at 2700; the
// total width stays the same.
void cPrinting::widenForHeaders(ReportListView& list) {
    // Measured as the header line prints them, in bold.
    setBold(true);
    const QFontMetricsF metrics(m_font);
    const int headers = list.model()->columnCount();
    std::array<double, kLastColumnIndex + 1> needed{};
    double lacking = 0.0; // what the columns too narrow for their headers lack
    double spare = 0.0;   // what the others have beyond theirs
    for (int i = 1; i <= headers; ++i) {
        // Set for every column, zero-width ones included, before they are skipped.
        m_printedWidth[i] = m_scaleFactor * double(m_columnWidth[i]);
        if (m_columnWidth[i] < 1)
            continue;
        const QString header = list.model()->headerData(i - 1, Qt::Horizontal).toString();
        needed[i] = std::ceil(metrics.horizontalAdvance(header)) + 1.0;
        lacking += std::max(0.0, needed[i] - m_printedWidth[i]);
        spare += std::max(0.0, m_printedWidth[i] - needed[i]);
    }
    // Headers that cannot all be whole keep the list's proportions.
    if (lacking <= 0.0 || lacking > spare)
        return;
    for (int i = 1; i <= headers; ++i) {
        if (m_columnWidth[i] < 1)
            continue;
        if (m_printedWidth[i] < needed[i])
            m_printedWidth[i] = needed[i];
        else
            m_printedWidth[i] -= (m_printedWidth[i] - needed[i]) * lacking / spare;
    }
}

// Callbacks get 1-based row numbers; the check throws only on reaching row 32768, after the
// earlier rows have printed.
void cPrinting::printRows(ReportListView& list, bool selectedOnly) {
    const int itemCount = list.model()->rowCount();
    std::int32_t linesPrinted = 0;
    for (int r = 1; r <= itemCount; ++r) {
        if (r > std::numeric_limits<std::int16_t>::max())
            throw PrintFailure{QStringLiteral("The list has more than %1 rows to print")
                                   .arg(std::numeric_limits<std::int16_t>::max())};
        bool printIt = !selectedOnly || list.selectionModel()->isRowSelected(r - 1, QModelIndex());
        if (CheckPrintRow)
            CheckPrintRow(list, static_cast<std::int16_t>(r), printIt, linesPrinted);
        if (!printIt)
            continue;
        if (PrintProgress)
            PrintProgress(
                list, static_cast<std::int16_t>(std::nearbyint(linesPrinted * 100.0 / itemCount)),
                linesPrinted);
        printRow(list, r, linesPrinted);
        ++linesPrinted;
    }
    if (PrintProgress)
        PrintProgress(list, 100, linesPrinted);
}

// Each row first moves down by m_columnSpacing. Cells start at the column lefts recorded by the
// last header line, blank cells are skipped, and the page breaks once less than kBottomReserve
// twips remain below m_y.
void cPrinting::printRow(ReportListView& list, int row, std::int32_t linesPrinted) {
    const QAbstractItemModel& rows = *list.model();
    m_y += m_columnSpacing;
    m_x = m_textLeft;
    for (int c = 1; c <= rows.columnCount(); ++c) {
        m_x = m_columnLeft[c];
        if (m_columnWidth[c] < 1)
            continue;
        // Column 1 is the item itself, the others its sub-items.
        const QModelIndex cell = rows.index(row - 1, c - 1);
        QString text = cell.data().toString();
        // A cell without FontRole data gives a default QFont, which is not bold.
        const bool bold = cell.data(Qt::FontRole).value<QFont>().bold();
        if (CheckPrintCell)
            CheckPrintCell(list, static_cast<std::int16_t>(row), static_cast<std::int16_t>(c), text,
                           linesPrinted);
        if (text.trimmed().isEmpty())
            continue;
        setBold(bold);
        printText(fitText(oneLine(text), m_printedWidth[c]), false);
    }
    // An empty text that ends the line moves m_y down one line of the current font and returns m_x
    // to 0.
    printText(QString(), true);
    if (printableHeightTwips() < m_y + kBottomReserve)
        NewPage();
}

// The next column starts at this column's start plus its printed width and the scaled spacing, not
// where the header text ended. Zero-width columns keep their old left edge, and bold is switched
// off again for the rows.
void cPrinting::PrintColumnHeaders(ReportListView& list) {
    setBold(true);
    m_x = m_textLeft;
    const int headers = list.model()->columnCount();
    for (int i = 1; i <= headers; ++i) {
        const double columnStart = roundTwips(m_x);
        if (m_columnWidth[i] > 0) {
            m_columnLeft[i] = roundTwips(m_x);
            printText(fitText(list.model()->headerData(i - 1, Qt::Horizontal).toString(),
                              m_printedWidth[i]),
                      false);
            m_x = columnStart + m_printedWidth[i] + m_scaleFactor * double(m_columnSpacing);
        }
    }
    // Records the right end after the last column.
    m_columnLeft[headers + 1] = roundTwips(m_x);
    printText(QString(), true);
    m_ruleTop = roundTwips(m_y + m_columnSpacing);
    m_painter.drawLine(QPointF(m_leftMargin, m_ruleTop), QPointF(m_rightMargin, m_ruleTop));
    setBold(false);
}

void cPrinting::abandonRun() {
    // Qt's PDF and CUPS engines cannot cancel a job they have begun: the document is then
    // closed, and a PDF file of it removed, so nothing is left open or passed for whole.
    m_printer.abort();
    if (m_painter.isActive())
        m_painter.end();
    if (m_printer.outputFormat() == QPrinter::PdfFormat && !m_printer.outputFileName().isEmpty())
        QFile::remove(m_printer.outputFileName());
    // Cleared so a later NewPage reprints no headers.
    m_currentList = nullptr;
}

void cPrinting::setFontSize(int points) {
    // Font sizes in twips, so that the painter's twips scale gives the point size on paper.
    m_font.setPixelSize(points * 20);
    m_painter.setFont(m_font);
}

void cPrinting::setBold(bool bold) {
    m_font.setBold(bold);
    m_painter.setFont(m_font);
}

void cPrinting::setUnderline(bool underline) {
    m_font.setUnderline(underline);
    m_painter.setFont(m_font);
}

// Text is drawn at m_y plus the ascent, so m_y marks the top of the line. Ending the line moves
// down by the font's height; otherwise m_x advances by the text's width.
void cPrinting::printText(const QString& text, bool endLine) {
    const QFontMetricsF metrics(m_font);
    if (!text.isEmpty())
        m_painter.drawText(QPointF(m_x, m_y + metrics.ascent()), text);
    if (endLine) {
        m_x = 0.0;
        m_y += metrics.height();
    } else {
        m_x += metrics.horizontalAdvance(text);
    }
}

QString cPrinting::fitText(const QString& text, double widthTwips) const {
    const QFontMetricsF metrics(m_font);
    // A negative width is clamped to 0 before eliding.
    return metrics.elidedText(text, Qt::ElideRight, std::max(0, roundTwips(widthTwips)));
}

// At 600 dpi this is 1440/600 = 2.4 twips.
double cPrinting::pixelWidthTwips() const {
    return kTwipsPerInch / m_printer.logicalDpiX();
}

double cPrinting::pixelHeightTwips() const {
    return kTwipsPerInch / m_printer.logicalDpiY();
}

double cPrinting::printableWidthTwips() const {
    // The page layout's printable rectangle in device pixels, turned into twips.
    return m_printer.pageLayout().paintRectPixels(m_printer.resolution()).width() *
           pixelWidthTwips();
}

double cPrinting::printableHeightTwips() const {
    return m_printer.pageLayout().paintRectPixels(m_printer.resolution()).height() *
           pixelHeightTwips();
}
