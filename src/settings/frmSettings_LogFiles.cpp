// The Log Files tab: checking for new logs, re-sync, the week table and reconciliation files.
#include "frmSettings.h"

#include "CartEntry.h"
#include "IDateTimeUtility.h"
#include "IFormUtility.h"
#include "IGeneralUtility.h"
#include "IPlayoutAudio.h"
#include "SettingsControls.h"
#include "cSettings.h"
#include "cTypedLimit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>

using namespace SettingsControls;

namespace {

// Format codes passed to the time conversion calls; codeOf picks one from the box a time was typed
// into.
constexpr int kCodeHMS = 2;    // "hh:mm:ss"
constexpr int kCodeMinSec = 3; // "mm:ss"
// Caps used by boxSeconds: a daily time is held below 86400 seconds and an hourly one below 3600.
constexpr double kSecondsPerDay = 86400.0;
constexpr double kSecondsPerHour = 3600.0;
// Row headers of the week grid. Row 0 is day 1 in GetLogWarningDays and SetLogWarningDays, so
// Monday is day 1.
const char* const kDayNames[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};

// Creates a named radio button on the parent and places it with the given position and width.
QRadioButton* option(QWidget* parent, const char* name, const QString& caption, int left, int top,
                     int width) {
    auto* result = named(new QRadioButton(caption, parent), name);
    Place(result, left, top, width);
    return result;
}

// The "_" after the mask is the blank character shown in empty positions. The mask also sets the
// box's maxLength, 5 for "99:99" and 8 for "99:99:99", which is what codeOf relies on.
QLineEdit* maskedBox(QWidget* parent, const char* name, const QString& mask, int left, int top,
                     int width) {
    auto* box = textBox(parent, name, left, top, width);
    box->setInputMask(mask + QStringLiteral(";_"));
    return box;
}

// A time of day, or a time past the hour, as its box shows it: beyond the day or the hour
// it stops at the last second of it.
double boxSeconds(const QLineEdit* box, int code) {
    // If TextToSeconds gives 90000 for an hh:mm:ss box, the result is 86399; an mm:ss value of
    // 3700 becomes 3599.
    const double limit = code == kCodeHMS ? kSecondsPerDay : kSecondsPerHour;
    return std::min(IGeneralUtility::TextToSeconds(box->text(), code), limit - 1.0);
}

int codeOf(const QLineEdit* box) {
    // Any length other than 8, including boxes without a mask, is read as mm:ss.
    return box->maxLength() == 8 ? kCodeHMS : kCodeMinSec;
}

} // namespace

