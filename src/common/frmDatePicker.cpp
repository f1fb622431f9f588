/*
 * Runs a modal dialog that asks for a date, and optionally an hour and minutes. SelectDate builds
 * it, Prepare sets the shown fields and starting values, exec runs it until it is hidden, and
 * Answer reads the result. The calendar, the date text and the weekday label follow one another,
 * as do the hour box and the hour scroll bar. The flags m_dateMark, m_hourMark and m_hourBarMark
 * stop each update from coming back to its source. Cancel and close hide the dialog with
 * bCancelled set, and OK hides it only after the time boxes pass their range checks.
 */
#include "frmDatePicker.h"

#include "Clock.h"
#include "ColourValue.h"
#include "IFormUtility.h"
#include "IGeneralUtility.h"
#include "LocalisationFN.h"
#include "MessageBox.h"
#include "uPanel3.h"
#include "uScrollBar.h"

#include <QCalendarWidget>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPushButton>

#include <cmath>

namespace {

// Integer division: any fraction of a pixel is dropped.
constexpr int px(int twips) {
    return twips / IGeneralUtility::kTwipsPerPixel;
}

QFont arial(double points, bool bold) {
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

// The leading number of a box, to the nearest whole number.
int boxValue(const QLineEdit* box) {
    // The cast takes whatever number leads the text, so a box holding "30" gives 30 before any
    // clamp.
    return static_cast<int>(
        LocalisationFN::RoundHalfEven(LocalisationFN::LeadingNumber(box->text())));
}

// The design size, or smaller where the font on this system would not fit the box.
void fitText(QWidget* box, const QString& text) {
    QFont font = box->font();
    // Ten pixels are kept for the box's edges and padding.
    const int room = box->width() - 10;
    // Tries 24 points, then 23, down to 10, and keeps the first size whose text fits. If none
    // fits, the text stays at 10 points.
    for (double points = 24; points >= 10; points -= 1) {
        font.setPointSizeF(points);
        if (QFontMetrics(font).horizontalAdvance(text) <= room)
            break;
    }
    box->setFont(font);
}

QString twoDigits(int value) {
    // Pads with a zero to two digits: 7 gives "07". A wider value, such as 123, is kept whole.
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

QPixmap arrow(bool up) {
    QPixmap picture(16, 10);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::black);
    painter.setPen(Qt::NoPen);
    const QPolygon shape = up ? QPolygon({QPoint(0, 10), QPoint(8, 0), QPoint(16, 10)})
                              : QPolygon({QPoint(0, 0), QPoint(8, 10), QPoint(16, 0)});
    painter.drawPolygon(shape);
    return picture;
}

// With no text colour given, only the background changes. Auto-fill is turned on so the background
// is painted.
void setColours(QWidget* widget, quint32 background, std::optional<quint32> text = {}) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, ColourValue::ToQColor(background));
    if (text)
        palette.setColor(QPalette::WindowText, ColourValue::ToQColor(*text));
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

} // namespace

