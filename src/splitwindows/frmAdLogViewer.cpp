/*
 * Runs the advert log viewer: a strip with start date, hour and buttons above a report list whose
 * cells come from an AdLogViewerRows model. DisplayLog picks the split's local copy of the day's
 * log, or the source log while there is none, and hands it to an AdLogViewerReader. readSlice
 * reads for about kSliceMs, publishes the rows and selects the start row once, then re-arms a
 * zero-interval single-shot timer until the reader reports Done or Failed. Every read ends in
 * finishDisplay, which fits the columns, enables Print, shows any empty-list reason and emits
 * LogShown. IsReading is simply whether m_reader is set, so stopReading must run before a new read
 * begins.
 */
#include "frmAdLogViewer.h"

#include "AdLogViewerReader.h"
#include "AdLogViewerRows.h"
#include "IDateTimeUtility.h"
#include "IFileUtility.h"
#include "MessageBox.h"
#include "NestedEvents.h"
#include "ReportListView.h"
#include "TwipsLayout.h"
#include "WaitCursor.h"
#include "cEditBoxBehaviour.h"
#include "cPrinting.h"
#include "cSplit.h"
#include "frmDatePicker.h"

#include <QDir>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFrame>

using TwipsLayout::Pixels;
using TwipsLayout::Place;

namespace {

// When the printer has no name, the output file's name is used instead in the messages after a
// print.
QString deviceName(const QPrinter& printer) {
    return printer.printerName().isEmpty() ? printer.outputFileName() : printer.printerName();
}

// One list column as designed; its index in kColumns is its column in the model and the list.
struct ColumnDefinition {
    const char* header;
    int widthTwips; // the least width, widened to what the heading needs
    bool fitsText;  // widened to what its widest text needs
};

// The designed widths were measured in a narrower font than a desktop here may have.
constexpr ColumnDefinition kColumns[] = {{"Time", 600, true},
                                         {"Cart", 600, true},
                                         {"Title", 3000, false},
                                         {"Scheduler Ref", 1000, false},
                                         {"Notes", 0, false}};
// The list's borders; Notes, the last column, takes what the others leave of the list's width.
constexpr int kBordersTwips = 90 + 225;

// A slice of reading takes about this long; the window's events run between slices.
constexpr int kSliceMs = 10;

// The width the column's header and every cell of it need to be shown whole: the cells that
// hold the widest texts stand for all.
int widestText(ReportListView& list, const AdLogViewerRows& rows, int column) {
    int widest = 0;
    // Only the rows the model reports for this column are measured, not every row of the log.
    for (const int row : rows.WidestTextRows(column))
        widest = std::max(widest, list.sizeHintForIndex(rows.index(row, column)).width());
    return widest;
}

// Widens every column but Notes to its heading, and Time and Cart to their widest text, never
// below the designed width, and takes the room from Notes (or gives it back); the printed
// columns follow these widths.
void fitTextColumns(ReportListView& list, const AdLogViewerRows& rows) {
    // Polishing first gives the header and the cells the style's fonts and margins before their
    // size hints are read.
    list.ensurePolished();
    const int notes = int(std::size(kColumns)) - 1;
    int grown = 0;
    for (int i = 0; i < notes; ++i) {
        const int heading = list.horizontalHeader()->sectionSizeHint(i);
        const int text = kColumns[i].fitsText ? widestText(list, rows, i) : 0;
        const int width = std::max({Pixels(kColumns[i].widthTwips), heading, text});
        // grown sums every column's change, which is negative when a column shrinks back. Example:
        // Time goes from 40 to 55 px and Cart stays at 40, so grown is 15 and a Notes column of
        // 300 px becomes 285.
        grown += width - list.columnWidth(i);
        list.setColumnWidth(i, width);
    }
    // Clamped at zero: when the other columns grow by more than Notes holds, Notes has no width
    // left and the columns together exceed the list.
    list.setColumnWidth(notes, std::max(0, list.columnWidth(notes) - grown));
}

// The titles in kColumns order, so the model's column numbers match the definitions.
QStringList columnHeaders() {
    QStringList headers;
    for (const ColumnDefinition& column : kColumns)
        headers.append(QLatin1String(column.header));
    return headers;
}

// A printer with a sheet in it and one coming out, drawn for the sizes a button shows.
QIcon drawnPrinterIcon() {
    QIcon icon;
    // One pixmap per size, so the icon can offer the button the size nearest to what it shows.
    for (const int size : {16, 24, 32}) {
        QPixmap picture(size, size);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        // The scale lets the same 16-unit coordinates draw all three sizes; the half-unit offsets
        // centre the one-unit pen on whole pixels at 16.
        painter.scale(size / 16.0, size / 16.0);
        painter.setPen(QPen(QColor(60, 60, 60), 1.0));
        painter.setBrush(Qt::white);
        painter.drawRect(QRectF(4.5, 1.5, 7, 5));
        QPainterPath body;
        body.addRoundedRect(QRectF(1.5, 5.5, 13, 6), 1.5, 1.5);
        painter.setBrush(QColor(110, 110, 110));
        painter.drawPath(body);
        painter.setBrush(Qt::white);
        painter.drawRect(QRectF(3.5, 9.5, 9, 5));
        painter.setPen(QPen(QColor(120, 120, 120), 1.0));
        painter.drawLine(QPointF(5, 11.5), QPointF(11, 11.5));
        painter.drawLine(QPointF(5, 13), QPointF(9.5, 13));
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(80, 200, 80));
        painter.drawEllipse(QPointF(12.5, 7.5), 0.9, 0.9);
        painter.end();
        icon.addPixmap(picture);
    }
    return icon;
}