// Builds the log-file checking frame with its week table, the re-sync frame and the reconciliation
// frame, and wires each tick and radio to the handler that enables its controls.
void frmSettings::buildLogFilesTab(QWidget* page) {
    m_fraCheckNewLogFiles = frame(page, "fraCheckNewLogFiles",
                                  QStringLiteral("Check for new Log Files :"), 120, 360, 4215);
    // Parented to the page, not the frame, and placed 300 above the frame's top so it sits on the
    // frame's title line. Because it is outside the frame, disabling the frame in
    // checkForUpdatedLogFilesClicked never disables the tick that turns it back on.
    m_chkCheckForUpdatedLogFiles =
        named(new QCheckBox(QStringLiteral("Check for updated Log Files regularly:"), page),
              "chkCheckForUpdatedLogFiles");
    Place(m_chkCheckForUpdatedLogFiles, 120, 360 - 300, 3015);
    // Fills its background so the frame border behind it does not show through the caption.
    m_chkCheckForUpdatedLogFiles->setAutoFillBackground(true);

    QGroupBox* check = m_fraCheckNewLogFiles;
    m_optLogFileCheckPeriodic =
        option(check, "optLogFileCheckPeriodic", QStringLiteral("Check every:"), 180, 360, 1395);
    m_txtCheckLogFilePeriodic = textBox(check, "txtCheckLogFilePeriodic", 1740, 360, 555, 4);
    watch(m_txtCheckLogFilePeriodic, KeyFilter::Number);
    m_lblCheckLogFilePeriodicDesc =
        label(check, "lblCheckLogFilePeriodicDesc", QStringLiteral("seconds."), 2400, 390, 675);
    m_optLogFileCheckHourly =
        option(check, "optLogFileCheckHourly", QStringLiteral("Once an hour at:"), 180, 780, 1515);
    m_mskLogFileCheckHourly =
        maskedBox(check, "mskLogFileCheckHourly", QStringLiteral("99:99"), 1740, 780, 555);
    watch(m_mskLogFileCheckHourly, KeyFilter::None);
    m_lblLogFileCheckHourlyDesc = label(check, "lblLogFileCheckHourlyDesc",
                                        QStringLiteral("minutes past the hour"), 2400, 780, 1515);
    m_lblLogWarning = label(check, "lblLogWarning",
                            QStringLiteral("For each hour of the week, checks the following number "
                                           "of days ahead for Advert Logs:"),
                            180, 1260, 6210);

    // Seven day rows by 24 hour columns. NoEditTriggers stops direct editing, so values change
    // only through the overlay box m_txtLogWarning. The event filter on the viewport lets this
    // form see mouse events on the cells.
    m_gridWeek = named(new QTableWidget(7, 24, check), "gridWeek");
    Place(m_gridWeek, 180, 1560, 7420, 2490);
    m_gridWeek->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_gridWeek->setSelectionMode(QAbstractItemView::SingleSelection);
    m_gridWeek->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_gridWeek->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_gridWeek->verticalHeader()->setFixedWidth(TwipsLayout::Pixels(500));
    m_gridWeek->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_gridWeek->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_gridWeek->horizontalHeader()->setMinimumSectionSize(1);
    m_gridWeek->verticalHeader()->setDefaultSectionSize(TwipsLayout::Pixels(300));
    m_gridWeek->horizontalHeader()->setFixedHeight(TwipsLayout::Pixels(300));
    m_gridWeek->viewport()->installEventFilter(this);
    // A hidden one-character editor inside the grid. weekGridReleased moves it over the chosen
    // cell, and its textChanged signal writes back into the current cell through
    // weekEditorChanged.
    m_txtLogWarning = textBox(m_gridWeek, "txtLogWarning", 0, 0, 280, 1);
    m_txtLogWarning->setAlignment(Qt::AlignCenter);
    m_txtLogWarning->hide();
    watch(m_txtLogWarning, KeyFilter::WeekCell);
    connect(m_txtLogWarning, &QLineEdit::textChanged, this, &frmSettings::weekEditorChanged);

    m_fraLogFileReloading = frame(page, "fraLogFileReloading", QString(), 120, 4680, 855);
    m_chkAutomaticLogResync = named(
        new QCheckBox(QStringLiteral("Automatically re-sync the Log and cue the next break after "
                                     "the current clock time:"),
                      page),
        "chkAutomaticLogResync");
    // Same arrangement as the checking tick: it lies outside the frame it controls and covers that
    // frame's title line.
    Place(m_chkAutomaticLogResync, 120, 4680 - 300, 6075);
    m_chkAutomaticLogResync->setAutoFillBackground(true);
    QGroupBox* resync = m_fraLogFileReloading;
    m_optLogResyncDaily =
        option(resync, "optLogResyncDaily", QStringLiteral("Once a day at:"), 180, 360, 1395);
    m_mskLogResyncDaily =
        maskedBox(resync, "mskLogResyncDaily", QStringLiteral("99:99:99"), 1740, 360, 795);
    watch(m_mskLogResyncDaily, KeyFilter::None);
    m_lblLogResyncDailyDesc =
        label(resync, "lblLogResyncDailyDesc", QStringLiteral("(24 hour clock)"), 2640, 360, 1065);
    m_optLogResyncHourly =
        option(resync, "optLogResyncHourly", QStringLiteral("Once an hour at:"), 4020, 360, 1515);
    m_mskLogResyncHourly =
        maskedBox(resync, "mskLogResyncHourly", QStringLiteral("99:99"), 5580, 360, 555);
    watch(m_mskLogResyncHourly, KeyFilter::None);
    m_lblLogResyncHourlyDesc = label(resync, "lblLogResyncHourlyDesc",
                                     QStringLiteral("minutes past the hour"), 6240, 360, 1515);

    QGroupBox* rec = frame(page, "frameLogReconciliation", QStringLiteral("Reconciliation Files:"),
                           120, 5640, 1155);
    label(rec, "lblRecFileLocation", QStringLiteral("These files should be stored in the :"), 180,
          300, 2505);
    m_comboRecFileLocation = named(new QComboBox(rec), "comboRecFileLocation");
    m_comboRecFileLocation->addItems(
        {QStringLiteral("Source Directory"), QStringLiteral("Destination Directory")});
    Place(m_comboRecFileLocation, 2820, 300, 2175);
    m_chkRecAudioRange =
        named(new QCheckBox(QStringLiteral("Only log plays for items from Cart"), rec),
              "chkRecAudioRange");
    Place(m_chkRecAudioRange, 180, 720, 2655);
    // The cart length given by the play-out audio service sets the limit both range boxes are
    // given through cTypedLimit.
    const int cartLength = CartEntry::BoxLength(m_settings.GetDialogServices().PlayoutAudio);
    m_txtRecAudioRangeStart = textBox(rec, "txtRecAudioRangeStart", 2820, 720, 915);
    m_recAudioRangeStartLimit = new cTypedLimit(m_txtRecAudioRangeStart, cartLength);
    watch(m_txtRecAudioRangeStart, KeyFilter::Number);
    label(rec, "lblRecAudioRangeToDesc", QStringLiteral("to"), 3840, 780, 135);
    m_txtRecAudioRangeEnd = textBox(rec, "txtRecAudioRangeEnd", 4080, 720, 915);
    m_recAudioRangeEndLimit = new cTypedLimit(m_txtRecAudioRangeEnd, cartLength);
    watch(m_txtRecAudioRangeEnd, KeyFilter::Number);
    // Both range boxes start disabled; recAudioRangeClicked enables them with the tick.
    IFormUtility::EnableControl(m_txtRecAudioRangeStart, false);
    IFormUtility::EnableControl(m_txtRecAudioRangeEnd, false);

    // Every button of each group goes to one handler that recomputes the whole enabled state. A
    // radio switch emits toggled twice, once for the button turning off and once for the one
    // turning on, and both calls give the same result.
    for (QAbstractButton* button : std::initializer_list<QAbstractButton*>{
             m_chkCheckForUpdatedLogFiles, m_optLogFileCheckPeriodic, m_optLogFileCheckHourly})
        connect(button, &QAbstractButton::toggled, this,
                &frmSettings::checkForUpdatedLogFilesClicked);
    for (QAbstractButton* button : std::initializer_list<QAbstractButton*>{
             m_chkAutomaticLogResync, m_optLogResyncDaily, m_optLogResyncHourly})
        connect(button, &QAbstractButton::toggled, this, &frmSettings::automaticLogResyncClicked);
    connect(m_chkRecAudioRange, &QCheckBox::toggled, this, &frmSettings::recAudioRangeClicked);
}