frmDatePicker::frmDatePicker(QWidget* owner) : QDialog(owner) {
    setWindowTitle(QStringLiteral("Select Date"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFont(QFont(QStringLiteral("Arial")));
    // Only the height stays fixed; layOut sets the width to match the fields that are asked for.
    setFixedSize(px(9210), px(4485));
    buildControls();
    applyColours();
}

void frmDatePicker::buildControls() {
    pnlOuter = new uPanel3(this);
    pnlOuter->setGeometry(px(120), px(120), px(8955), px(3795));
    pnlInner = new uPanel3(pnlOuter);
    pnlInner->setGeometry(px(180), px(120), px(8595), px(3525));
    // The inner panel shares the outer panel's renderer, so both panels, the arrow buttons and
    // applyColours use one set of colours.
    pnlInner->SetRenderer(pnlOuter->Renderer());

    dtMonth = new QCalendarWidget(pnlInner);
    dtMonth->setGeometry(px(120), px(120), px(3855), px(3270));
    dtMonth->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    connect(dtMonth, &QCalendarWidget::clicked, this, &frmDatePicker::calendarClicked);
    // hide ends exec while bCancelled is still false, so Answer returns the double-clicked date.
    connect(dtMonth, &QCalendarWidget::activated, this, [this] {
        if (m_displayFields == dfDate)
            hide(); // a double click accepts when only the date is asked for
    });
    // The calendar has the focus when the dialog opens and would keep Enter to itself: Enter is
    // OK there as everywhere else.
    m_calendarKeys = dtMonth->focusProxy() ? dtMonth->focusProxy() : dtMonth;
    m_calendarKeys->installEventFilter(this);

    picTime = new QWidget(pnlInner);
    picTime->setGeometry(px(4260), px(120), px(4155), px(3375));

    lblDay = new QLabel(picTime);
    lblDay->setGeometry(px(0), px(0), px(1170), px(615));
    lblDay->setFrameShape(QFrame::Box);
    lblDay->setAlignment(Qt::AlignCenter);
    lblDay->setFont(arial(24, true));

    const auto makeBox = [this](int left, int top, int width, int height, int maxLength) {
        auto* box = new QLineEdit(picTime);
        box->setGeometry(px(left), px(top), px(width), px(height));
        box->setAlignment(Qt::AlignCenter);
        box->setFont(arial(24, true));
        // A maximum length of 0 leaves the box with Qt's default limit; the hour and minute boxes
        // take two characters.
        if (maxLength > 0)
            box->setMaxLength(maxLength);
        box->installEventFilter(this);
        return box;
    };
    txtDate = makeBox(1140, 0, 3015, 615, 0);
    txtDate->setObjectName(QStringLiteral("txtDate"));
    txtHours = makeBox(1200, 1260, 855, 675, 2);
    txtHours->setObjectName(QStringLiteral("txtHours"));
    txtMinutes = makeBox(2280, 1260, 855, 675, 2);
    txtMinutes->setObjectName(QStringLiteral("txtMinutes"));
    // dateTextChanged is connected first, so it runs before the font is fitted to the new text.
    connect(txtDate, &QLineEdit::textChanged, this, &frmDatePicker::dateTextChanged);
    connect(txtDate, &QLineEdit::textChanged, this,
            [this](const QString& text) { fitText(txtDate, text); });
    // Only the hour box drives the scroll bar; minutes have no bar.
    connect(txtHours, &QLineEdit::textChanged, this, &frmDatePicker::hourTextChanged);

    const auto makeArrow = [this](int left, int top, bool up) {
        auto* button = new uPanel3(picTime);
        button->setGeometry(px(left), px(top), px(855), px(435));
        button->SetRenderer(pnlOuter->Renderer());
        button->SetPicture(arrow(up));
        return button;
    };
    cmdHourUp = makeArrow(1200, 780, true);
    cmdHourDown = makeArrow(1200, 2040, false);
    cmdMinuteUp = makeArrow(2280, 780, true);
    cmdMinuteDown = makeArrow(2280, 2040, false);
    connect(cmdHourUp, &uPanel3::Click, this, [this] { stepHour(1); });
    connect(cmdHourDown, &uPanel3::Click, this, [this] { stepHour(-1); });
    connect(cmdMinuteUp, &uPanel3::Click, this, [this] { stepMinute(1); });
    connect(cmdMinuteDown, &uPanel3::Click, this, [this] { stepMinute(-1); });

    lblColon = new QLabel(QStringLiteral(":"), picTime);
    lblColon->setGeometry(px(1980), px(1320), px(390), px(555));
    lblColon->setAlignment(Qt::AlignCenter);
    lblColon->setFont(arial(24, true));
    lblBreakfast = new QLabel(QStringLiteral("Breakfast"), picTime);
    lblBreakfast->setFont(arial(8.25, true));
    lblBreakfast->move(px(1140), px(2640));
    lblBreakfast->adjustSize();
    lblDrive = new QLabel(QStringLiteral("DriveTime"), picTime);
    lblDrive->setFont(arial(8.25, true));
    lblDrive->move(px(2580), px(2640));
    lblDrive->adjustSize();

    auto* hourBarHolder = new QWidget(picTime);
    hourBarHolder->setGeometry(px(0), px(2880), px(4155), px(375));
    scrollHours = new uScrollBar(hourBarHolder);
    scrollHours->setGeometry(px(0), px(0), px(4095), px(315));
    scrollHours->SetLowerLimit(0);
    // The bar's range matches the hours that cmdOK_Click accepts.
    scrollHours->SetUpperLimit(23);
    connect(scrollHours, &uScrollBar::Change, this, &frmDatePicker::hourBarMoved);

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setGeometry(px(6420), px(4020), px(1215), px(375));
    cmdOK->setDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, &frmDatePicker::cmdOK_Click);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setGeometry(px(7740), px(4020), px(1215), px(375));
    // Goes to the reject override below, which only hides the dialog and marks it cancelled.
    connect(cmdCancel, &QPushButton::clicked, this, &frmDatePicker::reject);
}

void frmDatePicker::applyColours() {
    const auto renderer = pnlOuter->Renderer();
    setColours(this, renderer->SecondBackgroundColour());
    setColours(picTime, renderer->PanelColour());
    for (QLabel* label : {lblColon, lblBreakfast, lblDrive})
        setColours(label, renderer->PanelColour(), renderer->PanelTextColour());
    scrollHours->SetColour(renderer->BackgroundColour());
}

QString frmDatePicker::DateText(const QDate& date) {
    // Two-digit day, short month name in the current locale, and four-digit year.
    return QLocale().toString(date, QStringLiteral("dd MMM yyyy"));
}

// Each format is tried in turn, and the first one giving a valid date wins. When none matches, the
// locale's short format is tried, and the result may still be an invalid QDate.
QDate frmDatePicker::ParseDate(const QString& text) {
    const QString trimmed = text.trimmed();
    const QLocale locale;
    for (const QString& format :
         {QStringLiteral("d MMM yyyy"), QStringLiteral("d MMMM yyyy"), QStringLiteral("d/M/yyyy"),
          QStringLiteral("d.M.yyyy"), QStringLiteral("yyyy-M-d"), QStringLiteral("d-M-yyyy")}) {
        const QDate date = locale.toDate(trimmed, format);
        if (date.isValid())
            return date;
    }
    return locale.toDate(trimmed, QLocale::ShortFormat);
}

void frmDatePicker::Prepare(const SDDateTime& startDate, int displayFields) {
    // Reset so that a dialog used again does not keep an earlier cancel.
    bCancelled = false;
    m_displayFields = displayFields;
    layOut();

    int hours = 0;
    int minutes = 0;
    if (startDate.Day > 0) {
        const QDate day = startDate.date();
        // A date outside the calendar's range leaves the calendar's current selection, and the
        // date text then shows that selection.
        if (day >= dtMonth->minimumDate() && day <= dtMonth->maximumDate())
            dtMonth->setSelectedDate(day);
        // Example: Seconds 45296.4 rounds to 45296, giving hour 12 and minutes 2096 / 60 = 34.
        const long s = std::lround(LocalisationFN::RoundHalfEven(startDate.Seconds));
        hours = static_cast<int>(s / 3600);
        minutes = static_cast<int>((s % 3600) / 60);
    } else {
        const QDateTime now = Clock::now();
        dtMonth->setSelectedDate(now.date());
        hours = now.time().hour();
        minutes = now.time().minute();
    }
    txtDate->setText(DateText(dtMonth->selectedDate()));
    showWeekday(dtMonth->selectedDate());
    txtHours->setText(twoDigits(hours));
    txtMinutes->setText(twoDigits(minutes));
}

void frmDatePicker::layOut() {
    // The flags are bits: dfHour shows the time panel, and dfMinutes, checked only when dfHour is
    // set, makes the minutes editable.
    const bool hour = m_displayFields & dfHour;
    int innerWidth = 0;
    if (hour) {
        picTime->show();
        innerWidth = picTime->x() + picTime->width() + px(180);
        const bool minutes = m_displayFields & dfMinutes;
        cmdMinuteUp->setVisible(minutes);
        cmdMinuteDown->setVisible(minutes);
        // Without dfMinutes the minutes still show, read-only on a button-face background, and
        // Answer leaves them out.
        txtMinutes->setReadOnly(!minutes);
        IFormUtility::EnableControl(txtMinutes, true); // stays selectable; only its colour
        QPalette palette = txtMinutes->palette();
        palette.setColor(QPalette::Base,
                         ColourValue::ToQColor(minutes ? ColourValue::kWindowBackground
                                                       : ColourValue::kButtonFace));
        txtMinutes->setPalette(palette);
    } else {
        picTime->hide();
        // The calendar gets equal margins on both sides of the inner panel.
        innerWidth = 2 * dtMonth->x() + dtMonth->width();
    }
    pnlInner->resize(innerWidth, pnlInner->height());
    const int outerWidth = innerWidth + px(360);
    pnlOuter->resize(outerWidth, pnlOuter->height());
    // The new width goes through resizeEvent, which moves OK and Cancel to the right edge.
    setFixedWidth(outerWidth + 2 * pnlOuter->x());
}

void frmDatePicker::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // Cancel keeps px(240) from the right edge, and OK sits px(120) to its left.
    cmdCancel->move(width() - px(240) - cmdCancel->width(), cmdCancel->y());
    cmdOK->move(cmdCancel->x() - px(120) - cmdOK->width(), cmdOK->y());
}

