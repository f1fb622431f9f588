// The shared dialogs: the splash during start-up, the about box, the input box, the date picker
// and the box a start shows for a save it could not make whole.
#include "Screenshots.h"

#include "ColourValue.h"
#include "MessageBox.h"
#include "ProgramStartup.h"
#include "SDDateTime.h"
#include "StoppedSaveNotice.h"
#include "frmAbout.h"
#include "frmDatePicker.h"
#include "frmGoodInputBox.h"
#include "frmSplash.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

namespace {

QDateTime shotMoment() {
    return QDateTime(QDate(2025, 3, 12), QTime(9, 58, 30));
}

} // namespace

// Half-way through the network program's start-up.
TAVRIN_SCREENSHOT("splash") {
    frmSplash splash;
    splash.show();
    splash.SetCurrentAction(QStringLiteral("Loading Network Master..."));
    QApplication::processEvents();
    return Screenshots::Save(splash, QStringLiteral("splash"));
}

TAVRIN_SCREENSHOT("about") {
    frmAbout about;
    about.show();
    QApplication::processEvents();
    return Screenshots::Save(about, QStringLiteral("about"));
}

// The port question of the settings dialog's network tab.
TAVRIN_SCREENSHOT("input-box") {
    frmGoodInputBox box;
    box.setWindowTitle(QStringLiteral("Select Tavrin Control Port"));
    box.lblCaption->setText(
        QStringLiteral("Enter the TCP/IP Port number used to accept connections from Tavrin:\n\n"
                       "(Default is 6969)"));
    box.Text1->setText(QStringLiteral("6969"));
    box.SetMaximumLength(5);
    QPalette palette = box.palette();
    palette.setColor(QPalette::Window, ColourValue::ToQColor(0x8000000F));
    box.setPalette(palette);
    box.setAutoFillBackground(true);
    box.show();
    QApplication::processEvents();
    return Screenshots::Save(box, QStringLiteral("input-box"));
}

// As the File menu's Jump To Date/Time opens it: date, hour and minutes.
TAVRIN_SCREENSHOT("date-picker") {
    frmDatePicker picker;
    picker.Prepare(SDDateTime::fromDateTime(shotMoment().addSecs(90)),
                   frmDatePicker::dfDate | frmDatePicker::dfHour | frmDatePicker::dfMinutes);
    picker.show();
    QApplication::processEvents();
    return Screenshots::Save(picker, QStringLiteral("date-picker"));
}

// What a start says of a save stopped by a power cut that it could not make whole.
TAVRIN_SCREENSHOT("stopped-save") {
    const QString logs = QStringLiteral("/home/station/.local/share/TavrinNetwork/Logs");
    StoppedSaveNotice::say(
        logs + QStringLiteral("/.~tavrin-group-5f3a9c2e71d04b8a"),
        {logs + QStringLiteral("/Split 1 North - Local Log - AD250312.log"),
         logs + QStringLiteral("/Split 2 South - Local Log - AD250312.log")},
        QStringLiteral("'%1/Split 2 South - Local Log - AD250312.log' is not what the save left "
                       "there")
            .arg(logs));
    // The real box, grabbed once it is open and then answered.
    const MessageBox::Presenter answering = MessageBox::setPresenter({});
    bool saved = false;
    QTimer::singleShot(0, [&saved] {
        QWidget* box = QApplication::activeModalWidget();
        saved = box && Screenshots::Save(*box, QStringLiteral("stopped-save"));
        if (box)
            box->close();
    });
    ProgramStartup::ReportHeldNotices(true);
    MessageBox::setPresenter(answering);
    return saved;
}