void frmSettings::loadLogFileChecking() {
    // Defaults come first: unticked, 20 seconds, "10:00" and the periodic radio. Any mode other
    // than 1 or 2 leaves them in place.
    m_chkCheckForUpdatedLogFiles->setChecked(false);
    m_txtCheckLogFilePeriodic->setText(QStringLiteral("20"));
    m_mskLogFileCheckHourly->setText(QStringLiteral("10:00"));
    m_optLogFileCheckPeriodic->setChecked(true);
    switch (m_settings.LogFilesCheckMode()) {
    case 1:
        m_chkCheckForUpdatedLogFiles->setChecked(true);
        m_optLogFileCheckPeriodic->setChecked(true);
        // Mode 1 stores the interval in seconds, shown as a decimal number.
        m_txtCheckLogFilePeriodic->setText(
            ProfileIni::DecimalText(m_settings.LogFilesCheckInterval()));
        break;
    case 2:
        m_chkCheckForUpdatedLogFiles->setChecked(true);
        m_optLogFileCheckHourly->setChecked(true);
        // Mode 2 stores seconds past the hour, shown as mm:ss.
        m_mskLogFileCheckHourly->setText(
            IDateTimeUtility::SecondsToText(m_settings.LogFilesCheckInterval(), kCodeMinSec));
        break;
    default:
        break;
    }
    // Called explicitly because the setChecked calls above emit nothing when the state does not
    // change.
    checkForUpdatedLogFilesClicked();
}