SDDateTime frmDatePicker::Answer() const {
    // A cancelled dialog returns day 0 and 0 seconds.
    if (bCancelled)
        return {0, 0.0f};
    const QDate day = dtMonth->selectedDate();
    const auto dayNumber = static_cast<std::int32_t>(SDDateTime::serialBase().daysTo(day));
    // Without dfHour only the day is returned, through fromDate.
    if (!(m_displayFields & dfHour))
        return SDDateTime::fromDate(day);
    double seconds = boxValue(txtHours) * 3600.0;
    if (m_displayFields & dfMinutes)
        seconds += boxValue(txtMinutes) * 60.0;
    return {dayNumber, static_cast<float>(seconds)};
}

SDDateTime frmDatePicker::SelectDate(const SDDateTime& startDate, int displayFields,
                                     QWidget* owner) {
    // The dialog lives on the stack; exec returns when any path hides it, and Answer is read
    // before it is destroyed.
    frmDatePicker picker(owner);
    picker.Prepare(startDate, displayFields);
    picker.exec();
    return picker.Answer();
}

void frmDatePicker::showWeekday(const QDate& date) {
    const QString day = QLocale().toString(date, QStringLiteral("ddd"));
    fitText(lblDay, day);
    lblDay->setText(day);
}

void frmDatePicker::calendarClicked() {
    // The mark stops dateTextChanged from parsing the text the calendar has just written.
    m_dateMark = true;
    txtDate->setText(DateText(dtMonth->selectedDate()));
    showWeekday(dtMonth->selectedDate());
    m_dateMark = false;
}

