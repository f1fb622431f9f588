#pragma once

#include <QColor>
#include <QDate>
#include <QDialog>
#include <QPointer>

#include <cstdint>
#include <functional>

class QFrame;
class QLabel;
class QLineEdit;
class QPrinter;
class QPushButton;
class QTreeWidget;
class cEditBoxBehaviour;
class cSplit;

// Lists one day's advert log of one split, a row per line of the file, selects the first row
// timed at or after a start hour and prints the selected rows. It reads the split's local copy
// and, while there is none, the source log. It never writes a log.
class frmAdLogViewer : public QDialog {
    Q_OBJECT
public:
    // Sets up the printer to print on, as the print dialog does; false when the user cancelled.
    using PrinterChooser = std::function<bool(QPrinter& printer, QWidget* owner)>;

    explicit frmAdLogViewer(const QColor& background, QWidget* owner = nullptr);
    ~frmAdLogViewer() override;

    // The day (a date serial) of the split's log, from the row first timed at or after
    // LogTime seconds; a null split changes nothing.
    void DisplayLog(cSplit* Split, std::int32_t LogDate, float LogTime);
    void PrintInfo();
    bool CanPrint() const;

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
    QTreeWidget* lViewLog = nullptr;

    static QString DateBoxText(const QDate& date); // "dd mmmm yyyy"
    static bool ChoosePrinterInDialog(QPrinter& printer, QWidget* owner);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls(const QColor& background);
    void addColumns();
    void layOut();
    // The rows of the log file, false when it could not be read.
    bool fillRows(const QString& path, float logTime);
    void showWeekday();
    void tidyDateBox();
    int hourBoxValue() const;

    QPointer<cSplit> m_split;
    // The day the list shows, which names a print whatever the date box holds by then.
    QDate m_shownDate;
    cEditBoxBehaviour* m_boxes = nullptr;
    PrinterChooser m_chooser = &frmAdLogViewer::ChoosePrinterInDialog;
};