void frmSettings::loadResync() {
    // Defaults of 300 seconds shown in both formats, with the hourly radio selected; modes 1
    // (daily, seconds since midnight) and 2 (hourly) then replace them.
    m_mskLogResyncDaily->setText(IDateTimeUtility::SecondsToText(300, kCodeHMS));
    m_mskLogResyncHourly->setText(IDateTimeUtility::SecondsToText(300, kCodeMinSec));
    m_chkAutomaticLogResync->setChecked(false);
    m_optLogResyncHourly->setChecked(true);
    switch (m_settings.LogResyncMode()) {
    case 1:
        m_chkAutomaticLogResync->setChecked(true);
        m_optLogResyncDaily->setChecked(true);
        m_mskLogResyncDaily->setText(
            IDateTimeUtility::SecondsToText(m_settings.LogReSyncInterval(), kCodeHMS));
        break;
    case 2:
        m_chkAutomaticLogResync->setChecked(true);
        m_optLogResyncHourly->setChecked(true);
        m_mskLogResyncHourly->setText(
            IDateTimeUtility::SecondsToText(m_settings.LogReSyncInterval(), kCodeMinSec));
        break;
    default:
        break;
    }
    automaticLogResyncClicked();
}

// Without the play-out system's store, a cart is any whole number from 1 to 99999.
bool frmSettings::isValidCart(const QString& cart) const {
    // When the play-out audio service is present, it alone decides.
    if (const IPlayoutAudio* audio = m_settings.GetDialogServices().PlayoutAudio)
        return audio->IsValidCart(cart);
    bool ok = false;
    // The fallback accepts surrounding spaces: " 42 " is valid, while "0", "100000" and "abc" are
    // not.
    const int value = cart.trimmed().toInt(&ok);
    return ok && value >= 1 && value <= 99999;
}

bool frmSettings::isCartInRange(const QString& cart, const QString& first,
                                const QString& last) const {
    if (const IPlayoutAudio* audio = m_settings.GetDialogServices().PlayoutAudio)
        return audio->IsCartInRange(cart, first, last);
    // The fallback needs all three to be valid carts and then compares them as numbers
    // inclusively: cart 5 with first 1 and last 10 is in range, and so is cart 10.
    return isValidCart(cart) && isValidCart(first) && isValidCart(last) &&
           cart.trimmed().toInt() >= first.trimmed().toInt() &&
           cart.trimmed().toInt() <= last.trimmed().toInt();
}

QString frmSettings::lowestCart() const {
    const IPlayoutAudio* audio = m_settings.GetDialogServices().PlayoutAudio;
    // The fallback "1" and "99999" match the range isValidCart accepts without the play-out
    // system.
    return audio ? audio->LowestCart() : QStringLiteral("1");
}

QString frmSettings::highestCart() const {
    const IPlayoutAudio* audio = m_settings.GetDialogServices().PlayoutAudio;
    return audio ? audio->HighestCart() : QStringLiteral("99999");
}

void frmSettings::loadReconciliation() {
    // Any nonzero stored value selects "Destination Directory".
    m_comboRecFileLocation->setCurrentIndex(m_settings.LogFilesRecInDestDirectory() != 0 ? 1 : 0);
    const QString start = m_settings.LogFilesRecAudioStartRef();
    const QString end = m_settings.LogFilesRecAudioEndRef();
    // The range is ticked only when both stored references are valid carts. Otherwise the boxes
    // show the full cart range and the tick stays as buildLogFilesTab left it. A tick set here
    // emits toggled, which enables the boxes.
    if (isValidCart(start) && isValidCart(end)) {
        m_recAudioRangeStartLimit->Show(start);
        m_recAudioRangeEndLimit->Show(end);
        m_chkRecAudioRange->setChecked(true);
    } else {
        m_recAudioRangeStartLimit->Show(lowestCart());
        m_recAudioRangeEndLimit->Show(highestCart());
    }
}