void frmDatePicker::dateTextChanged() {
    if (m_dateMark)
        return;
    const QDate date = ParseDate(txtDate->text());
    // Text that does not parse clears the weekday and leaves the calendar as it was.
    if (!date.isValid()) {
        lblDay->clear();
        return;
    }
    showWeekday(date);
    // A valid date outside the calendar's range updates the weekday only.
    if (date >= dtMonth->minimumDate() && date <= dtMonth->maximumDate())
        dtMonth->setSelectedDate(date);
}

void frmDatePicker::hourTextChanged() {
    if (m_hourMark)
        return;
    m_hourBarMark = true;
    // Example: typing "30" moves the bar to 23, but the box keeps "30" until it loses focus, and
    // OK rejects it.
    scrollHours->SetValue(std::clamp(boxValue(txtHours), 0, 23));
    m_hourBarMark = false;
}

void frmDatePicker::hourBarMoved() {
    if (m_hourBarMark)
        return;
    m_hourMark = true;
    // The mark stops hourTextChanged from setting the bar again from this text.
    txtHours->setText(twoDigits(scrollHours->Value()));
    m_hourMark = false;
}

void frmDatePicker::stepHour(int step) {
    // Steps stop at the ends instead of wrapping: 23 plus one stays 23.
    txtHours->setText(twoDigits(std::clamp(boxValue(txtHours) + step, 0, 23)));
}

