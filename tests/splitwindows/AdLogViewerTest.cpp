/*
 * Drives the advert log viewer over split 1 of a loaded profile. Tests write a day's local copy or
 * source log, call DisplayLog, and wait until IsReading is false. They then inspect the list's
 * model, its selection, the window title, the date and hour boxes and the print button. Message
 * boxes are caught, not shown, so each test can check what the window said. The print tests swap
 * in a printer chooser that writes a PDF to a known path and read its text back.
 */
#include "AdLogViewerRows.h"
#include "ModalDriver.h"
#include "PdfText.h"
#include "ReportListView.h"
#include "SplitWindowFixture.h"
#include "TextFits.h"
#include "TwipsLayout.h"
#include "frmAdLogViewer.h"
#include "frmDatePicker.h"

#include <QFile>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QTimer>
#include <QtTest/QTest>

#include <unistd.h>

namespace {

// The viewer over the fixture's split 1 (chain A), whose local copy and source log of a day
// the tests write as they need.
class AdLogViewer : public SplitsFixture {
protected:
    void SetUp() override {
        SplitsFixture::SetUp();
        configureSplit(1, "A");
        ASSERT_TRUE(loadProfile(1));
        // The window is shown at a fixed size so that layout and painting happen as they would on
        // screen.
        viewer = new frmAdLogViewer(Qt::lightGray);
        viewer->resize(800, 600);
        viewer->show();
    }
    void TearDown() override {
        // viewer is a QPointer, so it is already null if the window deleted itself, as after
        // Escape; deleting null does nothing.
        delete viewer.data();
        SplitsFixture::TearDown();
    }

    cSplit& split() { return *splits.Split(1); }
    static std::int32_t tomorrow() { return logDay() + 1; }
    QString localCopy(std::int32_t day) { return split().GetDestLogFileName(day, false); }
    QString sourceLog(std::int32_t day) { return split().GetSourceLogFileName(day, false); }