void frmSettings::loadWeekGrid() {
    // Painting is held off while all 168 cells are created.
    m_gridWeek->setUpdatesEnabled(false);
    QStringList hours;
    for (int h = 0; h < 24; ++h) {
        hours << QString::number(h);
        m_gridWeek->setColumnWidth(h, TwipsLayout::Pixels(280));
    }
    m_gridWeek->setHorizontalHeaderLabels(hours);
    QStringList days;
    for (const char* day : kDayNames)
        days << QLatin1String(day);
    m_gridWeek->setVerticalHeaderLabels(days);
    for (int d = 1; d <= 7; ++d) {
        for (int h = 1; h <= 24; ++h) {
            // Days run 1..7 and hours 0..23 in the settings, while the grid uses 0-based rows and
            // columns.
            const int value = m_settings.GetLogWarningDays(static_cast<std::int16_t>(d),
                                                           static_cast<std::int16_t>(h - 1));
            // Values below 1 show as an empty cell, matching the rule in weekEditorChanged.
            auto* cell = new QTableWidgetItem(value < 1 ? QString() : QString::number(value));
            cell->setTextAlignment(Qt::AlignCenter);
            // The cells are not editable and are changed only through the overlay editor.
            cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            m_gridWeek->setItem(d - 1, h - 1, cell);
        }
    }
    m_gridWeek->setUpdatesEnabled(true);
}

void frmSettings::checkForUpdatedLogFilesClicked() {
    const bool ticked = m_chkCheckForUpdatedLogFiles->isChecked();
    // The frame follows the tick. Each input box is enabled only when the tick is set and its own
    // radio is chosen, e.g. ticked with hourly selected enables the mm:ss box and disables the
    // seconds box.
    m_fraCheckNewLogFiles->setEnabled(ticked);
    m_optLogFileCheckPeriodic->setEnabled(ticked);
    m_optLogFileCheckHourly->setEnabled(ticked);
    m_lblCheckLogFilePeriodicDesc->setEnabled(ticked);
    m_lblLogFileCheckHourlyDesc->setEnabled(ticked);
    m_lblLogWarning->setEnabled(ticked);
    IFormUtility::EnableControl(m_txtCheckLogFilePeriodic,
                                ticked && m_optLogFileCheckPeriodic->isChecked());
    IFormUtility::EnableControl(m_mskLogFileCheckHourly,
                                ticked && m_optLogFileCheckHourly->isChecked());
    IFormUtility::EnableControl(m_gridWeek, ticked);
}

void frmSettings::automaticLogResyncClicked() {
    const bool ticked = m_chkAutomaticLogResync->isChecked();
    // Same rule as checkForUpdatedLogFilesClicked, for the re-sync frame and its daily and hourly
    // boxes.
    m_fraLogFileReloading->setEnabled(ticked);
    m_optLogResyncDaily->setEnabled(ticked);
    m_optLogResyncHourly->setEnabled(ticked);
    m_lblLogResyncDailyDesc->setEnabled(ticked);
    m_lblLogResyncHourlyDesc->setEnabled(ticked);
    IFormUtility::EnableControl(m_mskLogResyncDaily, ticked && m_optLogResyncDaily->isChecked());
    IFormUtility::EnableControl(m_mskLogResyncHourly, ticked && m_optLogResyncHourly->isChecked());
}

void frmSettings::recAudioRangeClicked() {
    IFormUtility::EnableControl(m_txtRecAudioRangeStart, m_chkRecAudioRange->isChecked());
    IFormUtility::EnableControl(m_txtRecAudioRangeEnd, m_chkRecAudioRange->isChecked());
}

