/*
 * Takes a macro line apart into its first word, second word and parameters and sends it to its
 * family, after refusing the words a limited run may not use. Stored commands either become a new
 * frame of the run, whose lines follow later, or start a program. Waits, for a WAIT or for the
 * item store, go through waitFor, and each step's result passes through then(), whose finishers
 * log or announce it once the result is known, at once or after the run has waited.
 */
#include "cCommandProcessor.h"

#include "CheckedNumber.h"
#include "Clock.h"
#include "IPlayers.h"
#include "IPlayoutGeneral.h"
#include "MessageBox.h"
#include "ProfileIni.h"
#include "bwGeneral.h"
#include "cNetworkControl.h"
#include "cSettings.h"
#include "cSplits.h"

#include <cmath>

cCommandProcessor* gCommandProcessor = nullptr;

namespace {

// Writes to the debug log, with no indent change unless asked.
void log(const QString& text, int level, bwGeneral::IndentMode mode = bwGeneral::bwNone) {
    bwGeneral::WriteDebugLog(text, level, mode);
}

// Words that are switched off in this program: their own log line, then the reason.
struct DisabledWord {
    const char* word;
    const char* logName;
    const char* reason;
    int reasonLevel;
};
constexpr DisabledWord kDisabledWords[] = {
    {"SPLIT", "Split", "Failed - On-Air Commands disabled in this product", -1},
    {"INSTANTCART", "Instant Cart", "Failed - Live Commands disabled in this product", -1},
    {"IC", "Instant Cart", "Failed - Live Commands disabled in this product", -1},
    {"LOG", "Log", "Failed - On-Air Commands disabled in this product", -1},
    {"RLMV", "Log", "Failed - On-Air Commands disabled in this product", -1},
    {"DASHBOARD", "Dashboard", "Failed - On-Air Commands disabled in this product", -1},
    {"SEGEDIT", "SegEdit", "Failed - SegEdit Commands disabled in this product", -1},
    {"DATABASE", "Database", "Failed - no open Station Database", 5},
    {"ONAIR", "OnAir", "Failed - Live Commands disabled in this product", -1},
};

// Exact and case-sensitive, so callers upper-case the word first.
bool isOneOf(const QString& word, std::initializer_list<const char*> words) {
    for (const char* w : words) {
        if (word == QLatin1String(w))
            return true;
    }
    return false;
}

} // namespace

double cCommandProcessor::LeadingNumber(const QString& text) {
    return ProfileIni::LeadingNumber(text);
}

// Past the ends it stops at them, where every command's own range check refuses it.
std::int32_t cCommandProcessor::RoundToLong(double value) {
    return CheckedNumber::Clamped<std::int32_t>(value);
}

QString cCommandProcessor::NextWord(const QString& text, int start, QChar separator,
                                    int& separatorPos) {
    // start is 1-based, and any start below 1 begins at the first character.
    int i = std::max(start, 1) - 1;
    const int n = static_cast<int>(text.size());
    while (i < n && (text[i] == separator || text[i] == QLatin1Char(' ')))
        ++i;
    const int found = i < n ? static_cast<int>(text.indexOf(separator, i)) : -1;
    // Without a further separator separatorPos is 0 and the word is the rest of the text, empty
    // when only separators and blanks remained.
    separatorPos = found < 0 ? 0 : found + 1;
    return (found < 0 ? text.mid(i) : text.mid(i, found - i)).trimmed();
}

bool cCommandProcessor::IsPlainName(const QString& name) {
    // Any "..", even inside a name such as "a..b", is refused.
    return !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           !name.contains(QStringLiteral(".."));
}

IPlayers* cCommandProcessor::players() const {
    // Each interface is reached through the split collection; with no collection each gives null
    // and the actions that need it fail.
    return m_services.Splits ? m_services.Splits->Engine().Players : nullptr;
}

IPlayoutAudio* cCommandProcessor::playoutAudio() const {
    return m_services.Splits ? m_services.Splits->Engine().PlayoutAudio : nullptr;
}

IPlayoutGeneral* cCommandProcessor::playoutGeneral() const {
    return m_services.Splits ? m_services.Splits->GetLinks().PlayoutGeneral : nullptr;
}