    // Shows the day and waits until the whole log is in.
    void display(std::int32_t day, int hour = 0) {
        // The hour is passed as seconds into the day: hour 6 becomes 21600.
        viewer->DisplayLog(&split(), day, float(hour * 3600));
        // The wait is long because some tests display logs of 200000 lines.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !viewer->IsReading(); }, 30000));
    }
    int rowCount() const { return viewer->lViewLog->model()->rowCount(); }
    QString cell(int row, int column) const {
        return viewer->lViewLog->model()->index(row, column).data().toString();
    }
    QStringList column(int c) const {
        QStringList cells;
        for (int r = 0; r < rowCount(); ++r)
            cells.append(cell(r, c));
        return cells;
    }
    // 1-based rows that are selected.
    QList<int> selectedRows() const {
        QList<int> rows;
        for (const QModelIndex& index : viewer->lViewLog->selectionModel()->selectedRows())
            rows.append(index.row() + 1);
        // The selection model gives rows in selection order, so they are sorted for comparison.
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    void selectRow(int row) const {
        viewer->lViewLog->selectionModel()->select(viewer->lViewLog->model()->index(row, 0),
                                                   QItemSelectionModel::Select |
                                                       QItemSelectionModel::Rows);
    }
    // Every advert has type "A", a length of 30 and reference "REF-1", so only its time, cart and
    // title vary.
    static QString advert(const char* time, const char* cart, const char* title = "Advert") {
        return line(time, "A", cart, title, 30, "REF-1");
    }
    // Ten lines a second from midnight, too many to read in one slice.
    void writeLargeLog(std::int32_t day, int lines) {
        QByteArray log;
        for (int n = 0; n < lines; ++n)
            log += AdvertLog_FN::MakeAdLogLineFromSeconds(
                       float(n / 10), "A", QString::number(1000 + n % 900), "Advert", "REF", 30)
                       .value()
                       .toLatin1() +
                   "\r\n";
        TestFiles::write(localCopy(day), log);
    }
    static QString longDate(std::int32_t day) {
        return QLocale().toString(SDDateTime{day, 0}.date(), QLocale::LongFormat);
    }

    QPointer<frmAdLogViewer> viewer;
    MessageBoxCatcher boxes;
};

TEST_F(AdLogViewer, TimeCellsShowWhenTheTimeMovesOnAndTheStartRowIsTheFirstAtOrAfterTheHour) {
    struct Case {
        const char* name;
        QStringList lines;
        int hour;
        QStringList times;
        QList<int> selected;
    };
    // A time cell is shown only when the time is later than the last one shown, or after an empty
    // or blank line. The start row is the first row at or after the hour, and there is none when
    // the hour passes every line, as with 99.
    const Case cases[] = {
        {"breaks at one time apart from an empty line",
         {advert("06:00:00", "1"), advert("06:00:00", "2"), advert("06:00:00", "3"), "",
          advert("06:00:00", "4")},
         0,
         {"06:00:00", "", "", "", "06:00:00"},
         {1}},
        {"an out-of-order line",
         {advert("10:00:00", "1"), advert("09:00:00", "2"), advert("11:00:00", "3")},
         9,
         {"10:00:00", "", "11:00:00"},
         {1}},
        {"a time equal to the start counts",
         {advert("05:59:59", "1"), advert("06:00:00", "2")},
         6,
         {"05:59:59", "06:00:00"},
         {2}},
        {"an hour past every break",
         {advert("05:00:00", "1"), advert("23:00:00", "2")},
         99,
         {"05:00:00", "23:00:00"},
         {}},
        {"a blank line",
         {advert("07:00:00", "1"), "   ", advert("07:00:00", "2")},
         0,
         {"07:00:00", "", "07:00:00"},
         {1}},
    };
    // Every case rewrites and redisplays the same day, so each one also checks that a redisplay
    // replaces the rows before it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeLines(localCopy(tomorrow()), c.lines);
        display(tomorrow(), c.hour);
        EXPECT_EQ(column(0), c.times);
        EXPECT_EQ(selectedRows(), c.selected);
        EXPECT_EQ(viewer->txtStarthour->text(), QString::number(c.hour));
        EXPECT_TRUE(viewer->cmdPrint->isEnabled());
    }
    EXPECT_TRUE(boxes.texts.isEmpty());
}

TEST_F(AdLogViewer, ALineFillsItsCellsAndAnEmptyLineGivesAnEmptyRow) {
    // The offset is added to the cart, so 123 shows as 1123. With an offset of 0, "0123" keeps its
    // leading zero, which shows the cart is kept as text.
    split().SetAudioHDOffset(1000);
    writeLines(localCopy(tomorrow()),
               {AdvertLog_FN::MakeAdLogLine("06:00:00", "A", "123", "Soap Advert", "SCHED-9", 30,
                                            false, "Read live")
                    .value(),
                ""});
    display(tomorrow());
    ASSERT_EQ(rowCount(), 2);
    EXPECT_EQ(cell(0, 1), "1123");
    EXPECT_EQ(cell(0, 2), "Soap Advert");
    // Trimmed because the reference cell may carry padding.
    EXPECT_EQ(cell(0, 3).trimmed(), "SCHED-9");
    EXPECT_EQ(cell(0, 4), "Read live");
    for (int c = 0; c < 5; ++c)
        EXPECT_EQ(cell(1, c), "") << c;

    split().SetAudioHDOffset(0);
    writeLines(localCopy(tomorrow()), {advert("06:00:00", "0123")});
    display(tomorrow());
    EXPECT_EQ(column(1), QStringList{"0123"});
}

// A cell shows its text whole when it looks the same with all the room it could want.
TEST_F(AdLogViewer, TimesAndCartNumbersAreShownWholeInTheListsFont) {
    writeLines(localCopy(tomorrow()),
               {advert("10:00:00", "12345678"), advert("23:59:59", "TSTRETCH")});
    display(tomorrow());
    ReportListView& list = *viewer->lViewLog;
    ASSERT_EQ(rowCount(), 2);
    for (int column : {0, 1}) {
        for (int row : {0, 1}) {
            SCOPED_TRACE(this->cell(row, column).toStdString());
            // Each cell is grabbed at its own width and again with the column widened to 1000.
            // Equal images mean nothing was cut off. The width is put back before the next cell.
            const QRect cell = list.visualRect(list.model()->index(row, column));
            const QImage shown = list.viewport()->grab(cell).toImage();
            const int width = list.columnWidth(column);
            list.setColumnWidth(column, 1000);
            EXPECT_EQ(list.viewport()->grab(cell).toImage(), shown) << "cut to " << width;
            list.setColumnWidth(column, width);
        }
    }
    EXPECT_LE(list.horizontalHeader()->sectionViewportPosition(4) + list.columnWidth(4),
              list.viewport()->width())
        << "Notes takes only what the other columns leave";
}

TEST_F(AdLogViewer, ColumnsNeverGetNarrowerThanDesigned) {
    // The font is so small that fitted widths would fall below the 600-twip floor the test
    // expects.
    QFont tiny = viewer->lViewLog->font();
    tiny.setPixelSize(4);
    viewer->lViewLog->setFont(tiny);
    writeLines(localCopy(tomorrow()), {advert("10:00:00", "1")});
    display(tomorrow());
    EXPECT_EQ(viewer->lViewLog->columnWidth(0), TwipsLayout::Pixels(600));
    EXPECT_EQ(viewer->lViewLog->columnWidth(1), TwipsLayout::Pixels(600));
}

// The box scrolls a date it cannot hold: its first character then leaves the left edge.
TEST_F(AdLogViewer, TheDateBoxShowsEveryMonthsLongestDateWholeAndTheBoxesAfterItMoveAlong) {
    QLineEdit& box = *viewer->txtStartDate;
    for (int month = 1; month <= 12; ++month) {
        // The 28th is a day that every month has.
        const QString text = frmAdLogViewer::DateBoxText(QDate(2026, month, 28));
        SCOPED_TRACE(text.toStdString());
        box.setText(text);
        box.setCursorPosition(int(text.size()));
        box.grab(); // the box works out its scrolling when it paints
        // If the position at the box's left edge is 0 when the cursor is at the end, the first
        // character has not scrolled away, so the whole date fits.
        EXPECT_EQ(box.cursorPositionAt(QPoint(box.contentsRect().left() + 1, box.height() / 2)), 0);
    }
    EXPECT_GT(viewer->txtStarthour->x(), box.geometry().right());
    EXPECT_GE(viewer->picNavigation->width(), viewer->cmdPrint->geometry().right());
}

// An empty list says why it is empty.
TEST_F(AdLogViewer, TheLocalCopyIsShownElseTheSourceLogAsNotCopiedIn) {
    struct Case {
        const char* name;
        std::optional<QStringList> local;
        std::optional<QStringList> source;
        bool notCopied;
        QStringList carts;
        QStringList reasonHolds;
    };
    const Case cases[] = {
        {"local copy",
         QStringList{advert("06:00:00", "11")},
         QStringList{advert("06:00:00", "99")},
         false,
         {"11"},
         {}},
        {"source only",
         std::nullopt,
         QStringList{advert("06:00:00", "21"), advert("07:00:00", "22")},
         true,
         {"21", "22"},
         {}},
        {"empty local copy",
         QStringList{},
         QStringList{advert("06:00:00", "99")},
         false,
         {},
         {"is empty", "Split 1 LogFiles"}},
        {"empty source", std::nullopt, QStringList{}, true, {}, {"is empty", "Source"}},
        {"neither",
         std::nullopt,
         std::nullopt,
         true,
         {},
         {"no advert log", "Split 1 LogFiles", "Source"}},
    };
    // Each case moves to a fresh day so that files from earlier cases are not found. When the list
    // is empty, the reason must name the folders that were looked in and the long date.
    std::int32_t day = tomorrow();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++day;
        if (c.local)
            writeLines(localCopy(day), *c.local);
        if (c.source)
            writeLines(sourceLog(day), *c.source);
        display(day);
        EXPECT_EQ(viewer->windowTitle(), "View Advert Log : " + longDate(day) +
                                             (c.notCopied ? " (Not copied in yet)" : ""));
        EXPECT_EQ(column(1), c.carts);
        EXPECT_EQ(viewer->CanPrint(), !c.carts.isEmpty());
        EXPECT_EQ(viewer->cmdPrint->isEnabled(), !c.carts.isEmpty());
        EXPECT_EQ(viewer->txtStartDate->text(),
                  frmAdLogViewer::DateBoxText(SDDateTime{day, 0}.date()));
        const QString reason = viewer->EmptyListReason();
        EXPECT_EQ(reason.isEmpty(), c.reasonHolds.isEmpty()) << reason.toStdString();
        for (const QString& part : c.reasonHolds)
            EXPECT_TRUE(reason.contains(part, Qt::CaseInsensitive)) << reason.toStdString();
        if (!reason.isEmpty()) {
            EXPECT_TRUE(reason.contains(longDate(day))) << reason.toStdString();
        }
    }
    EXPECT_TRUE(boxes.texts.isEmpty());
    // The last case, "neither", wrote no local copy, so any file found there was written by the
    // viewer.
    EXPECT_FALSE(QFile::exists(localCopy(day))) << "the viewer never writes a log";
}

