/*
 * Tests a date-and-time picker dialog, either driven directly (Prepare, then reading its widgets
 * and Answer) or opened modally through SelectDate, with a ModalDriver callback acting on the open
 * dialog. The fixture fixes the clock so that "today" and the current time are known. The second
 * argument to Prepare and SelectDate picks what is asked: in these tests 7 shows date and full
 * time, 3 keeps the minutes read-only and answers whole hours, and 1 hides the time and narrows
 * the window. Out-of-range times are refused with a message on Enter and clamped when a box loses
 * the focus. Every way of cancelling answers day 0.
 */
#include "ButtonKeys.h"
#include "Clock.h"
#include "ModalDriver.h"
#include "QtPrinters.h"
#include "TestEnvironment.h"
#include "frmDatePicker.h"
#include "uPanel3.h"
#include "uScrollBar.h"

#include <QCalendarWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace {

// A fixed start day far from the manual clock's date, so a test can tell the start day from today.
const QDate kDay(2026, 12, 12); // a Saturday

// Builds a start value from a day and a time of day in seconds; for example, at(kDay, 13, 45)
// gives 13*3600 + 45*60 = 49500 seconds.
SDDateTime at(const QDate& day, int hours, int minutes) {
    return SDDateTime::fromDate(day, hours * 3600.0 + minutes * 60.0);
}

class DatePicker : public testing::Test {
protected:
    // The clock is pinned to 4 March 2027, 09:41:30, so a dialog without a start day opens on a
    // known date and time; the boxes show only hours and minutes, so the 30 seconds never appear.
    void SetUp() override { Clock::setManual(QDateTime(QDate(2027, 3, 4), QTime(9, 41, 30))); }
    frmDatePicker picker;
};

TEST_F(DatePicker, OpensOnTheStartDateAndTimeAndAnswersThem) {
    // The start day and 13:45 must reach the calendar, the date box, the weekday label, both time
    // boxes and the hour bar.
    picker.Prepare(at(kDay, 13, 45), 7);
    EXPECT_EQ(picker.dtMonth->selectedDate(), kDay);
    EXPECT_EQ(picker.txtDate->text(), frmDatePicker::DateText(kDay));
    EXPECT_EQ(picker.lblDay->text(), QLocale().toString(kDay, "ddd"));
    EXPECT_EQ(picker.txtHours->text(), "13");
    EXPECT_EQ(picker.txtMinutes->text(), "45");
    EXPECT_EQ(picker.scrollHours->Value(), 13);
    const SDDateTime answer = picker.Answer();
    EXPECT_EQ(answer.date(), kDay);
    // 13*3600 + 45*60 = 49500 seconds after midnight.
    EXPECT_FLOAT_EQ(answer.Seconds, 13 * 3600 + 45 * 60);
}

TEST_F(DatePicker, WithoutAStartDayItOpensOnTodayAndTheClock) {
    // Day 0 means no start day, so both date and time come from the clock: 09:41, with the hour
    // zero-padded to two digits and the seconds dropped.
    picker.Prepare({0, 0.0f}, 7);
    EXPECT_EQ(picker.dtMonth->selectedDate(), QDate(2027, 3, 4));
    EXPECT_EQ(picker.txtHours->text(), "09");
    EXPECT_EQ(picker.txtMinutes->text(), "41");
}

TEST_F(DatePicker, AStartWithoutTimeShowsMidnight) {
    // Seconds of -1 mark a start day without a time; the boxes then show midnight rather than the
    // clock's 09:41.
    picker.Prepare({SDDateTime::fromDate(kDay).Day, -1.0f}, 7);
    EXPECT_EQ(picker.txtHours->text(), "00");
    EXPECT_EQ(picker.txtMinutes->text(), "00");
}

TEST_F(DatePicker, HourOnlyShowsTheMinutesReadOnlyAndAnswersWholeHours) {
    // In mode 3 the minute box still shows the start's 30 minutes, but Answer drops them: 8:30
    // answers 8*3600 = 28800.
    picker.Prepare(at(kDay, 8, 30), 3);
    // isVisible reports true only once the window itself is shown, so the checks below need
    // show().
    picker.show();
    EXPECT_TRUE(picker.picTime->isVisible());
    EXPECT_TRUE(picker.txtMinutes->isVisible());
    EXPECT_TRUE(picker.txtMinutes->isReadOnly());
    EXPECT_FALSE(picker.cmdMinuteUp->isVisible());
    EXPECT_FALSE(picker.cmdMinuteDown->isVisible());
    EXPECT_EQ(picker.txtMinutes->text(), "30");
    EXPECT_FLOAT_EQ(picker.Answer().Seconds, 8 * 3600);
}