// The date box's designed left edge and width in twips; controls designed to sit right of
// kDateBoxLeft shift when the box is widened.
constexpr int kDateBoxLeft = 2940;
constexpr int kDateBoxTwips = 1635;

// What the date box needs to show the longest date whole in its own font, in twips.
int dateBoxTwips(const QLineEdit& box) {
    const QFontMetrics metrics(box.font());
    int widest = 0;
    // The 28th exists in every month, so each month's name is measured in DateBoxText's format;
    // day and year take the same digits for all.
    for (int month = 1; month <= 12; ++month)
        widest = std::max(
            widest, metrics.horizontalAdvance(frmAdLogViewer::DateBoxText(QDate(2000, month, 28))));
    // The frame option carries the style's frame width, so sizeFromContents adds the same border a
    // real line edit draws.
    QStyleOptionFrame frame;
    frame.initFrom(&box);
    frame.lineWidth = box.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, &box);
    constexpr int kLineEditMargins = 2 * 2 + 2; // the box's own side margins and its cursor
    const QSize text(widest + kLineEditMargins, metrics.height());
    const int pixels =
        box.style()->sizeFromContents(QStyle::CT_LineEdit, &frame, text, &box).width();
    return pixels * IGeneralUtility::kTwipsPerPixel;
}

} // namespace

// Order matters: layOut needs the controls that buildControls makes, and addColumns needs the list
// width that layOut sets.
frmAdLogViewer::frmAdLogViewer(const QColor& background, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint) {
    setObjectName(QStringLiteral("frmAdLogViewer"));
    // Closing the window destroys it, together with any read still running.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("View Log"));
    resize(Pixels(8745), Pixels(8655));
    buildControls(background);
    // The date box starts on tomorrow's date and the hour at 00.
    txtStartDate->setText(DateBoxText(IDateTimeUtility::NowSD().date().addDays(1)));
    txtStarthour->setText(QStringLiteral("00"));
    layOut();
    addColumns();
}

frmAdLogViewer::~frmAdLogViewer() = default;