TEST_F(AdLogViewer, ThePrintButtonShowsAPrinterNotADisk) {
    const QIcon icon = viewer->cmdPrint->icon();
    ASSERT_FALSE(icon.isNull());
    const QSize size(16, 16);
    // The icon must differ from the style's save icon at 16 by 16.
    EXPECT_NE(icon.pixmap(size).toImage(),
              viewer->style()->standardIcon(QStyle::SP_DialogSaveButton).pixmap(size).toImage());
    EXPECT_EQ(viewer->cmdPrint->toolTip(), "Print");
}

// A line of text longer than the list can use is cut, marked at its end; the lines after it
// are read as always, and so is a long line that ends the file without a line feed.
TEST_F(AdLogViewer, ALineTooLongToShowIsCutWithAMark) {
    // The notes run to 300000 characters. The third line's 5000 '%' notes end the file with no
    // line feed. Cut cells end with an ellipsis, U+2026, and stay under 10000 characters.
    const QString longNotes = QString(300000, QLatin1Char('n'));
    QByteArray log =
        AdvertLog_FN::MakeAdLogLine("06:00:00", "A", "1", "Long", "REF", 30, false, longNotes)
            .value()
            .toLatin1() +
        "\r\n";
    log += advert("06:00:00", "2").toLatin1() + "\r\n";
    log += AdvertLog_FN::MakeAdLogLine("07:00:00", "A", "3", "Escapes", "REF", 30, false,
                                       QString(5000, QLatin1Char('%')))
               .value()
               .toLatin1();
    TestFiles::write(localCopy(tomorrow()), log);
    display(tomorrow());
    ASSERT_EQ(column(1), (QStringList{"1", "2", "3"}));
    // The second row has no time because it has the same time as the first.
    EXPECT_EQ(column(0), (QStringList{"06:00:00", "", "07:00:00"}));
    const QString cut = cell(0, 4);
    EXPECT_TRUE(cut.endsWith(QChar(0x2026))) << "no mark at the end";
    EXPECT_LT(cut.size(), 10000);
    EXPECT_TRUE(cut.startsWith("nnnnnnnn"));
    EXPECT_EQ(cell(1, 4), "");
    const QString escapes = cell(2, 4);
    EXPECT_TRUE(escapes.endsWith(QChar(0x2026)));
    EXPECT_TRUE(escapes.startsWith("%%%%")) << "decoded, not left as it stands";
    // The cell must hold the decoded '%' characters with no "%25" left in it.
    EXPECT_FALSE(escapes.contains("%25")) << escapes.left(20).toStdString();
}