// A time beyond the day or the hour becomes its last second; the box then shows the time
// written out in full.
void frmSettings::leaveTimeBox(QLineEdit* box) {
    const int code = codeOf(box);
    // e.g. an hh:mm:ss box holding "25:00:00" is capped by boxSeconds and then rewritten from the
    // capped seconds.
    box->setText(IDateTimeUtility::SecondsToText(boxSeconds(box, code), code));
}

void frmSettings::weekGridReleased() {
    // Hidden first, so a release that does not open the editor still closes any open one.
    m_txtLogWarning->hide();
    const int row = m_gridWeek->currentRow();
    const int column = m_gridWeek->currentColumn();
    // The editor opens only when a press was recorded before this release and a cell is current.
    if (row >= 0 && column >= 0 && m_weekGridPressed) {
        placeOverCell(m_txtLogWarning, m_gridWeek, row, column, true);
        // Set around setText so that weekEditorChanged ignores the text copied from the cell and
        // does not rewrite that cell while the editor is loading.
        m_loadingWeekEditor = true;
        m_txtLogWarning->setText(m_gridWeek->item(row, column)->text());
        m_loadingWeekEditor = false;
        m_txtLogWarning->show();
        m_txtLogWarning->setFocus(Qt::MouseFocusReason);
    }
    // Cleared on every release so the next release needs a fresh press.
    m_weekGridPressed = false;
}

void frmSettings::weekEditorChanged(const QString& text) {
    if (m_loadingWeekEditor)
        return;
    QTableWidgetItem* cell = m_gridWeek->currentItem();
    if (!cell)
        return;
    // Keeps the text only when its leading number is above 0, so "3" stays and "0" or "x" blanks
    // the cell, which saveWeekGrid reads back through LeadingNumber.
    cell->setText(ProfileIni::LeadingNumber(text) > 0 ? text : QString());
}

void frmSettings::weekEditorFocused(bool focused) {
    if (focused) {
        // While the editor has focus, OK is not the default button, so Enter does not close the
        // dialog. Leaving the editor hides it and makes OK the default again.
        m_ok->setDefault(false);
        m_txtLogWarning->selectAll();
    } else {
        m_txtLogWarning->hide();
        m_ok->setDefault(true);
    }
}

bool frmSettings::checkLogFiles() {
    if (m_chkCheckForUpdatedLogFiles->isChecked()) {
        if (!m_optLogFileCheckPeriodic->isChecked() && !m_optLogFileCheckHourly->isChecked()) {
            refuse(tabLogFiles,
                   QStringLiteral("To use the 'Check for updated Log File' option, you must "
                                  "select 'Check every X Seconds' or 'Once an hour'"),
                   false);
            return false;
        }
        // The interval counts only when it is the one in use.
        const double interval = numericValue(m_txtCheckLogFilePeriodic);
        // e.g. 0 or 70 fail here, 2.5 passes here but fails the whole-number test below, and 30
        // passes both.
        if (m_optLogFileCheckPeriodic->isChecked() && (interval <= 0 || interval > 65)) {
            refuse(tabLogFiles,
                   QStringLiteral(
                       "You must set the update interval to a number between 0 and 65 seconds"),
                   true, nullptr, true);
            return false;
        }
        // Stored as whole seconds: a fraction would read back as another interval.
        if (m_optLogFileCheckPeriodic->isChecked() && !isWholeNumber(interval)) {
            refuse(tabLogFiles,
                   QStringLiteral("You must set the update interval to a whole number of "
                                  "seconds, from 1 to 65"),
                   true, nullptr, true);
            return false;
        }
    }
    // The re-sync times themselves are not checked here; boxSeconds caps them when they are saved.
    if (m_chkAutomaticLogResync->isChecked() && !m_optLogResyncDaily->isChecked() &&
        !m_optLogResyncHourly->isChecked()) {
        refuse(tabLogFiles,
               QStringLiteral("To use the Automatic Re-Sync options, you must select 'Once a day' "
                              "or 'Once an hour'"),
               false);
        return false;
    }
    return true;
}

