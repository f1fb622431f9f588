// The daily debug log: one file per program and day, one line per entry.
#include "bwGeneral.h"

#include "DataRoot.h"
#include "HeldErrorBoxes.h"
#include "IFileUtility.h"
#include "IGeneralUtility.h"
#include "ISystemInfo.h"
#include "LocalClock.h"
#include "LogFile.h"
#include "LogSink.h"
#include "MessageBox.h"
#include "RegistryStore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QSet>

#include <cstdio>
#include <functional>

namespace bwGeneral {
namespace {

const QString kDebugKey = QStringLiteral("SOFTWARE\\Brackwell");
constexpr int kNormalLevel = 5;
constexpr int kMemoryLevel = 10;

struct DebugLogState {
    int indent = 0;
    bool registryConsulted = false;
    QSet<QString> foldersWarnedAbout;
    // Why the last line was refused; empty while lines go in.
    QString refusal;
    std::function<void()> refusalChanged;
    // The file lines go to, worked out again when the configured folder or the day changes.
    QString path;
    QString folderOfPath;
    qint64 dayOfPath = 0;
};

DebugLogState& state() {
    static DebugLogState s;
    return s;
}

LogFile& logFile() {
    static LogFile file;
    return file;
}

QString withTrailingSlash(const QString& folder) {
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

QString fallbackFolder() {
    return DataRoot::root() + QStringLiteral("/DebugFiles/");
}

QString configuredFolder() {
    if (IGeneralUtility::DebugPath().isEmpty() && !state().registryConsulted) {
        state().registryConsulted = true;
        const QString fromRegistry =
            RegistryStore::machine().readString(kDebugKey, QStringLiteral("DebugPath"));
        if (!fromRegistry.trimmed().isEmpty())
            IGeneralUtility::SetDebugPath(
                withTrailingSlash(DataRoot::toLocalPath(fromRegistry.trimmed())));
    }
    const QString folder = IGeneralUtility::DebugPath();
    return folder.isEmpty() ? fallbackFolder() : folder;
}

void sayOnStandardError(const QString& text) {
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
}

void setRefusal(const QString& refusal) {
    DebugLogState& s = state();
    if (refusal == s.refusal)
        return;
    s.refusal = refusal;
    if (s.refusalChanged && qApp)
        QMetaObject::invokeMethod(qApp, s.refusalChanged, Qt::QueuedConnection);
}

// Said at once, and once until a line goes in again: the debug log cannot say it itself.
void sayRefused(const QString& path) {
    if (!state().refusal.isEmpty())
        return;
    const QString refusal =
        QStringLiteral("The debug log cannot be written to '%1' (%2): its lines wait in memory, "
                       "and what still waits at the end is kept where this account can write")
            .arg(path, logFile().Refusal());
    sayOnStandardError(refusal);
    setRefusal(refusal);
}

// A folder that cannot be created is reported once; its lines then go to the fallback
// folder, so a timer that logs ten times a second never opens a box ten times a second.
QString usableFolder(const QString& folder) {
    if (IFileUtility::CreateFolder(folder))
        return folder;
    if (!state().foldersWarnedAbout.contains(folder)) {
        state().foldersWarnedAbout.insert(folder);
        const QString text = QStringLiteral("The Debug Files folder could not be created in '") +
                             folder + QStringLiteral("'!");
        sayOnStandardError(text);
        // The start-up goes on behind it (HeldErrorBoxes).
        if (HeldErrorBoxes::Holding())
            HeldErrorBoxes::Add(text);
        else
            MessageBox::show(text, MessageBox::Buttons::Ok, MessageBox::Icon::Exclamation);
    }
    if (folder != fallbackFolder() && IFileUtility::CreateFolder(fallbackFolder()))
        return fallbackFolder();
    return QString();
}

QString programFileName() {
    const QString exeName = IGeneralUtility::GetApplication().exeName;
    return exeName.isEmpty() ? QCoreApplication::applicationName() : exeName;
}

QString logFileIn(const QString& folder, const QDate& date) {
    return folder + programFileName() + QLatin1Char('.') +
           date.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".log");
}

// Read again at most every few milliseconds: reading them costs more than writing the line, and
// lines come by the thousand a second on a busy link.
QString memoryFigures() {
    constexpr qint64 kFreshMs = 10;
    static QElapsedTimer age;
    static QString figures;
    if (age.isValid() && age.elapsed() < kFreshMs)
        return figures;
    qint64 workingSet = 0;
    qint64 pageFile = 0;
    GetProcessMemoryUsage(workingSet, pageFile);
    figures = QLatin1Char(' ') + IGeneralUtility::PadLeft(QString::number(workingSet), 10) +
              QLatin1Char(' ') + IGeneralUtility::PadLeft(QString::number(pageFile), 10);
    age.start();
    return figures;
}

int levelFromSwitch(const QString& value) {
    if (value == QLatin1String("NORMAL") || value == QLatin1String("MEDIUM"))
        return kNormalLevel;
    if (value == QLatin1String("NONE") || value == QLatin1String("OFF"))
        return 0;
    return kMemoryLevel; // MAX, a bare switch, or anything else
}

// The platform's parts report through the log sink; their lines and errors land here.
[[maybe_unused]] const bool kSinkInstalled = [] {
    LogSink::Install([](const QString& text) { WriteDebugLog(text); },
                     [](const QString& action, const QString& description) {
                         ShowErrorMessage(action, description);
                     });
    return true;
}();

} // namespace

void WriteDebugLog(const QString& text, int level, IndentMode mode) {
    const int configured = IGeneralUtility::DebugLevel();
    if (configured == 0)
        return;
    if (configured != -1 && (level == dbmNormal ? kNormalLevel : level) > configured)
        return;

    DebugLogState& s = state();
    if (mode == bwOutdent)
        s.indent = std::max(0, s.indent - 1);
    else if (mode == bwResetIndent)
        s.indent = 0;

    const QString folder = configuredFolder();
    const qint64 localMs = LocalClock::nowMs();
    const qint64 day = LocalClock::floorDivide(localMs, LocalClock::kMsPerDay);
    if (s.path.isEmpty() || day != s.dayOfPath || folder != s.folderOfPath) {
        const QString usable = usableFolder(folder);
        if (usable.isEmpty())
            return;
        s.path = logFileIn(usable, LocalClock::dateOf(localMs));
        s.folderOfPath = folder;
        s.dayOfPath = day;
    }

    QString line = LocalClock::timeText(localMs);
    if (configured >= kMemoryLevel)
        line += memoryFigures();
    line +=
        QString(s.indent * 4, QLatin1Char(' ')) + QLatin1Char(' ') + text + QStringLiteral("\r\n");
    // A line the disk refused waits for the next write; the folder is looked at again then.
    if (logFile().Append(s.path, line.toUtf8())) {
        setRefusal(QString());
    } else {
        sayRefused(s.path);
        s.path.clear();
    }

    if (mode == bwIndent)
        ++s.indent;
}

void ResetDebugLogState() {
    logFile().Close();
    std::function<void()> changed = std::move(state().refusalChanged);
    state() = DebugLogState();
    state().refusalChanged = std::move(changed);
}

void FlushDebugLog() {
    logFile().Flush();
}

QString DebugLogRefusal() {
    return state().refusal;
}

void OnDebugLogRefusalChanged(std::function<void()> changed) {
    state().refusalChanged = std::move(changed);
}

void CloseDebugLog() {
    logFile().Close();
}

QString CurrentDebugLogFile() {
    if (IGeneralUtility::DebugLevel() == 0)
        return QString();
    return logFileIn(configuredFolder(), LocalClock::dateOf(LocalClock::nowMs()));
}

QString CommandLine() {
    QStringList parts;
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    for (const QString& argument : arguments) {
        if (!argument.contains(QLatin1Char(' '))) {
            parts << argument;
            continue;
        }
        // The shell took the quotes away: put them back round the value.
        const qsizetype equals = argument.indexOf(QLatin1Char('='));
        parts << (equals < 0 ? QLatin1Char('"') + argument + QLatin1Char('"')
                             : argument.left(equals + 1) + QLatin1Char('"') +
                                   argument.mid(equals + 1) + QLatin1Char('"'));
    }
    return parts.join(QLatin1Char(' '));
}

void InitialiseDebugSettings() {
    InitialiseDebugSettingsFrom(CommandLine());
}

void InitialiseDebugSettingsFrom(const QString& commandLine) {
    IGeneralUtility::SetApplication({IGeneralUtility::GetApplication().title,
                                     DataRoot::programFolder(),
                                     QCoreApplication::applicationName()});
    if (IGeneralUtility::DebugLevel() != 0)
        return;
    int level = 0;
    if (commandLine.contains(QLatin1String("/DEBUG"), Qt::CaseInsensitive)) {
        level = levelFromSwitch(
            GetParameterValue(commandLine.trimmed().toUpper(), QStringLiteral("/DEBUG")).toUpper());
    } else {
        level = RegistryStore::machine().readInt(kDebugKey, QStringLiteral("DebugMode"), 0);
    }
    IGeneralUtility::SetDebugLevel(level);
}

void GetProcessMemoryUsage(qint64& workingSet, qint64& pageFileUsage) {
    ISystemInfo::ProcessMemory(workingSet, pageFileUsage);
}

} // namespace bwGeneral