// A large log comes in over several slices while the window's events go on; the start row is
// selected once it is in.
TEST_F(AdLogViewer, ALargeLogIsReadInSlicesBetweenWhichEventsRun) {
    const int lines = 200000;
    writeLargeLog(tomorrow(), lines);
    QSignalSpy shown(viewer.data(), &frmAdLogViewer::LogShown);
    int ticks = 0;
    // A 0 ms timer ticks once for each turn of the event loop, so ticks above 0 prove that events
    // ran between slices.
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(0);
    // DisplayLog returns with only part of the log in, so Print is still off.
    viewer->DisplayLog(&split(), tomorrow(), 3600.0f);
    EXPECT_TRUE(viewer->IsReading()) << "read whole at once";
    EXPECT_GT(rowCount(), 0);
    EXPECT_LT(rowCount(), lines);
    EXPECT_FALSE(viewer->cmdPrint->isEnabled()) << "printing half a log";
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.count() > 0; }, 60000));
    EXPECT_GT(ticks, 0) << "no event ran while the log was read";
    EXPECT_EQ(rowCount(), lines);
    // Row 36001 is the first line at 3600 seconds.
    EXPECT_EQ(selectedRows(), QList<int>{36001});
    EXPECT_TRUE(viewer->cmdPrint->isEnabled());
    // The last line, 199999, has cart 1000 + 199999 % 900, which is 1199.
    EXPECT_EQ(cell(lines - 1, 1), QString::number(1000 + (lines - 1) % 900));
}