void frmAdLogViewer::buildControls(const QColor& background) {
    // The given background fills the dialog's window role; auto-fill makes the dialog paint it.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, background);
    setPalette(palette);
    setAutoFillBackground(true);

    tbsView = new QFrame(this);
    tbsView->setObjectName(QStringLiteral("tbsView"));
    tbsView->setFrameShape(QFrame::StyledPanel);
    tbsView->move(Pixels(120), Pixels(120));

    picNavigation = new QWidget(tbsView);
    picNavigation->setObjectName(QStringLiteral("picNavigation"));
    // Controls right of the date box move along by what the box needs beyond its designed width.
    int widened = 0;
    // widened is captured by reference, so each control is placed with its value at the moment of
    // the call; cmdStart and lblStartDay come before it is set but lie left of the box, and the
    // box itself, at exactly kDateBoxLeft, grows in width instead of moving.
    auto place = [&widened](QWidget* control, const char* name, int left, int width) {
        control->setObjectName(QLatin1String(name));
        Place(control, left > kDateBoxLeft ? left + widened : left, 0, width);
    };
    cmdStart = new QPushButton(QStringLiteral("Display Log From:"), picNavigation);
    place(cmdStart, "cmdStart", 0, 1755);
    lblStartDay = new QLabel(picNavigation);
    place(lblStartDay, "lblStartDay", 1860, 1035);
    txtStartDate = new QLineEdit(picNavigation);
    txtStartDate->setAlignment(Qt::AlignCenter);
    // Never negative: a box that needs less keeps its designed width. Example: a need of 1800
    // twips gives widened 165, so txtStarthour moves from 4620 to 4785 and the strip grows by 165
    // as well.
    widened = std::max(0, dateBoxTwips(*txtStartDate) - kDateBoxTwips);
    place(txtStartDate, "txtStartDate", kDateBoxLeft, kDateBoxTwips + widened);
    txtStarthour = new QLineEdit(picNavigation);
    txtStarthour->setMaxLength(2);
    place(txtStarthour, "txtStarthour", 4620, 315);
    txtStartMinutes = new QLineEdit(QStringLiteral("00"), picNavigation);
    // The list is read from whole hours, so the minutes box shows 00 and takes no input.
    txtStartMinutes->setEnabled(false);
    place(txtStartMinutes, "txtStartMinutes", 4920, 315);
    cmdView = new QPushButton(picNavigation);
    cmdView->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    cmdView->setToolTip(QStringLiteral("View"));
    // As the default button, View runs when Enter is pressed in the boxes.
    cmdView->setDefault(true);
    place(cmdView, "cmdView", 5280, 375);
    cmdPrint = new QPushButton(picNavigation);
    // The theme's print icon when the desktop has one, the drawn printer otherwise.
    cmdPrint->setIcon(QIcon::fromTheme(QStringLiteral("document-print"), drawnPrinterIcon()));
    cmdPrint->setToolTip(QStringLiteral("Print"));
    // Print stays off until a read ends with rows in the list.
    cmdPrint->setEnabled(false);
    place(cmdPrint, "cmdPrint", 5700, 315);
    // The strip widens with the date box, so every control moved along stays inside it.
    Place(picNavigation, 120, 120, 6015 + widened);

    // A table of rows of one height, as a report list looks, whatever the number of rows.
    m_rows = new AdLogViewerRows(columnHeaders(), this);
    lViewLog = new ReportListView(tbsView);
    lViewLog->setObjectName(QStringLiteral("lViewLog"));
    lViewLog->setModel(m_rows);
    lViewLog->setSelectionMode(QAbstractItemView::ExtendedSelection);

    // However small the user makes it, the strip stays whole and the list shows a few rows.
    constexpr int kLeastRows = 4;
    // The least size is the strip's right and bottom edges plus the margins and a gap, then
    // kLeastRows rows of the list with its header and frame.
    const int margins = Pixels(120) * 2;
    const int listLeast = lViewLog->horizontalHeader()->sizeHint().height() +
                          kLeastRows * lViewLog->rowHeight() + 2 * lViewLog->frameWidth();
    setMinimumSize(margins + picNavigation->geometry().right() + 1 + Pixels(120),
                   margins + picNavigation->geometry().bottom() + 1 + Pixels(60) + listLeast +
                       Pixels(120));

    // Lies over the list to say why it is empty; finishDisplay decides whether it shows.
    m_emptyReason = new QLabel(tbsView);
    m_emptyReason->setObjectName(QStringLiteral("lblEmptyReason"));
    m_emptyReason->setAlignment(Qt::AlignCenter);
    m_emptyReason->setWordWrap(true);
    m_emptyReason->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_emptyReason->hide();

    // A zero-interval single-shot timer queues the next slice behind the events already waiting,
    // which is what lets the window respond between slices.
    m_nextSlice.setSingleShot(true);
    m_nextSlice.setInterval(0);
    connect(&m_nextSlice, &QTimer::timeout, this, &frmAdLogViewer::readSlice);

    m_boxes = std::make_unique<cEditBoxBehaviour>();
    m_boxes->Watch(txtStartDate, {}, {}, [this] { tidyDateBox(); });
    // The hour box takes only the keys NumberKey lets through, and at most two characters.
    m_boxes->Watch(txtStarthour, &cEditBoxBehaviour::NumberKey);
    connect(txtStartDate, &QLineEdit::textChanged, this, &frmAdLogViewer::showWeekday);
    connect(cmdView, &QPushButton::clicked, this, &frmAdLogViewer::cmdView_Click);
    connect(cmdStart, &QPushButton::clicked, this, &frmAdLogViewer::cmdStart_Click);
    connect(cmdPrint, &QPushButton::clicked, this, &frmAdLogViewer::PrintInfo);

    // The window sees keys before its controls: the list would take Escape as a search.
    for (QWidget* control : findChildren<QWidget*>())
        control->installEventFilter(this);
}