bool frmSettings::checkReconciliation() {
    // Nothing to check when the range is not in use.
    if (!m_chkRecAudioRange->isChecked())
        return true;
    const QString start = m_txtRecAudioRangeStart->text();
    const QString end = m_txtRecAudioRangeEnd->text();
    if (!isValidCart(start) || !isValidCart(end)) {
        refuse(tabLogFiles,
               QStringLiteral("You must specify a valid Start and End Range to use when logging "
                              "plays to the REC files."),
               true);
        return false;
    }
    // The start must lie between the lowest cart and the end, both ends included. With the
    // fallback numbers, start 200 with end 100 is refused, while a start equal to the end passes.
    if (!isCartInRange(start, lowestCart(), end)) {
        refuse(tabLogFiles,
               QStringLiteral("You must specify a Start Cart number that is before the End Cart "
                              "Number to use when logging plays to the REC files."),
               true);
        return false;
    }
    return true;
}

void frmSettings::saveLogFiles(cSettings& settings) {
    if (!m_chkCheckForUpdatedLogFiles->isChecked()) {
        // Mode 0 stores the default 20 seconds, the same default loadLogFileChecking shows.
        settings.SetLogFilesCheckMode(0);
        settings.SetLogFilesCheckInterval(20.0f);
    } else if (m_optLogFileCheckHourly->isChecked()) {
        settings.SetLogFilesCheckMode(2);
        // The mm:ss box is stored as seconds past the hour, capped at 3599.
        settings.SetLogFilesCheckInterval(
            static_cast<float>(boxSeconds(m_mskLogFileCheckHourly, kCodeMinSec)));
    } else {
        settings.SetLogFilesCheckMode(1);
        settings.SetLogFilesCheckInterval(
            static_cast<float>(numericValue(m_txtCheckLogFilePeriodic)));
    }

    if (!m_chkAutomaticLogResync->isChecked()) {
        // Modes mirror loadResync: 0 is off and stores the 300-second default, 1 is daily with its
        // time capped at 86399, and 2 is hourly.
        settings.SetLogResyncMode(0);
        settings.SetLogReSyncInterval(300.0f);
    } else if (m_optLogResyncDaily->isChecked()) {
        settings.SetLogResyncMode(1);
        settings.SetLogReSyncInterval(
            static_cast<float>(boxSeconds(m_mskLogResyncDaily, kCodeHMS)));
    } else {
        settings.SetLogResyncMode(2);
        settings.SetLogReSyncInterval(
            static_cast<float>(boxSeconds(m_mskLogResyncHourly, kCodeMinSec)));
    }

    // The combo index maps directly to the stored flag: 1 for the destination directory, 0 for the
    // source directory.
    settings.SetLogFilesRecInDestDirectory(m_comboRecFileLocation->currentIndex() == 1 ? 1 : 0);
    if (m_chkRecAudioRange->isChecked()) {
        // Stored trimmed, as checkReconciliation accepted them; an unticked range stores empty
        // references.
        settings.SetLogFilesRecAudioStartRef(m_txtRecAudioRangeStart->text().trimmed());
        settings.SetLogFilesRecAudioEndRef(m_txtRecAudioRangeEnd->text().trimmed());
    } else {
        settings.SetLogFilesRecAudioStartRef(QString());
        settings.SetLogFilesRecAudioEndRef(QString());
    }
}

void frmSettings::saveWeekGrid(cSettings& settings) {
    for (int d = 1; d <= 7; ++d) {
        for (int h = 1; h <= 24; ++h) {
            const QTableWidgetItem* cell = m_gridWeek->item(d - 1, h - 1);
            // A missing cell counts as 0. Any other cell stores its leading number after roundedTo
            // turns it into a whole number, with day d and hour h-1 matching the layout
            // loadWeekGrid reads.
            const double value = cell ? ProfileIni::LeadingNumber(cell->text()) : 0.0;
            settings.SetLogWarningDays(static_cast<std::int16_t>(d),
                                       static_cast<std::int16_t>(h - 1),
                                       roundedTo<std::int16_t>(value));
        }
    }
}
