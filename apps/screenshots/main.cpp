/*
 * Runs screenshot functions that register themselves by name, with no display, and writes each one
 * as a PNG. Each Registration object adds its function to one shared map. main picks the output
 * folder and the shots to run. It then runs the shots in name order, each with a fresh temporary
 * data root and a manual clock set to 09:58:30 on the same date. A shot calls Save to grab a
 * widget into the output folder. The exit code is 1 when any shot fails.
 */
#include "Screenshots.h"

#include "Clock.h"
#include "DataRoot.h"
#include "IGeneralUtility.h"
#include "MessageBox.h"
#include "cAudioEngine.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QTemporaryDir>
#include <QTextStream>
#include <QWidget>

#include <map>

namespace Screenshots {

namespace {

// Function-local statics are built on first use, so registrations from static objects in other
// files always find the map in place. A second registration under the same name replaces the
// first. The map sorts the names, so shots run in alphabetical order.
std::map<QString, Shot>& shots() {
    static std::map<QString, Shot> registered;
    return registered;
}

QString& outputFolder() {
    static QString folder;
    return folder;
}

QString& dataRoot() {
    static QString root;
    return root;
}

} // namespace

Registration::Registration(const char* name, Shot shot) {
    shots()[QString::fromLatin1(name)] = std::move(shot);
}

QString OutputFolder() {
    return outputFolder();
}

QString DataRoot() {
    return dataRoot();
}

// Handles events in slices of at most 10 ms until the time runs out, so timers and deferred layout
// get their turn during the wait.
void RunEvents(int milliseconds) {
    QDeadlineTimer deadline(milliseconds);
    while (!deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

// The widget is shown and pending events handled before grab(), so the picture has its final
// layout. The file is saved as outputFolder/name.png, and the result is reported on stdout.
bool Save(QWidget& widget, const QString& name) {
    widget.show();
    QApplication::processEvents();
    const QString path = outputFolder() + QLatin1Char('/') + name + QStringLiteral(".png");
    const bool saved = widget.grab().save(path, "PNG");
    QTextStream(stdout) << (saved ? "wrote " : "could not write ") << path << '\n';
    return saved;
}

} // namespace Screenshots

// screenshots [output folder] [shot names...]
int main(int argc, char** argv) {
    // Must be set before QApplication is constructed, because the platform plugin is chosen then.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("TavrinNet3"));
    IGeneralUtility::SetApplication(
        {QStringLiteral("Tavrin Network"), QString(), QStringLiteral("TavrinNet3")});
    // The first argument is always taken as the output folder. Shot names can therefore only be
    // given after a folder. With no arguments, every shot is written to docs/screenshots.
    QStringList arguments = QApplication::arguments().mid(1);
    Screenshots::outputFolder() =
        arguments.isEmpty() ? QStringLiteral("docs/screenshots") : arguments.takeFirst();
    QDir().mkpath(Screenshots::outputFolder());
    // No box may wait for an answer nobody gives.
    MessageBox::setPresenter([](const MessageBox::Request&) { return MessageBox::Answer::Ok; });
    // Silent output mode, so that shots which play breaks make no sound.
    cAudioEngine::SetDefaultOutputMode(cAudioEngine::OutputMode::Silent);

    int failures = 0;
    for (const auto& [name, shot] : Screenshots::shots()) {
        if (!arguments.isEmpty() && !arguments.contains(name))
            continue;
        // The temporary folder is deleted at the end of each pass, so every shot starts on an
        // empty data root and leaves nothing behind.
        QTemporaryDir root;
        Screenshots::dataRoot() = root.path();
        DataRoot::setRoot(root.path());
        // A minute and a half before 10:00. Shots that need another time move this manual clock
        // themselves.
        Clock::setManual(QDateTime(QDate(2025, 3, 12), QTime(9, 58, 30)));
        if (!shot()) {
            QTextStream(stderr) << "shot " << name << " failed\n";
            ++failures;
        }
        // Goes back to system time after each shot, so a manual clock never lasts past the shot
        // that set it.
        Clock::useSystemTime();
    }
    return failures == 0 ? 0 : 1;
}