IHardwareOutputs* cCommandProcessor::hardwareOutputs() const {
    return m_services.Splits ? m_services.Splits->GetLinks().Hardware : nullptr;
}

HDItemPtr cCommandProcessor::getItem(const QString& reference) const {
    IPlayoutAudio* store = playoutAudio();
    // An empty reference or a missing store gives an empty item without asking the store.
    if (!store || reference.isEmpty())
        return {};
    return store->GetItem(reference, 3);
}

std::int32_t cCommandProcessor::startStoredCommand(Run& run, const QString& commandReference,
                                                   const QString& callingReference) {
    // frames holds the stored commands open in this run, so at most kMaxNesting nest and the next
    // one fails.
    if (run.frames.size() >= kMaxNesting) {
        log(QStringLiteral("Failed - stored commands nested deeper than %1: ").arg(kMaxNesting) +
                commandReference,
            -1);
        return kFail;
    }
    // A reference starting with "!" runs without CommandStarting or CommandFinished.
    const bool announce = !commandReference.startsWith(QLatin1Char('!'));
    if (announce)
        emit CommandStarting(commandReference, callingReference);
    const auto finished = [this, announce, commandReference, callingReference](std::int32_t result,
                                                                               bool ended) {
        // A run ended meanwhile announces nothing; the result passes through unchanged.
        if (announce && !ended)
            emit CommandFinished(commandReference, callingReference, result);
        return result;
    };

    PlayoutCommand command;
    // Without the play-out interface the command stays as constructed and its type decides as
    // below.
    if (IPlayoutGeneral* general = playoutGeneral())
        general->GetCommand(commandReference, command);
    // Tags are expanded before the type is looked at, so a program's command line has them
    // expanded too.
    command.CommandText = ProcessQEVTags(command.CommandText);

    std::int32_t result = kFail;
    switch (command.CommandType) {
    // Types 0, 2 and 3 leave the result at kFail.
    case 0:
        break;
    case 1: {
        QString text = command.CommandText;
        // CR LF goes first: replacing single CRs first would turn each CR LF into two line ends
        // and leave an empty line between each pair.
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        // A stored command is the operator's own: it runs with the full word set, also when a
        // remote line started it. Its lines follow from here.
        run.frames.push_back({commandReference, text.split(QLatin1Char('\n'))});
        // kWaiting hands the new frame's lines to the run's stepping; the finisher announces the
        // command's end when its result comes.
        result = kWaiting;
        break;
    }
    case 2:
    case 3:
        // No listener takes these command types in this program.
        break;
    case 4: {
        // Reads a "Name=value" entry of the blank-separated parameters as a leading number;
        // WaitToEnd counts as set for any nonzero value.
        const auto parameter = [&](const char* name) {
            return LeadingNumber(
                bwGeneral::GetParameterValue(command.CommandParameters, QLatin1String(name),
                                             QStringLiteral("="), false, QStringLiteral(" ")));
        };
        const bool waitToEnd = parameter("WaitToEnd") != 0.0;
        // Copied so that the callback holds no reference to the run.
        const bool silent = run.silent;
        result = runProgram(
            run, command.CommandText, waitToEnd, [silent, commandReference](bool started) {
                if (started)
                    return kSuccess;
                if (!silent) {
                    MessageBox::show(QStringLiteral("The file specified in Command: ") +
                                         commandReference +
                                         QStringLiteral(" could not be executed."),
                                     MessageBox::Buttons::Ok, MessageBox::Icon::Exclamation);
                }
                return kFail;
            });
        break;
    }
    default:
        // An unknown type also gives kFail; the box is shown only outside silent mode.
        if (!run.silent) {
            MessageBox::show(QStringLiteral("The Command ") + commandReference +
                                 QStringLiteral(" contained Command Type ") +
                                 QString::number(command.CommandType) +
                                 QStringLiteral(" which is not recognised. Please contact "
                                                "Brackwell Ltd."),
                             MessageBox::Buttons::Ok, MessageBox::Icon::Critical);
        }
        break;
    }
    return then(run, result, finished);
}