bool frmAdLogViewer::eventFilter(QObject* watched, QEvent* event) {
    // Escape on any filtered control rejects the dialog and is consumed, so no control acts on it;
    // every other event passes on.
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        reject();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void frmAdLogViewer::addColumns() {
    // Designed widths first, then Notes gets what is left of the list, all in twips. Example: the
    // fixed columns take 600 + 600 + 3000 + 1000 = 5200, plus 315 for the borders, so a list 8000
    // twips wide leaves Notes 2485.
    int usedTwips = kBordersTwips;
    const int notes = int(std::size(kColumns)) - 1;
    for (int i = 0; i < notes; ++i) {
        lViewLog->setColumnWidth(i, Pixels(kColumns[i].widthTwips));
        usedTwips += kColumns[i].widthTwips;
    }
    // The list's width here is the one layOut gave it in the constructor.
    const int listTwips = lViewLog->width() * IGeneralUtility::kTwipsPerPixel;
    lViewLog->setColumnWidth(notes, Pixels(std::max(0, listTwips - usedTwips)));
    fitTextColumns(*lViewLog, *m_rows);
}

void frmAdLogViewer::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    layOut();
}

void frmAdLogViewer::layOut() {
    // tbsView is null until buildControls has run, so an earlier call does nothing; a minimized
    // window keeps its last layout.
    if (isMinimized() || !tbsView)
        return;
    const QPoint frameAt = tbsView->pos();
    // The frame keeps the same margin on every side, taken from its own position.
    tbsView->resize(std::max(0, width() - 2 * frameAt.x()),
                    std::max(0, height() - 2 * frameAt.y()));
    // The list starts a gap below the strip and fills the frame less its margins, never below
    // zero.
    const int listTop = picNavigation->y() + picNavigation->height() + Pixels(60);
    lViewLog->setGeometry(Pixels(120), listTop, std::max(0, tbsView->width() - Pixels(240)),
                          std::max(0, tbsView->height() - Pixels(120) - listTop));
    // Over the list's rows, below its headers.
    const int headerHeight = lViewLog->horizontalHeader()->sizeHint().height();
    // Inset from the sides and starting under the header, so the column titles stay in view.
    m_emptyReason->setGeometry(
        lViewLog->geometry().adjusted(Pixels(240), headerHeight, -Pixels(240), 0));
}

// The default locale's month names; dateBoxTwips measures this same format so the box fits it.
QString frmAdLogViewer::DateBoxText(const QDate& date) {
    return QLocale().toString(date, QStringLiteral("dd MMMM yyyy"));
}

void frmAdLogViewer::DisplayLog(cSplit* Split, std::int32_t LogDate, float LogTime) {
    if (!Split)
        return;
    // Any read still running is dropped first, so its remaining slices never land in the new day's
    // rows.
    stopReading();
    m_split = Split;
    // Until the whole log is in, a print would give part of it under the new day's caption.
    cmdPrint->setEnabled(false);
    m_rows->Reset(Split->AudioHDOffset());
    // Lets selectStartRow select once for this read.
    m_startSelected = false;
    const QDate date = SDDateTime{LogDate, 0.0f}.date();
    m_shownDate = date;
    txtStartDate->setText(DateBoxText(date));
    // LogTime is shown as whole hours: 5400 seconds gives 1.5, which is cut to 1.
    txtStarthour->setText(QString::number(static_cast<int>(LogTime / 3600.0f)));

    const QString localCopy = Split->GetDestLogFileName(LogDate, false);
    // Any length of zero or more counts as a local copy, even an empty one; only a negative result
    // sends the read to the source log.
    const bool copiedIn = IFileUtility::FileLength(localCopy) >= 0;
    m_readPath = copiedIn ? localCopy : Split->GetSourceLogFileName(LogDate, false);
    const QString longDate = QLocale().toString(date, QLocale::LongFormat);
    setWindowTitle(QStringLiteral("View Advert Log : ") + longDate +
                   (copiedIn ? QString() : QStringLiteral(" (Not copied in yet)")));

    if (IFileUtility::FileLength(m_readPath) <= 0) {
        // An empty path means the split names no log folder; a local copy, or a source of length
        // zero, is empty; otherwise neither file is there and both paths are named.
        if (m_readPath.isEmpty())
            finishDisplay(QStringLiteral("No folder is set for the advert logs of %1.")
                              .arg(Split->SplitName()));
        else if (copiedIn || IFileUtility::FileLength(m_readPath) == 0)
            finishDisplay(QStringLiteral("The advert log for %1 is empty:\n%2")
                              .arg(longDate, QDir::toNativeSeparators(m_readPath)));
        else
            finishDisplay(QStringLiteral("There is no advert log for %1 yet:\nneither %2\nnor "
                                         "%3\nis there.")
                              .arg(longDate, QDir::toNativeSeparators(localCopy),
                                   QDir::toNativeSeparators(m_readPath)));
        return;
    }
    // The reader is given LogTime to find the start row it reports.
    m_reader = std::make_unique<AdLogViewerReader>(m_readPath, LogTime);
    m_emptyReason->hide();
    // The busy cursor lasts until finishDisplay, which every ending path reaches.
    setCursor(Qt::BusyCursor);
    if (!m_reader->Open()) {
        // The reader goes before readFailed, so IsReading is false when LogShown is emitted.
        m_reader.reset();
        readFailed();
        return;
    }
    // The first slice runs at once; the rest follow from the timer.
    readSlice();
}

