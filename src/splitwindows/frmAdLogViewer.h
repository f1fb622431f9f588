#pragma once

#include <QColor>
#include <QDate>
#include <QDialog>
#include <QPointer>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>

class AdLogViewerReader;
class AdLogViewerRows;
class QFrame;
class QLabel;
class QLineEdit;
class QPrinter;
class QPushButton;
class ReportListView;
class cEditBoxBehaviour;
class cSplit;

// Lists one day's advert log of one split, a row per line of the file, selects the first row
// timed at or after a start hour and prints the selected rows. It reads the split's local copy
// and, while there is none, the source log. It never writes a log. The file is read in slices
// between which the window's events run, so that no log holds the program up; the rows keep
// the lines' text, and the list reads its cells from them as it shows them.
class frmAdLogViewer : public QDialog {
    Q_OBJECT
public:
    // Sets up the printer to print on, as the print dialog does; false when the user cancelled.
    using PrinterChooser = std::function<bool(QPrinter& printer, QWidget* owner)>;

    explicit frmAdLogViewer(const QColor& background, QWidget* owner = nullptr);
    ~frmAdLogViewer() override;

    // The day (a date serial) of the split's log, from the row first timed at or after
    // LogTime seconds; a null split changes nothing. The rows come in over the next slices;
    // LogShown tells when they are all in.
    void DisplayLog(cSplit* Split, std::int32_t LogDate, float LogTime);
    bool IsReading() const { return m_reader != nullptr; }
    void PrintInfo();
    // The list holds rows and the whole log is in.
    bool CanPrint() const;
    // Why the list is empty, in words; empty while it holds rows or a log is being read.
    QString EmptyListReason() const;

    void cmdView_Click();
    void cmdStart_Click();

    void SetPrinterChooser(PrinterChooser chooser) { m_chooser = std::move(chooser); }

    QFrame* tbsView = nullptr;
    QWidget* picNavigation = nullptr;
    QPushButton* cmdStart = nullptr;
    QLabel* lblStartDay = nullptr;
    QLineEdit* txtStartDate = nullptr;
    QLineEdit* txtStarthour = nullptr;
    QLineEdit* txtStartMinutes = nullptr;
    QPushButton* cmdView = nullptr;
    QPushButton* cmdPrint = nullptr;
    ReportListView* lViewLog = nullptr;

    static QString DateBoxText(const QDate& date); // "dd mmmm yyyy"
    static bool ChoosePrinterInDialog(QPrinter& printer, QWidget* owner);

signals:
    // The log that DisplayLog began to read is read (or could not be).
    void LogShown();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls(const QColor& background);
    void addColumns();
    void layOut();
    void readSlice();
    void readFailed();
    void selectStartRow();
    // The read is over: the list as it stands, and the reason when it is empty.
    void finishDisplay(const QString& emptyReason);
    void stopReading();
    void showWeekday();
    void tidyDateBox();
    int hourBoxValue() const;

    QPointer<cSplit> m_split;
    AdLogViewerRows* m_rows = nullptr;
    std::unique_ptr<AdLogViewerReader> m_reader;
    QString m_readPath;
    bool m_startSelected = false;
    QTimer m_nextSlice;
    QLabel* m_emptyReason = nullptr;
    // The day the list shows, which names a print whatever the date box holds by then.
    QDate m_shownDate;
    // Owned here rather than as a child: it goes, with the focus actions that reach into this
    // window, before the dialog's own end takes the focus from the boxes.
    std::unique_ptr<cEditBoxBehaviour> m_boxes;
    PrinterChooser m_chooser = &frmAdLogViewer::ChoosePrinterInDialog;
};
