#pragma once

#include "SDDateTime.h"

#include <QDialog>

class QCalendarWidget;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class uPanel3;
class uScrollBar;

// "Select Date": a day from a calendar and, when asked for, an hour and minutes of it. Its
// controls keep each other in step; OK checks the time whatever has the focus.
class frmDatePicker : public QDialog {
    Q_OBJECT
public:
    enum DisplayField { dfDate = 1, dfHour = 2, dfMinutes = 4 };

    explicit frmDatePicker(QWidget* owner = nullptr);

    // Shows the dialog modally from the start date (today and now when it has no day) and
    // gives the chosen moment; Day 0 and Seconds 0 when the user cancelled.
    static SDDateTime SelectDate(const SDDateTime& startDate, int displayFields,
                                 QWidget* owner = nullptr);

    // The steps of SelectDate around the modal wait, for a caller that shows it itself.
    void Prepare(const SDDateTime& startDate, int displayFields);
    SDDateTime Answer() const;

    bool bCancelled = false;

    uPanel3* pnlOuter = nullptr;
    uPanel3* pnlInner = nullptr;
    QCalendarWidget* dtMonth = nullptr;
    QWidget* picTime = nullptr;
    QLabel* lblDay = nullptr;
    QLineEdit* txtDate = nullptr;
    uPanel3* cmdHourUp = nullptr;
    uPanel3* cmdHourDown = nullptr;
    QLineEdit* txtHours = nullptr;
    QLabel* lblColon = nullptr;
    QLineEdit* txtMinutes = nullptr;
    uPanel3* cmdMinuteUp = nullptr;
    uPanel3* cmdMinuteDown = nullptr;
    QLabel* lblBreakfast = nullptr;
    QLabel* lblDrive = nullptr;
    uScrollBar* scrollHours = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

    static QString DateText(const QDate& date); // "dd mmm yyyy"
    // A typed date in any of the forms a user writes one; invalid when it is none.
    static QDate ParseDate(const QString& text);

public slots:
    void cmdOK_Click();
    void reject() override; // Cancel and Escape

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void applyColours();
    void layOut();
    void showWeekday(const QDate& date);
    void calendarClicked();
    void dateTextChanged();
    void hourTextChanged();
    void hourBarMoved();
    void stepHour(int step);
    void stepMinute(int step);
    void clampBox(QLineEdit* box, int highest);

    QWidget* m_calendarKeys = nullptr; // the part of the calendar that takes its keys
    int m_displayFields = dfDate;
    bool m_dateMark = false;
    bool m_hourMark = false;
    bool m_hourBarMark = false;
};