void frmAdLogViewer::readSlice() {
    // Nothing to do once stopReading or a finished read has dropped the reader.
    if (!m_reader)
        return;
    const AdLogViewerReader::Step step = m_reader->ReadFor(kSliceMs, *m_rows);
    // What this slice read becomes visible to the list before the start row is sought.
    m_rows->Publish();
    // Tried after every slice, since the start row may arrive in a later one.
    selectStartRow();
    switch (step) {
    case AdLogViewerReader::Step::More:
        // The events that run before the next slice let the user scroll, close the window or start
        // another read.
        m_nextSlice.start();
        return;
    case AdLogViewerReader::Step::Failed:
        // Reset before finishDisplay so that CanPrint sees the read as over.
        m_reader.reset();
        readFailed();
        return;
    case AdLogViewerReader::Step::Done:
        m_reader.reset();
        finishDisplay(QString());
        return;
    }
}

void frmAdLogViewer::readFailed() {
    // The rows read before the failure are cleared, so the empty list shows the failure text.
    m_rows->Reset(m_split ? m_split->AudioHDOffset() : 0);
    const QString text = QStringLiteral("The advert log %1 could not be read").arg(m_readPath);
    finishDisplay(text);
    // Shown after finishDisplay, so LogShown has been emitted before the box opens.
    MessageBox::show(text, MessageBox::Buttons::Ok, MessageBox::Icon::Exclamation);
}

void frmAdLogViewer::selectStartRow() {
    // -1 without a reader or before the reader knows the start row; either way nothing is
    // selected.
    const int row = m_reader ? m_reader->StartRow() : -1;
    // Once per read, and only when the row is already in the model.
    if (m_startSelected || row < 0 || row >= m_rows->rowCount())
        return;
    m_startSelected = true;
    const QModelIndex start = m_rows->index(row, 0);
    // The start row becomes the current item and the only selection, whole rows, and is scrolled
    // into view.
    lViewLog->selectionModel()->setCurrentIndex(start, QItemSelectionModel::ClearAndSelect |
                                                           QItemSelectionModel::Rows);
    lViewLog->scrollTo(start);
}

void frmAdLogViewer::finishDisplay(const QString& emptyReason) {
    unsetCursor();
    // The columns are fitted again to the texts now in the rows.
    fitTextColumns(*lViewLog, *m_rows);
    cmdPrint->setEnabled(CanPrint());
    // The reason shows only for an empty list; a list with rows clears it.
    m_emptyReason->setText(m_rows->rowCount() == 0 ? emptyReason : QString());
    m_emptyReason->setVisible(!m_emptyReason->text().isEmpty());
    emit LogShown();
}

void frmAdLogViewer::stopReading() {
    // The timer is stopped so no queued slice starts; with the reader gone, IsReading is false.
    m_nextSlice.stop();
    m_reader.reset();
}

QString frmAdLogViewer::EmptyListReason() const {
    // A hidden label gives no reason, whatever text it still holds.
    return m_emptyReason->isHidden() ? QString() : m_emptyReason->text();
}