// The rows keep the lines in pieces; a log whose lines (line ends not counted) fill a piece to
// its last byte, one byte short of it or one beyond, with or without an empty line after (as
// every break of a local copy has), shows every line.
TEST_F(AdLogViewer, EveryLineIsShownWhereverTheLinesMeetAPieceBoundary) {
    constexpr qsizetype kLineBytes = 1024;
    // Full lines of kLineBytes then fill a piece exactly.
    static_assert(AdLogViewerRows::kChunkBytes % kLineBytes == 0);
    constexpr int kLinesAPiece = int(AdLogViewerRows::kChunkBytes / kLineBytes);
    // An advert line of exactly that many bytes, told apart by its cart number.
    const auto lineOf = [](qsizetype bytes, int cart) {
        const auto withNotes = [cart](qsizetype notes) {
            return AdvertLog_FN::MakeAdLogLine("06:00:00", "A", QString::number(cart), "Advert",
                                               "REF", 30, false, QString(notes, QLatin1Char('n')))
                .value();
        };
        // The fixed part is measured with one note character, and the notes are then sized to make
        // up the total. For example, if a one-note line is 60 characters, the notes are 1024 - 60
        // + 1 = 965 and the line is 1024.
        const QString line = withNotes(bytes - withNotes(1).size() + 1);
        EXPECT_EQ(line.size(), bytes);
        return line;
    };
    for (const int boundary : {1, 2}) {
        for (const int past : {-1, 0, 1}) {
            for (const bool emptyAfter : {false, true}) {
                for (const bool linesAfter : {false, true}) {
                    SCOPED_TRACE(testing::Message()
                                 << "piece " << boundary << ", " << past
                                 << " byte(s) past it, empty line after: " << emptyAfter
                                 << ", lines after: " << linesAfter);
                    QStringList lines;
                    int cart = 1000;
                    // With boundary * kLinesAPiece - 1 full lines before it, the adjusted line
                    // ends at boundary * kChunkBytes + past bytes. That is one byte short of the
                    // boundary, on it, or one byte past it.
                    for (int n = 1; n < boundary * kLinesAPiece; ++n)
                        lines << lineOf(kLineBytes, ++cart);
                    lines << lineOf(kLineBytes + past, ++cart);
                    if (emptyAfter)
                        lines << "";
                    if (linesAfter) {
                        lines << lineOf(kLineBytes, ++cart) << "";
                        lines << lineOf(kLineBytes, ++cart);
                    }
                    writeLines(localCopy(tomorrow()), lines);
                    display(tomorrow());
                    ASSERT_EQ(rowCount(), lines.size());
                    int wrongRow = -1;
                    // The loop stops at the first wrong row so that a failure reports only that
                    // row.
                    for (int row = 0; row < rowCount() && wrongRow < 0; ++row) {
                        const QString& line = lines[row];
                        const QString cart =
                            line.isEmpty() ? QString() : AdvertLog_FN::GetAdLogLineCart(line, 0);
                        if (cell(row, 1) != cart ||
                            cell(row, 4) != AdvertLog_FN::GetAdLogLineNotes(line))
                            wrongRow = row;
                    }
                    EXPECT_EQ(wrongRow, -1) << "of " << rowCount() << " rows";
                }
            }
        }
    }
}

// A log whose file is there but cannot be read, even by root: a link to a kernel file that
// only takes writes.
bool makeUnreadable(const QString& path) {
    QFile::remove(path);
    // Owner-write-only permission makes a file unreadable for a normal user. Root ignores it, so
    // root gets a link to a write-only kernel file instead. If neither works the function returns
    // false, and the test skips.
    if (geteuid() != 0) {
        TestFiles::write(path, "06:00:00|A   |       1|Advert\r\n");
        return QFile::setPermissions(path, QFileDevice::WriteOwner);
    }
    return QFile::exists("/sys/bus/pci/rescan") && QFile::link("/sys/bus/pci/rescan", path);
}