void frmDatePicker::stepMinute(int step) {
    txtMinutes->setText(twoDigits(std::clamp(boxValue(txtMinutes) + step, 0, 59)));
}

void frmDatePicker::clampBox(QLineEdit* box, int highest) {
    box->setText(twoDigits(std::clamp(boxValue(box), 0, highest)));
}

void frmDatePicker::cmdOK_Click() {
    // Checked here whatever has the focus: Enter in a box does not pass through its clamp.
    if (m_displayFields & dfHour) {
        const int hours = boxValue(txtHours);
        if (hours > 23 || hours < 0) {
            MessageBox::show(QStringLiteral("You must enter a time from 0 to 23"),
                             MessageBox::Buttons::Ok, MessageBox::Icon::Exclamation);
            txtHours->setFocus();
            return;
        }
        const int minutes = boxValue(txtMinutes);
        if ((m_displayFields & dfMinutes) && (minutes > 59 || minutes < 0)) {
            MessageBox::show(QStringLiteral("You must enter minutes from 0 to 59"),
                             MessageBox::Buttons::Ok, MessageBox::Icon::Exclamation);
            txtMinutes->setFocus();
            return;
        }
    }
    // Hiding ends exec with bCancelled still false, so Answer reads the fields.
    hide();
}

void frmDatePicker::reject() {
    // Overrides QDialog::reject, so Esc and Cancel only hide the dialog and mark it cancelled.
    bCancelled = true;
    hide();
}

void frmDatePicker::closeEvent(QCloseEvent* event) {
    // Ignored so the window is not closed; a close counts as a cancel and only hides the dialog.
    event->ignore();
    bCancelled = true;
    hide();
}

bool frmDatePicker::eventFilter(QObject* watched, QEvent* event) {
    // Applies to the calendar's key widget only; Enter there takes the same checks as the OK
    // button.
    if (watched == m_calendarKeys && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            cmdOK_Click();
            return true;
        }
    }
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (!box)
        return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::FocusIn:
        IFormUtility::SelectAllText(box);
        break;
    case QEvent::FocusOut:
        // Leaving a time box forces its value into range; leaving the date box rewrites a parsable
        // date in the dialog's own format.
        if (box == txtHours) {
            clampBox(txtHours, 23);
        } else if (box == txtMinutes) {
            clampBox(txtMinutes, 59);
        } else if (box == txtDate) {
            const QDate date = ParseDate(txtDate->text());
            if (date.isValid()) {
                txtDate->setText(DateText(date));
                showWeekday(date);
            }
        }
        break;
    case QEvent::KeyPress:
        if (box == txtHours || box == txtMinutes) {
            const QString text = static_cast<QKeyEvent*>(event)->text();
            // A key whose first character FilterKeyPress turns into 0 is swallowed and never
            // reaches the box.
            if (!text.isEmpty() && IGeneralUtility::FilterKeyPress(text.at(0).unicode(), 1) == 0)
                return true;
        }
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}