bool cCommandProcessor::waitsForCarts(const QString& line) const {
    // Only while the split collection reports that carts wait, and judged by the first word alone,
    // upper-cased.
    if (!m_services.Splits || !m_services.Splits->CartsWait())
        return false;
    int pos = 0;
    const QString word1 = NextWord(line, 1, QLatin1Char(' '), pos).toUpper();
    return isOneOf(word1, {"PLAYER", "RECORDER", "PAD", "SOLVANE", "CART", "CARTS", "AUDIO"});
}

std::int32_t cCommandProcessor::processMacroInternal(Run& run, const QString& commandReference,
                                                     const QString& lineIn) {
    // The main thread never waits for the store's first read: the line waits in its run.
    if (waitsForCarts(lineIn)) {
        log(QStringLiteral("Waits until the item store answers: ") + lineIn, -1);
        // The wait ends once the store answers or the collection is gone, or at the bound; either
        // way the line is tried afresh, so a line still blocked waits again.
        return waitFor(
            run, [this] { return !m_services.Splits || !m_services.Splits->CartsWait(); },
            m_maxWaitMs,
            [this, commandReference, lineIn](Run& waited, bool) {
                return processMacroInternal(waited, commandReference, lineIn);
            });
    }
    log(QStringLiteral("Start ProcessMacroInternal ") + lineIn, 5, bwGeneral::bwIndent);
    QString line = lineIn;
    // Tags are expanded only when the line holds one, found without regard to case.
    if (line.contains(QStringLiteral("<QEV_"), Qt::CaseInsensitive))
        line = ProcessQEVTags(line);

    std::int32_t result = kFail;
    int pos = 0;
    const QString word1 = NextWord(line, 1, QLatin1Char(' '), pos).toUpper();
    // pos is 0 when no blank follows the first word, so a one-word line such as "WAIT" fails here.
    if (pos == 0) {
        log(QStringLiteral("Failed - no Action command (i.e. Play/Cue/Set/Flash etc.)"), -1);
    } else {
        int subPos = 0;
        const QString sub = NextWord(line, pos, QLatin1Char(' '), subPos);
        // Example: "PLAYER PLAY 1,2" gives word1 "PLAYER" with pos 7, sub "PLAY" with subPos 12,
        // and params from index 11, trimmed, "1,2"; with no blank after sub, params is empty.
        const QString params = subPos > 0 ? line.mid(subPos - 1).trimmed() : QString();
        result = dispatch(run, commandReference, line, word1, sub, params);
    }
    return then(run, result, [](std::int32_t lineResult, bool ended) {
        // Logs how the line ended; a run ended meanwhile logs 'Ended' whatever the result, and
        // other codes log nothing.
        if (ended)
            log(QStringLiteral("Finish ProcessMacroInternal - Result:'Ended'"), 5,
                bwGeneral::bwOutdent);
        else if (lineResult == kSuccess)
            log(QStringLiteral("Finish ProcessMacroInternal - Result:'Success'"), 5,
                bwGeneral::bwOutdent);
        else if (lineResult == kFail)
            log(QStringLiteral("Finish ProcessMacroInternal - Result:'Fail'"), 5,
                bwGeneral::bwOutdent);
        else if (lineResult == kExit)
            log(QStringLiteral("Finish ProcessMacroInternal - Result:'Exit'"), 5,
                bwGeneral::bwOutdent);
        return lineResult;
    });
}

bool cCommandProcessor::refusedRemotely(const QString& word1, const QString& subIn) {
    // word1 comes upper-cased from the caller; sub is upper-cased here, and any sub starting with
    // EXPORTRANGE is refused too.
    const QString sub = subIn.toUpper();
    if (isOneOf(word1, {"EXECUTE", "EXTERNAL", "WEB", "WEBBROWSER", "WEBVIEW", "DEBUG", "DEBUGMODE",
                        "HARDWARE"}))
        return true;
    if (word1 == QLatin1String("COMMAND"))
        return isOneOf(sub, {"DELETE", "RENAME"});
    if (isOneOf(word1, {"SOLVANE", "CART", "CARTS", "AUDIO"}))
        return isOneOf(sub, {"COPY", "MOVE", "DELETE", "IMPORTFILE", "EXPORT", "EXPORTFILE"}) ||
               sub.startsWith(QLatin1String("EXPORTRANGE"));
    return false;
}