TEST_F(AdLogViewer, AnUnreadableLogLeavesAnEmptyListWithPrintOffAndSaysSo) {
    writeLines(localCopy(tomorrow()), {advert("06:00:00", "1"), advert("07:00:00", "2")});
    // A readable day is shown first, so that leftover rows from it would show if the failed read
    // kept them.
    display(tomorrow());
    ASSERT_EQ(rowCount(), 2);
    if (!makeUnreadable(localCopy(tomorrow() + 1)))
        GTEST_SKIP() << "no way to make a file unreadable here";

    display(tomorrow() + 1);
    EXPECT_EQ(rowCount(), 0) << "a stale list of another day";
    EXPECT_FALSE(viewer->cmdPrint->isEnabled());
    EXPECT_EQ(viewer->windowTitle(), "View Advert Log : " + longDate(tomorrow() + 1));
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts[0].contains("could not be read")) << boxes.texts[0].toStdString();
    // The hourglass and busy pointer must be restored even though the read failed.
    EXPECT_FALSE(QApplication::overrideCursor()) << "the hourglass stayed";
    EXPECT_NE(viewer->cursor().shape(), Qt::BusyCursor) << "the busy pointer stayed";
    EXPECT_TRUE(viewer->EmptyListReason().contains("could not be read"));
}

TEST_F(AdLogViewer, ViewShowsTheTypedDayFromTheTypedHourAndRefusesAnInvalidDate) {
    writeLines(localCopy(tomorrow()), {advert("06:00:00", "1")});
    writeLines(localCopy(tomorrow() + 1), {advert("05:00:00", "2"), advert("08:00:00", "3")});
    display(tomorrow());

    viewer->txtStartDate->setText("not a date");
    viewer->cmdView_Click();
    // An invalid date gives a box and leaves the shown list as it was.
    EXPECT_EQ(boxes.texts, QStringList{"You must enter a valid Date to view"});
    EXPECT_EQ(column(1), QStringList{"1"});

    const QDate next = SDDateTime{tomorrow() + 1, 0}.date();
    viewer->txtStartDate->setText(next.toString("dd/MM/yyyy"));
    // The weekday label follows the typed date before View is pressed.
    EXPECT_EQ(viewer->lblStartDay->text(), QLocale().toString(next, "dddd"));
    viewer->txtStarthour->setText("7");
    QTest::mouseClick(viewer->cmdView, Qt::LeftButton);
    EXPECT_EQ(viewer->txtStartDate->text(), frmAdLogViewer::DateBoxText(next));
    EXPECT_EQ(column(1), (QStringList{"2", "3"}));
    // Row 2, 08:00, is the first row at or after the typed hour 7.
    EXPECT_EQ(selectedRows(), QList<int>{2});
}

// The picker fills the boxes and leaves showing the day to View; cancelled it changes nothing.
TEST_F(AdLogViewer, TheDatePickerFillsTheBoxesWithoutShowingTheDay) {
    writeLines(localCopy(tomorrow()), {advert("06:00:00", "1")});
    display(tomorrow(), 6);
    const QDate picked(2011, 2, 3);
    {
        // The driver acts on the picker once it opens modally, and seen records that it opened.
        ModalDriver<frmDatePicker> driver([&](frmDatePicker* picker) {
            picker->txtDate->setText(frmDatePicker::DateText(picked));
            picker->txtHours->setText("14");
            picker->cmdOK_Click();
        });
        viewer->cmdStart_Click();
        ASSERT_TRUE(driver.seen);
    }
    EXPECT_EQ(viewer->txtStartDate->text(), frmAdLogViewer::DateBoxText(picked));
    EXPECT_EQ(viewer->txtStarthour->text(), "14");
    // The list still shows the earlier day; only View would show the picked one.
    EXPECT_EQ(column(1), QStringList{"1"});
    {
        ModalDriver<frmDatePicker> driver([](frmDatePicker* picker) { picker->reject(); });
        viewer->cmdStart_Click();
        ASSERT_TRUE(driver.seen);
    }
    EXPECT_EQ(viewer->txtStartDate->text(), frmAdLogViewer::DateBoxText(picked));
    EXPECT_EQ(viewer->txtStarthour->text(), "14");
}