TEST_F(DatePicker, DateOnlyNarrowsTheWindowAndADoubleClickAccepts) {
    // Measures a full mode-7 dialog on a separate instance, for comparison with the narrow mode-1
    // window at the end.
    const int fullWidth = [&] {
        frmDatePicker full;
        full.Prepare(at(kDay, 1, 0), 7);
        return full.width();
    }();
    // ModalDriver runs this callback on the dialog once SelectDate has opened it; seen records
    // that it ran.
    ModalDriver<frmDatePicker> driver([](frmDatePicker* p) {
        EXPECT_FALSE(p->picTime->isVisible());
        // The narrow width is the calendar with equal margins on both sides, plus 360 / 15 = 24
        // pixels, plus the outer panel's offset on both sides.
        EXPECT_EQ(p->width(),
                  2 * p->dtMonth->x() + p->dtMonth->width() + 360 / 15 + 2 * p->pnlOuter->x());
        EXPECT_LT(p->cmdOK->x(), p->cmdCancel->x());
        EXPECT_LE(p->cmdCancel->geometry().right(), p->width());
        p->dtMonth->setSelectedDate(kDay.addDays(3));
        // The calendar's activated signal accepts the dialog in mode 1, because no time is asked;
        // SelectDate then returns the newly chosen day.
        emit p->dtMonth->activated(kDay.addDays(3));
    });
    const SDDateTime answer = frmDatePicker::SelectDate(at(kDay, 10, 0), 1);
    EXPECT_TRUE(driver.seen);
    EXPECT_EQ(answer.date(), kDay.addDays(3));
    // A date-only answer carries no time, even though the start was 10:00, but it does carry a
    // real, non-zero day.
    EXPECT_FLOAT_EQ(answer.Seconds, 0.0f);
    EXPECT_GT(answer.Day, 0);
    frmDatePicker narrow;
    narrow.Prepare(at(kDay, 1, 0), 1);
    EXPECT_LT(narrow.width(), fullWidth);
}

TEST_F(DatePicker, ADoubleClickDoesNotAcceptWhenATimeIsAsked) {
    picker.Prepare(at(kDay, 1, 0), 3);
    picker.show();
    // In mode 3 a time is still asked, so activation must not close the dialog.
    emit picker.dtMonth->activated(kDay);
    EXPECT_TRUE(picker.isVisible());
}

TEST_F(DatePicker, ArrowsStepWithinTheirRangesAndTheHourBarFollows) {
    // Starting at 00:59 puts the hour at its floor and the minute at its ceiling, so the first two
    // clicks show that the arrows stop at a limit instead of wrapping.
    picker.Prepare(at(kDay, 0, 59), 7);
    picker.show();
    QTest::mouseClick(picker.cmdHourDown, Qt::LeftButton);
    EXPECT_EQ(picker.txtHours->text(), "00");
    QTest::mouseClick(picker.cmdMinuteUp, Qt::LeftButton);
    EXPECT_EQ(picker.txtMinutes->text(), "59");
    // Setting the text directly counts as an edit, so the up arrow steps from 22 to 23, and a
    // second click stays at 23.
    picker.txtHours->setText("22");
    QTest::mouseClick(picker.cmdHourUp, Qt::LeftButton);
    EXPECT_EQ(picker.txtHours->text(), "23");
    EXPECT_EQ(picker.scrollHours->Value(), 23);
    QTest::mouseClick(picker.cmdHourUp, Qt::LeftButton);
    EXPECT_EQ(picker.txtHours->text(), "23");
    QTest::mouseClick(picker.cmdMinuteDown, Qt::LeftButton);
    EXPECT_EQ(picker.txtMinutes->text(), "58");
    // The link also runs the other way: moving the bar rewrites the hour box, zero-padded.
    picker.scrollHours->SetValue(7);
    EXPECT_EQ(picker.txtHours->text(), "07");
    picker.txtHours->setText("99"); // the bar clamps, the box keeps what was typed
    EXPECT_EQ(picker.scrollHours->Value(), 23);
    EXPECT_EQ(picker.txtHours->text(), "99");
}

