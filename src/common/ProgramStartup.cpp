/*
 * Start-up steps shared by the programs: naming the application and holding error boxes until the
 * start-up's work is done. They also check profile names, the screen and the display platform, and
 * tell why a start was refused. Held messages go to boxes in a window session and to standard
 * error otherwise. Initialise must come first, as it begins the hold that ReportHeldErrors ends.
 */
#include "ProgramStartup.h"

#include "HeldErrorBoxes.h"
#include "IGeneralUtility.h"
#include "MessageBox.h"
#include "StoppedSaveNotice.h"
#include "UnwrittenLines.h"
#include "bwGeneral.h"

#include <QGuiApplication>
#include <QScreen>

#include <cstdio>

namespace ProgramStartup {

void PrepareDisplay() {
    // A variable already set, even to empty, is left as it is.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
}

bool ActAsDataRootOwner(const QString& productName) {
    QString why;
    if (DataRootOwner::ActAsOwner(&why))
        return true;
    // Written to standard error and flushed at once; no box is shown here.
    std::fprintf(stderr, "%s\n", RefusedStartText(productName, why).toLocal8Bit().constData());
    std::fflush(stderr);
    return false;
}

void Initialise(const QString& programName, const QString& title) {
    QCoreApplication::setApplicationName(programName);
    // The title is kept by the program, not given to Qt as the display name: the desktop
    // platform would add that to every window's own title.
    IGeneralUtility::SetApplication({title, QString(), programName});
    // From the first debug line on, which may find its folder cannot be made.
    HoldErrorBoxes();
    bwGeneral::InitialiseDebugSettings();
    // Upper-casing means "-debug" and "-DEBUG" are stored alike.
    IGeneralUtility::SetStartupOptions(bwGeneral::CommandLine().toUpper() + QLatin1Char(' '));
}

bool IsPlainProfileName(const QString& name) {
    // A blank name is refused, and so are "a/b" and "a\b". ".." is refused anywhere in the name,
    // not only as a whole part.
    return !name.trimmed().isEmpty() && !name.contains(QLatin1Char('/')) &&
           !name.contains(QLatin1Char('\\')) && !name.contains(QStringLiteral(".."));
}

QString RefusedProfileMessage(const QString& name, const QString& productName) {
    return QStringLiteral("The profile name '") + name +
           QStringLiteral("' is not a plain name: a profile name may not hold \"/\", \"\\\" or "
                          "\"..\".\n\n") +
           productName + QStringLiteral(" will not start on it.");
}

// Any other platform name, including an empty one, counts as a display.
bool IsHeadless(const QString& platformName) {
    return platformName == QLatin1String("offscreen") || platformName == QLatin1String("minimal");
}

bool IsHeadless() {
    return IsHeadless(QGuiApplication::platformName());
}

QString RefusedStartText(const QString& productName, const QString& reason) {
    return productName + QStringLiteral(" did not start: ") + reason;
}

QString CancelledSettingsReason(const QString& profileName, const QString& readRefusal) {
    return QStringLiteral("the settings of the profile '") + profileName +
           QStringLiteral("' could not be read") +
           (readRefusal.isEmpty() ? QString()
                                  : QStringLiteral(" (") + readRefusal + QLatin1Char(')')) +
           QStringLiteral(", and the settings were cancelled");
}

namespace {
// Nothing here clears the flag; it stays set until SetShutdownRequested(false).
bool shutdownRequested = false;
} // namespace

void SetShutdownRequested(bool requested) {
    shutdownRequested = requested;
}

bool ShutdownRequested() {
    return shutdownRequested;
}

void ReportRefusedStart(const QString& productName, const Refusal& refusal, bool windowSession) {
    const QString text = RefusedStartText(
        productName, shutdownRequested
                         ? QStringLiteral("a signal to end the program arrived while it started")
                         : refusal.reason);
    bwGeneral::WriteDebugLog(text);
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
    // The log and standard error always get the text. The box appears only when the refusal was
    // not told already, a window session runs and no shutdown was requested.
    if (!refusal.told && windowSession && !shutdownRequested)
        MessageBox::show(text, MessageBox::Buttons::Ok, MessageBox::Icon::Critical);
}

void HoldErrorBoxes() {
    HeldErrorBoxes::Begin();
}

void ReportHeldErrors(bool windowSession) {
    // End empties the store first, so each kept message is told once, in the order it was added.
    for (const QString& message : HeldErrorBoxes::End()) {
        if (windowSession) {
            MessageBox::show(message, MessageBox::Buttons::Ok, MessageBox::Icon::Exclamation);
        } else {
            std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
            std::fflush(stderr);
        }
    }
}

void ReportHeldNotices(bool windowSession) {
    ReportHeldErrors(windowSession);
    for (const QString& notice : StoppedSaveNotice::take())
        bwGeneral::ShowErrorMessage(kStoppedSaveAction, notice, !windowSession);
}

void SayWhatWasKeptAside(bool tell) {
    bwGeneral::CloseDebugLog();
    const QString summary = UnwrittenLines::Summary(UnwrittenLines::KeptSoFar());
    // An empty summary means nothing was kept aside, and nothing is said.
    if (summary.isEmpty())
        return;
    bwGeneral::WriteDebugLog(summary);
    std::fprintf(stderr, "%s\n", summary.toLocal8Bit().constData());
    std::fflush(stderr);
    if (tell)
        MessageBox::showAtTheEnd(summary, MessageBox::Icon::Exclamation);
}

bool ScreenTooNarrow(const QString& platformName, int screenWidth) {
    return !IsHeadless(platformName) && screenWidth < kMinimumScreenWidth;
}

bool ScreenTooNarrow() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // With no primary screen the result is false, so the start is not refused for width.
    return screen && ScreenTooNarrow(QGuiApplication::platformName(), screen->geometry().width());
}

} // namespace ProgramStartup