TEST_F(AdLogViewer, TheHourBoxTakesTwoDigitsOnly) {
    viewer->txtStarthour->clear();
    viewer->txtStarthour->setFocus();
    // The 'x' is refused, and the two-digit limit stops the '3', leaving "12".
    QTest::keyClicks(viewer->txtStarthour, "1x23");
    EXPECT_EQ(viewer->txtStarthour->text(), "12");
}

class AdLogViewerPrint : public AdLogViewer {
protected:
    void SetUp() override {
        AdLogViewer::SetUp();
        pdf = DataRoot::root() + "/viewer.pdf";
        // The chooser captures this and reads pdf only when printing, so a test can change pdf to
        // send the next print elsewhere.
        viewer->SetPrinterChooser([this](QPrinter& printer, QWidget*) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            return true;
        });
    }
    QString pdf;
};

// The print is named after the day the list shows, even when another date was typed since.
TEST_F(AdLogViewerPrint, TheSelectedRowsArePrintedUnderTheShownDay) {
    writeLines(localCopy(tomorrow()),
               {advert("06:00:00", "11", "First"), advert("06:00:00", "12", "Second"), "",
                advert("07:00:00", "13", "Third")});
    display(tomorrow());
    selectRow(1);
    // The start row, row 0, was already selected by display and stays selected. The print
    // therefore holds rows 0, 1 and 3, while row 2 is the empty line.
    selectRow(3);
    viewer->txtStartDate->setText(frmAdLogViewer::DateBoxText(QDate(2030, 1, 1)));

    QTest::mouseClick(viewer->cmdPrint, Qt::LeftButton);
    EXPECT_EQ(boxes.texts, QStringList{"Your Advert Log has been printed on " + pdf});
    const QList<QStringList> pages = PdfText::pages(pdf);
    ASSERT_EQ(pages.size(), 1);
    const QStringList& lines = pages[0];
    ASSERT_EQ(lines.size(), 5) << lines.join('|').toStdString();
    EXPECT_EQ(lines[0],
              "Advert Log for " + frmAdLogViewer::DateBoxText(SDDateTime{tomorrow(), 0}.date()));
    // Every header whole, however narrow its column on the screen.
    EXPECT_TRUE(
        lines[1].contains(QRegularExpression("^Time\\s+Cart\\s+Title\\s+Scheduler Ref\\s+Notes$")))
        << lines[1].toStdString();
    EXPECT_TRUE(lines[2].contains(QRegularExpression("^0\\S*\\s+11\\s+First\\s+REF-1$")))
        << lines[2].toStdString();
    // The second row is printed without a time because it has the same time as the first.
    EXPECT_TRUE(lines[3].contains(QRegularExpression("^12\\s+Second\\s+REF-1$")))
        << lines[3].toStdString();
    EXPECT_TRUE(lines[4].contains(QRegularExpression("^0\\S*\\s+13\\s+Third\\s+REF-1$")))
        << lines[4].toStdString();
}

// While the next day's log comes in, Print is off and prints nothing: it would give the rows
// read so far under the new day's caption.
TEST_F(AdLogViewerPrint, PrintIsOffUntilTheWholeNextLogIsIn) {
    writeLines(localCopy(tomorrow()), {advert("06:00:00", "11")});
    display(tomorrow());
    ASSERT_TRUE(viewer->cmdPrint->isEnabled());
    writeLargeLog(tomorrow() + 1, 200000);
    QSignalSpy shown(viewer.data(), &frmAdLogViewer::LogShown);
    viewer->DisplayLog(&split(), tomorrow() + 1, 0.0f);
    ASSERT_TRUE(viewer->IsReading());
    ASSERT_GT(rowCount(), 0);
    EXPECT_FALSE(viewer->cmdPrint->isEnabled());
    EXPECT_FALSE(viewer->CanPrint());
    // Called straight away to show that the handler refuses while reading, not just the disabled
    // button.
    viewer->PrintInfo();
    EXPECT_TRUE(boxes.texts.isEmpty());
    EXPECT_FALSE(QFile::exists(pdf));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.count() > 0; }, 60000));
    EXPECT_TRUE(viewer->cmdPrint->isEnabled());
    EXPECT_TRUE(viewer->CanPrint());
}