bool frmAdLogViewer::CanPrint() const {
    return !IsReading() && m_rows->rowCount() > 0;
}

void frmAdLogViewer::PrintInfo() {
    if (!CanPrint())
        return;
    // The wait cursor stays for the whole call, through the chooser and the print.
    const WaitCursor wait;
    NestedEvents::RunPendingOnce();
    QPrinter printer(QPrinter::HighResolution);
    // m_chooser is ChoosePrinterInDialog unless SetPrinterChooser replaced it; a cancel there
    // prints nothing and shows no message.
    if (!m_chooser(printer, this))
        return;
    cPrinting ViewPrint(printer);
    // The caption names m_shownDate, the day that was read, not what the date box holds now.
    if (ViewPrint.PrintListView(
            lViewLog, QStringLiteral("Advert Log for ") + DateBoxText(m_shownDate), true)) {
        MessageBox::show(QStringLiteral("Your Advert Log has been printed on ") +
                             deviceName(printer),
                         MessageBox::Buttons::Ok, MessageBox::Icon::Information);
    } else {
        // On failure the printing object's last error text follows the device name.
        MessageBox::show(QStringLiteral("There was a problem printing your Advert Log on ") +
                             deviceName(printer) + ViewPrint.GetLastError(),
                         MessageBox::Buttons::Ok, MessageBox::Icon::Information);
    }
}

bool frmAdLogViewer::ChoosePrinterInDialog(QPrinter& printer, QWidget* owner) {
    // True only when the user accepts the dialog, which writes the choice into printer.
    QPrintDialog dialog(&printer, owner);
    return dialog.exec() == QDialog::Accepted;
}

void frmAdLogViewer::cmdView_Click() {
    const QDate date = frmDatePicker::ParseDate(txtStartDate->text());
    // A date the picker's parser cannot read stops here with a message; the list keeps what it
    // shows.
    if (!date.isValid()) {
        MessageBox::show(QStringLiteral("You must enter a valid Date to view"),
                         MessageBox::Buttons::Ok, MessageBox::Icon::Information);
        return;
    }
    // The box is rewritten in DisplayLog's format before the read begins.
    tidyDateBox();
    NestedEvents::RunPendingOnce();
    // The day serial of the date and the hour box in seconds: an hour of 7 gives LogTime 25200. A
    // split that has gone leaves m_split null, and DisplayLog then does nothing.
    DisplayLog(m_split.data(), SDDateTime::fromDate(date).Day,
               static_cast<float>(hourBoxValue() * 3600));
}

void frmAdLogViewer::cmdStart_Click() {
    const QDate typed = frmDatePicker::ParseDate(txtStartDate->text());
    // An unreadable date box starts the picker on today; the hour box gives the seconds, hour
    // times 3600.
    const SDDateTime start = SDDateTime::fromDate(
        typed.isValid() ? typed : IDateTimeUtility::NowSD().date(), hourBoxValue() * 3600.0);
    const SDDateTime chosen =
        frmDatePicker::SelectDate(start, frmDatePicker::dfDate | frmDatePicker::dfHour, this);
    // A chosen Day of zero or less changes neither box.
    if (chosen.Day <= 0)
        return;
    txtStartDate->setText(DateBoxText(chosen.date()));
    // Only the first two characters of the hour heading go in, as the box holds at most two.
    txtStarthour->setText(
        IDateTimeUtility::SecondsToText(chosen.Seconds, IDateTimeUtility::fmtHourHeading).left(2));
}

void frmAdLogViewer::showWeekday() {
    const QDate date = frmDatePicker::ParseDate(txtStartDate->text());
    // While the date cannot be parsed, the weekday label keeps its old text.
    if (date.isValid())
        lblStartDay->setText(QLocale().toString(date, QStringLiteral("dddd")));
}

void frmAdLogViewer::tidyDateBox() {
    const QDate date = frmDatePicker::ParseDate(txtStartDate->text());
    // An unreadable date is left as typed.
    if (date.isValid())
        txtStartDate->setText(DateBoxText(date));
}

int frmAdLogViewer::hourBoxValue() const {
    // The leading digits, 0 when there are none.
    const QString text = txtStarthour->text().trimmed();
    int digits = 0;
    while (digits < text.size() && text.at(digits).isDigit())
        ++digits;
    // Example: " 7am" trims to "7am", digits is 1 and the value is 7; "am" leaves digits at 0, and
    // an empty string converts to 0.
    return text.left(digits).toInt();
}