std::int32_t cCommandProcessor::dispatch(Run& run, const QString& commandReference,
                                         const QString& line, const QString& word1,
                                         const QString& sub, const QString& params) {
    const bool silentMode = run.silent;
    // Checked before anything else, REM and IF included, and only for runs started with the
    // restricted word set.
    if (run.Limited() && refusedRemotely(word1, sub)) {
        log(QStringLiteral("Failed - not allowed from a remote line: ") + line, -1);
        return kFail;
    }
    if (isOneOf(word1, {"REM", "REMARK"})) {
        log(QStringLiteral("Command: Remark - ") + line, -1);
        return kSuccess;
    }
    if (word1 == QLatin1String("IF")) {
        log(QStringLiteral("Conditional: Command - ") + line, -1);
        return processConditionalMacroCommand(run, commandReference, line);
    }
    if (isOneOf(word1, {"EXECUTE", "EXTERNAL"}))
        return runExecute(run, sub, params);
    if (word1 == QLatin1String("COMMAND")) {
        log(QStringLiteral("Command: Command - ") + line, -1);
        return runCommandFamily(run, commandReference, sub, params);
    }
    if (word1 == QLatin1String("PAD")) {
        log(QStringLiteral("Command: Pad - ") + sub, -1);
        // The pad is told whether the line came with the restricted word set.
        return processPadCommand(sub, params, silentMode, run.Limited());
    }
    if (isOneOf(word1, {"SOLVANE", "CART", "CARTS", "AUDIO"})) {
        log(QStringLiteral("Command: Solvane - ") + sub, -1);
        return processSolvaneCommand(run, sub, params);
    }
    if (word1 == QLatin1String("PLAYER")) {
        log(QStringLiteral("Command: Player - ") + sub, -1);
        return processPlayerCommand(run, sub, params);
    }
    if (word1 == QLatin1String("RECORDER")) {
        log(QStringLiteral("Command: Recorder - ") + sub, -1);
        return processRecorderCommand(sub, params);
    }
    for (const DisabledWord& disabled : kDisabledWords) {
        if (word1 == QLatin1String(disabled.word)) {
            log(QStringLiteral("Command: %1 - ").arg(QLatin1String(disabled.logName)) + sub, -1);
            log(QLatin1String(disabled.reason), disabled.reasonLevel);
            return kFail;
        }
    }
    if (isOneOf(word1, {"DEBUG", "DEBUGMODE"})) {
        log(QStringLiteral("Command: DebugMode - ") + sub, -1);
        return runDebug(sub);
    }
    if (word1 == QLatin1String("HARDWARE")) {
        log(QStringLiteral("Command: Hardware - ") + sub, -1);
        return runHardware(sub, params);
    }
    if (isOneOf(word1, {"WEB", "WEBBROWSER", "WEBVIEW"})) {
        log(QStringLiteral("Command: Web View - ") + sub, -1);
        return runWeb(params);
    }
    if (word1 == QLatin1String("WAIT")) {
        log(QStringLiteral("Command: Wait - ") + sub, -1);
        return runWait(run, sub);
    }
    log(QStringLiteral("Command Unknown"), -1);
    return kFail;
}

std::int32_t cCommandProcessor::runWait(Run& run, const QString& sub) {
    // Negative or non-numeric seconds give 0 and succeed at once; seconds are capped at 1e9 before
    // scaling so the rounding cannot overflow, then the wait at m_maxWaitMs. Example: "WAIT 2.5"
    // waits 2500 ms, and 0.0004 s rounds to 0 and does not wait.
    const double seconds = std::max(0.0, LeadingNumber(sub));
    const qint64 ms = std::min<qint64>(m_maxWaitMs, std::llround(std::min(seconds, 1e9) * 1000.0));
    if (ms <= 0)
        return kSuccess;
    // No predicate: only the bound ends the wait, and the line succeeds either way.
    return waitFor(run, {}, ms, [](Run&, bool) { return kSuccess; });
}