// Each heading reads whole in the list and stands apart from the next in print, by more than
// the blank that parts "Scheduler" from "Ref", so that no two headings read as one.
TEST_F(AdLogViewerPrint, EveryHeadingReadsWholeOnScreenAndApartFromTheNextInPrint) {
    writeLines(localCopy(tomorrow()), {advert("06:00:00", "11", "First")});
    display(tomorrow());
    const QHeaderView& header = *viewer->lViewLog->horizontalHeader();
    for (int column = 0; column < 4; ++column)
        EXPECT_EQ(TextFits::Heading(header, column), "");

    selectRow(0);
    viewer->PrintInfo();
    QList<PdfText::Word> headings;
    for (const PdfText::Word& word : PdfText::words(pdf)) {
        if (QStringList{"Time", "Cart", "Title", "Scheduler", "Ref", "Notes"}.contains(word.text))
            headings.append(word);
    }
    ASSERT_EQ(headings.size(), 6);
    std::sort(headings.begin(), headings.end(),
              [](const PdfText::Word& a, const PdfText::Word& b) { return a.left < b.left; });
    // The gap between "Scheduler" and "Ref" is the space within one heading. Every other gap
    // between headings must be at least twice that.
    const double blank = headings[4].left - headings[3].right;
    EXPECT_GT(blank, 0.0);
    for (int i = 0; i + 1 < headings.size(); ++i) {
        if (i != 3) {
            EXPECT_GE(headings[i + 1].left - headings[i].right, 2 * blank)
                << headings[i].text.toStdString() << " runs into "
                << headings[i + 1].text.toStdString();
        }
    }
}

TEST_F(AdLogViewerPrint, AFailedPrintIsReportedAndTheWindowPrintsAgain) {
    writeLines(localCopy(tomorrow()), {advert("06:00:00", "11")});
    display(tomorrow());
    const QString goodPdf = pdf;
    // The chooser reads pdf at print time, so this print goes to a folder that does not exist.
    pdf = DataRoot::root() + "/no such folder/viewer.pdf";
    viewer->PrintInfo();
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts[0].startsWith("There was a problem printing your Advert Log on " + pdf))
        << boxes.texts[0].toStdString();
    // The message must add more after the path than the bare prefix gives.
    EXPECT_GT(boxes.texts[0].size(),
              QString("There was a problem printing your Advert Log on " + pdf).size());

    pdf = goodPdf;
    viewer->PrintInfo();
    EXPECT_EQ(boxes.texts.value(1), "Your Advert Log has been printed on " + pdf);
    EXPECT_EQ(PdfText::pages(pdf).size(), 1);
}

// Made as small as the window lets it be, every control of the strip is still whole inside the
// frame and the list still shows rows to choose from.
TEST_F(AdLogViewer, AtItsLeastSizeTheStripIsWholeAndTheListShowsRows) {
    writeLines(localCopy(tomorrow()),
               {advert("06:00:00", "1"), advert("06:00:00", "2"), advert("06:00:00", "3"),
                advert("06:00:00", "4"), advert("06:00:00", "5")});
    display(tomorrow());
    // The window will not shrink below its minimum size, so this gives the least size it allows.
    viewer->resize(1, 1);
    const QRect frame(QPoint(0, 0), viewer->tbsView->size());
    for (QWidget* control : viewer->picNavigation->findChildren<QWidget*>()) {
        const QRect where(control->mapTo(viewer->tbsView, QPoint(0, 0)), control->size());
        EXPECT_TRUE(frame.contains(where)) << control->objectName().toStdString();
    }
    EXPECT_TRUE(frame.contains(viewer->lViewLog->geometry()));
    // At least four rows must fit in the list's viewport.
    EXPECT_GE(viewer->lViewLog->viewport()->height(), 4 * viewer->lViewLog->rowHeight());
}

TEST_F(AdLogViewer, EscapeInTheListClosesTheWindow) {
    writeLines(localCopy(tomorrow()), {advert("06:00:00", "1")});
    display(tomorrow());
    viewer->lViewLog->setFocus();
    QTest::keyClick(viewer->lViewLog, Qt::Key_Escape);
    EXPECT_FALSE(viewer->isVisible());
    // Escape both hides and deletes the window; the QPointer turns null once the deletion has run.
    EXPECT_TRUE(QTest::qWaitFor([&] { return viewer.isNull(); }, 5000))
        << "the window stayed loaded";
}

} // namespace