TEST_F(DatePicker, TheDateBoxMovesTheCalendarOnlyForARealDate) {
    picker.Prepare(at(kDay, 1, 0), 7);
    // Text that does not parse clears the weekday label but leaves the calendar on its last valid
    // date.
    picker.txtDate->setText("not a date");
    EXPECT_EQ(picker.lblDay->text(), "");
    EXPECT_EQ(picker.dtMonth->selectedDate(), kDay);
    // A date in year-month-day form parses, so the calendar and the weekday label both move.
    picker.txtDate->setText("2027-01-05");
    EXPECT_EQ(picker.dtMonth->selectedDate(), QDate(2027, 1, 5));
    EXPECT_EQ(picker.lblDay->text(), QLocale().toString(QDate(2027, 1, 5), "ddd"));
    picker.txtDate->setText("rubbish");
    EXPECT_EQ(picker.Answer().date(), QDate(2027, 1, 5)); // the calendar's date counts
}

TEST_F(DatePicker, TheTimeBoxesTakeDigitsOnly) {
    picker.Prepare(at(kDay, 1, 0), 7);
    picker.show();
    // The box is cleared first so the typed keys are not added to the "01" already there; the
    // letter is rejected, leaving "12".
    picker.txtHours->clear();
    QTest::keyClicks(picker.txtHours, "1x2");
    EXPECT_EQ(picker.txtHours->text(), "12");
}

// One refused entry: its test name, the hour and minute texts, and the exact message expected.
struct RefusalCase {
    const char* name;
    const char* hours;
    const char* minutes;
    const char* message;
};

// Gives gtest the case's name in failure output instead of a byte dump of the struct.
void PrintTo(const RefusalCase& c, std::ostream* out) {
    *out << c.name;
}

class DatePickerRefusal : public DatePicker, public testing::WithParamInterface<RefusalCase> {};

TEST_P(DatePickerRefusal, EnterInABoxIsCheckedAndTheDialogStaysOpen) {
    picker.Prepare(at(kDay, 1, 0), 7);
    picker.show();
    picker.txtHours->setText(GetParam().hours);
    picker.txtMinutes->setText(GetParam().minutes);
    // Enter in a box checks both values; the dialog stays open and exactly one exclamation message
    // is shown.
    QTest::keyClick(picker.txtMinutes, Qt::Key_Return);
    EXPECT_TRUE(picker.isVisible());
    ASSERT_EQ(TestEnvironment::shownMessages().size(), 1);
    EXPECT_EQ(TestEnvironment::shownMessages().first().text, GetParam().message);
    EXPECT_EQ(TestEnvironment::shownMessages().first().icon, MessageBox::Icon::Exclamation);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DatePickerRefusal,
    testing::Values(RefusalCase{"Hours99", "99", "00", "You must enter a time from 0 to 23"},
                    RefusalCase{"Hours24", "24", "10", "You must enter a time from 0 to 23"},
                    RefusalCase{"Minutes75", "10", "75", "You must enter minutes from 0 to 59"}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return info.param.name; });

TEST_F(DatePicker, LeavingTheBoxesClampsThemSoOKThenAccepts) {
    picker.Prepare(at(kDay, 1, 0), 7);
    picker.show();
    // The window must be active before the focus moves; otherwise the boxes may not lose the focus
    // as the test below needs.
    picker.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&picker));
    picker.txtMinutes->setFocus();
    picker.txtMinutes->setText("75");
    // Losing the focus clamps 75 to 59; the hours clamp from 99 to 23 the same way when OK takes
    // the focus.
    picker.txtHours->setFocus(); // the minute box loses the focus
    EXPECT_EQ(picker.txtMinutes->text(), "59");
    picker.txtHours->setText("99");
    picker.cmdOK->setFocus();
    EXPECT_EQ(picker.txtHours->text(), "23");
    picker.cmdOK->click();
    EXPECT_FALSE(picker.isVisible());
    EXPECT_TRUE(TestEnvironment::shownMessages().isEmpty());
    // With both boxes already clamped, OK accepts without any message and answers 23*3600 + 59*60
    // = 85140.
    EXPECT_FLOAT_EQ(picker.Answer().Seconds, 23 * 3600 + 59 * 60);
}

