/*
 * Carries out the action commands: starting outside programs, running, deleting and renaming
 * stored commands, setting the debug level, driving hardware output lines and showing web pages.
 * Each handler upper-cases its sub-command word, reads its parameter text and answers kSuccess or
 * kFail. Program starts go through runProgram, which reports back only through the caller's
 * started callback, either at once or after waitFor has seen the program end or has reached
 * m_maxWaitMs. Playout services are reached through playoutGeneral(), hardwareOutputs() and
 * m_services, and each is checked for null before use.
 */
#include "cCommandProcessor.h"

#include "DetachedProgram.h"
#include "IAudioSettings.h"
#include "IFileUtility.h"
#include "IGeneralUtility.h"
#include "IHardwareOutputs.h"
#include "IPlayoutGeneral.h"
#include "MessageBox.h"
#include "bwGeneral.h"
#include "cSplits.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <memory>

namespace {

void log(const QString& text, int level, bwGeneral::IndentMode mode = bwGeneral::bwNone) {
    bwGeneral::WriteDebugLog(text, level, mode);
}

} // namespace

std::int32_t
cCommandProcessor::runProgram(Run& run, const QString& commandLine, bool waitToEnd,
                              const std::function<std::int32_t(bool started)>& started) {
    // The program and its arguments are split as a command line, never handed to a shell.
    QStringList words = QProcess::splitCommand(commandLine.trimmed());
    // An empty or blank command line starts nothing, but the callback still decides the returned
    // code.
    if (words.isEmpty())
        return started(false);
    const QString program = words.takeFirst();
    // Waited for or not, the program runs apart from this one: the end of the wait, or of this
    // program, does not end it.
    const std::shared_ptr<DetachedProgram> running = DetachedProgram::Start(program, words);
    // A null handle means the program could not be started.
    if (!running)
        return started(false);
    // Without WAIT the result is reported as soon as the program is launched.
    if (!waitToEnd)
        return started(true);
    // The predicate polls Ended() on the shared handle, which the lambda's copy keeps alive for as
    // long as the wait holds it; ended comes back false when m_maxWaitMs ran out first.
    return waitFor(
        run, [running] { return running->Ended(); }, m_maxWaitMs,
        [program, started](Run&, bool ended) {
            if (!ended)
                log(QStringLiteral("Wait for the program ended before the program: ") + program,
                    -1);
            // A wait that timed out still counts as a successful start and is only logged.
            return started(true);
        });
}

std::int32_t cCommandProcessor::runExecute(Run& run, const QString& sub, const QString& params) {
    // Any sub-command other than WAIT, in any case, launches without waiting.
    const bool waitToEnd = sub.toUpper() == QLatin1String("WAIT");
    const bool silent = run.silent;
    // silent and params are copied into the callback rather than read from run when it fires.
    return runProgram(run, params, waitToEnd, [silent, params](bool started) {
        if (started)
            return kSuccess;
        // Silent runs fail quietly; otherwise the user sees which command line could not be
        // executed.
        if (!silent) {
            MessageBox::show(QStringLiteral("The file specified '") + params +
                                 QStringLiteral("' could not be executed."),
                             MessageBox::Buttons::Ok, MessageBox::Icon::Exclamation);
        }
        return kFail;
    });
}

std::int32_t cCommandProcessor::runCommandFamily(Run& run, const QString& commandReference,
                                                 const QString& subIn, const QString& params) {
    const QString sub = subIn.toUpper();
    if (sub == QLatin1String("RUN")) {
        // Only a command naming itself is caught, by comparing the names case-insensitively.
        if (params.toUpper() == commandReference.toUpper()) {
            log(QStringLiteral("Command Cannot call self recursively"), -1);
            return kFail;
        }
        // The stored command is started with an origin label that names the calling command.
        return startStoredCommand(run, params, QStringLiteral("MACROCMD:") + commandReference);
    }
    IPlayoutGeneral* general = playoutGeneral();
    if (sub == QLatin1String("DELETE")) {
        PlayoutCommand command;
        // Without playout general the command stays default with an empty CommandFile, so the
        // delete fails.
        if (general)
            general->GetCommand(params, command);
        if (command.CommandFile.isEmpty())
            return kFail;
        return QFile::remove(command.CommandFile) ? kSuccess : kFail;
    }
    if (sub == QLatin1String("RENAME")) {
        // Expects 'OldName,NewName'; any fields after the second are ignored.
        const QStringList items = params.split(QLatin1Char(','));
        if (items.size() < 2) {
            log(QStringLiteral("Failed - missing params: 'OldName,NewName'"), -1);
            return kFail;
        }
        const QString newName = items[1];
        // The new name becomes a file name beside the old one, never a path.
        if (!IsPlainName(newName) || newName.trimmed().isEmpty()) {
            log(QStringLiteral("Failed - invalid new name: ") + newName, -1);
            return kFail;
        }
        PlayoutCommand command;
        if (general)
            general->GetCommand(items[0], command);
        if (command.CommandFile.isEmpty())
            return kSuccess;
        // The file keeps its folder and extension and only its base name changes, e.g.
        // .../Cmds/Old.cmd renamed to NewName gives .../Cmds/NewName.cmd.
        const QString target = IFileUtility::GetFolderPart(command.CommandFile) + QLatin1Char('/') +
                               newName + QLatin1Char('.') +
                               IFileUtility::GetExtension(command.CommandFile);
        // Refuses when the source is gone or the target name is taken, so an existing command file
        // is never overwritten.
        if (!QFile::exists(command.CommandFile) || QFile::exists(target))
            return kFail;
        return QFile::rename(command.CommandFile, target) ? kSuccess : kFail;
    }
    return kFail;
}

std::int32_t cCommandProcessor::runDebug(const QString& subIn) {
    const QString sub = subIn.toUpper();
    bool changed = true;
    // Words and digits map onto three levels, 0, 5 and 10; any other word leaves the level as it
    // was.
    if (sub == QLatin1String("OFF") || sub == QLatin1String("NONE") || sub == QLatin1String("0"))
        IGeneralUtility::SetDebugLevel(0);
    else if (sub == QLatin1String("ON") || sub == QLatin1String("HIGH") ||
             sub == QLatin1String("MAX") || sub == QLatin1String("10"))
        IGeneralUtility::SetDebugLevel(10);
    else if (sub == QLatin1String("NORMAL") || sub == QLatin1String("MEDIUM") ||
             sub == QLatin1String("5"))
        IGeneralUtility::SetDebugLevel(5);
    else
        changed = false;
    // The current level is pushed to the audio settings and to playout general even when the word
    // was not recognised, keeping them in step with the global level.
    const int level = IGeneralUtility::DebugLevel();
    if (m_services.Splits && m_services.Splits->Engine().AudioSettings)
        m_services.Splits->Engine().AudioSettings->SetDebugLevel(level);
    if (IPlayoutGeneral* general = playoutGeneral())
        general->SetDebugLevel(level);
    // Success when the word named a level and it was set.
    return changed ? kSuccess : kFail;
}

std::int32_t cCommandProcessor::runHardware(const QString& subIn, const QString& params) {
    // A parameter made only of spaces names no line.
    if (QString(params).remove(QLatin1Char(' ')).isEmpty()) {
        log(QStringLiteral("Failed - No Hardware Line numbers specified"), -1);
        return kFail;
    }
    const QString sub = subIn.toUpper();
    // An unknown sub-command leaves state at -1: numbers are still checked and bad ones logged,
    // but nothing is switched and the result stays kFail.
    int state = -1;
    if (sub == QLatin1String("SET"))
        state = IHardwareOutputs::hwOn;
    else if (sub == QLatin1String("CLEAR"))
        state = IHardwareOutputs::hwOff;
    else if (sub == QLatin1String("FLASH"))
        state = IHardwareOutputs::hwFlash;
    else if (sub == QLatin1String("PULSE"))
        state = IHardwareOutputs::hwPulse;
    std::int32_t result = kFail;
    IHardwareOutputs* outputs = hardwareOutputs();
    for (const QString& item : params.split(QLatin1Char(','))) {
        const double number = LeadingNumber(item);
        if (number > 0 && number <= 300) {
            if (state < 0)
                continue;
            const bool done = outputs && outputs->SetHardware(RoundToLong(number), state);
            result = done ? kSuccess : kFail;
        } else {
            log(QStringLiteral("Failed - invalid Hardware Line number: ") + QString::number(number),
                -1);
        }
    }
    return result;
}

std::int32_t cCommandProcessor::runWeb(const QString& params) {
    if (params.isEmpty()) {
        log(QStringLiteral("Failed - missing: 'URL,Caption'"), -1);
        return kFail;
    }
    const QStringList items = params.split(QLatin1Char(','));
    QString url = items[0];
    // Spaces are stripped from the caption; without a caption the URL text as given is used.
    const QString caption = items.size() > 1 ? QString(items[1]).remove(QLatin1Char(' ')) : url;
    // A bare file name, with no scheme and no folder, is looked up in these folders in this order,
    // and the first existing file wins with its path normalised; if none exists the URL is cleared
    // and the command fails.
    if (!url.contains(QLatin1String("://")) && IFileUtility::GetFolderPart(url).isEmpty()) {
        IPlayoutGeneral* general = playoutGeneral();
        QStringList candidates;
        if (general)
            candidates << general->GetFolder(3) + QLatin1Char('/') + url;
        if (m_services.ProfileFolder)
            candidates << m_services.ProfileFolder() + QStringLiteral("/HTMLDocs/") + url;
        candidates << IGeneralUtility::GetApplication().folder + QStringLiteral("/HTMLDocs/") + url;
        if (general)
            candidates << general->GetFolder(2) + QLatin1Char('/') + url;
        url.clear();
        for (const QString& candidate : candidates) {
            if (IFileUtility::FileExists(candidate)) {
                url = QDir::cleanPath(candidate);
                break;
            }
        }
    }
    // Fails on an unresolved URL or when no page viewer is set.
    if (QString(url).remove(QLatin1Char(' ')).isEmpty() || !m_services.ShowWebPage)
        return kFail;
    return m_services.ShowWebPage(caption, url) ? kSuccess : kFail;
}