struct CancelCase {
    const char* name;
    // A way of closing the dialog without accepting it.
    std::function<void(frmDatePicker*)> action;
};

void PrintTo(const CancelCase& c, std::ostream* out) {
    *out << c.name;
}

// Not derived from the DatePicker fixture: the dialog here comes from SelectDate, not from a
// member.
class DatePickerCancel : public testing::TestWithParam<CancelCase> {};

TEST_P(DatePickerCancel, AnswersDayZero) {
    bool cancelled = false;
    ModalDriver<frmDatePicker> driver([&](frmDatePicker* p) {
        GetParam().action(p);
        // bCancelled is read inside the callback, while the dialog still exists.
        cancelled = p->bCancelled;
    });
    const SDDateTime answer = frmDatePicker::SelectDate(at(kDay, 5, 5), 7);
    EXPECT_TRUE(driver.seen);
    EXPECT_TRUE(cancelled);
    // Every cancel path answers day 0 with 0 seconds, the same value that Prepare treats as "no
    // start day".
    EXPECT_EQ(answer.Day, 0);
    EXPECT_EQ(answer.Seconds, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DatePickerCancel,
    testing::Values(CancelCase{"CancelButton", [](frmDatePicker* p) { p->cmdCancel->click(); }},
                    CancelCase{
                        "Escape",
                        [](frmDatePicker* p) { QTest::keyClick(p->txtHours, Qt::Key_Escape); }},
                    CancelCase{"CloseBox", [](frmDatePicker* p) { p->close(); }},
                    CancelCase{"EnterOnTheFocusedCancel",
                               [](frmDatePicker* p) {
                                   // Enter on the focused Cancel button must cancel, not trigger
                                   // the default OK.
                                   ButtonKeys::ClickedByKey(*p->cmdCancel, Qt::Key_Return);
                               }}),
    [](const testing::TestParamInfo<CancelCase>& info) { return info.param.name; });

TEST(DatePickerSelect, OKGivesTheChosenDayAndTime) {
    ModalDriver<frmDatePicker> driver([](frmDatePicker* p) {
        p->dtMonth->setSelectedDate(QDate(2026, 12, 24));
        p->txtHours->setText("18");
        p->txtMinutes->setText("05");
        p->cmdOK->click();
    });
    // 18:05 on the chosen day is 18*3600 + 5*60 = 65100 seconds.
    const SDDateTime answer = frmDatePicker::SelectDate(at(kDay, 5, 5), 7);
    EXPECT_EQ(answer.date(), QDate(2026, 12, 24));
    EXPECT_FLOAT_EQ(answer.Seconds, 18 * 3600 + 5 * 60);
}

// The dialog opens with the focus in the calendar; Enter there is OK, as the default button.
TEST(DatePickerSelect, EnterAsItOpensGivesTheStartDayAndTime) {
    // Records whether the focus was in the calendar, or in a child of it, when the dialog opened.
    bool focusInCalendar = false;
    ModalDriver<frmDatePicker> driver([&](frmDatePicker* p) {
        EXPECT_TRUE(QTest::qWaitForWindowActive(p));
        QWidget* focus = QApplication::focusWidget();
        focusInCalendar = focus && (focus == p->dtMonth || p->dtMonth->isAncestorOf(focus));
        // Falls back to the dialog itself if nothing has the focus. The reject after it lets
        // SelectDate return even when Enter fails, so the test fails on its checks instead of
        // hanging.
        QTest::keyClick(focus ? focus : p, Qt::Key_Return);
        if (p->isVisible())
            p->reject();
    });
    const SDDateTime answer = frmDatePicker::SelectDate(at(kDay, 5, 5), 7);
    EXPECT_TRUE(focusInCalendar);
    // The start value comes back unchanged: kDay at 05:05, 18300 seconds.
    EXPECT_EQ(answer.date(), kDay);
    EXPECT_FLOAT_EQ(answer.Seconds, 5 * 3600 + 5 * 60);
}

} // namespace
