/*
 * Gathers where each LOG GO start's time went from two sources: the step records that a preloaded
 * library appends to one file per named process, and each traced thread's scheduler counts,
 * sampled from /proc just before every LOG GO. Environment and SetProcess register a process and
 * its record file. Before samples the threads. Read takes in the newly written lines as records.
 * Of then searches those records forward from the LOG GO, most steps starting their search where
 * an earlier one was seen, and step pairs each record with its thread's last sample before that
 * LOG GO. Describe prints one start, and Figures sums the starts of a case per leg.
 */
#include "LogGoLegs.h"

#include "BenchSupport.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <array>
#include <cstdio>

namespace {

// Nanoseconds to milliseconds, e.g. 1,500,000 ns gives 1.5.
double legMs(qint64 ns) {
    return double(ns) / 1e6;
}

// The steps of a start in their order, as printed.
struct StepName {
    // A pointer to a Start member lets Describe, Figures::Add and longestLeg walk every step the
    // same way.
    LogGoLegs::Step LogGoLegs::Start::*Member;
    const char* Name;
    const char* Thread;
};
// This order is both the printed order and the leg number in Figures (0 to 13); it need not be the
// order in time, which longestLeg finds for itself.
const std::array<StepName, 14> kSteps{{
    {&LogGoLegs::Start::MasterGot, "master got it", "its main thread"},
    {&LogGoLegs::Start::MasterSent, "sent it on", "its main thread"},
    {&LogGoLegs::Start::SlaveGot, "slave got it", "its main thread"},
    {&LogGoLegs::Start::HandedOn, "handed to its sound thread", "its main thread"},
    {&LogGoLegs::Start::FirstWrite, "first write", "the thread"},
    {&LogGoLegs::Start::Uncorked, "stream uncorked", "the thread"},
    {&LogGoLegs::Start::SinkResumed, "server resumed the sink", "the server's main thread"},
    {&LogGoLegs::Start::SinkRendered, "sink rendered again", "the sink's thread"},
    {&LogGoLegs::Start::ToneRendered, "sink rendered the tone", "the sink's thread"},
    {&LogGoLegs::Start::Requested, "server asked for more", "the server's main thread"},
    {&LogGoLegs::Start::Asked, "request reached the stream", "the thread"},
    {&LogGoLegs::Start::SecondWrite, "second write", "the thread"},
    {&LogGoLegs::Start::RanDry, "server said it ran dry", "the server's main thread"},
    {&LogGoLegs::Start::ToneQuiet, "sink went quiet", "the sink's thread"},
}};

// An unseen step prints as "name: -". Otherwise it prints its time after the LOG GO, e.g. a step
// 3,200,000 ns after goNs prints "first write 3.20". The thread's figures are added only when
// RanNs is known (not negative).
QString stepText(const StepName& name, const LogGoLegs::Step& step, qint64 goNs) {
    if (step.Ns == 0)
        return QStringLiteral("%1: -").arg(QLatin1String(name.Name));
    QString text =
        QStringLiteral("%1 %2").arg(QLatin1String(name.Name)).arg(legMs(step.Ns - goNs), 0, 'f', 2);
    if (step.RanNs >= 0)
        text += QStringLiteral(" (%1 ran %2, waited %3 for a CPU)")
                    .arg(QLatin1String(name.Thread))
                    .arg(legMs(step.RanNs), 0, 'f', 2)
                    .arg(legMs(step.WaitedNs), 0, 'f', 2);
    return text;
}

// In schedstat the first field is the thread's time on a CPU and the second its time waiting for
// one, both in ns. Gives false, with the outputs untouched, when the file cannot be opened or has
// fewer than two fields.
bool readStanding(qint64 pid, int tid, qint64& runNs, qint64& waitNs) {
    QFile file(QStringLiteral("/proc/%1/task/%2/schedstat").arg(pid).arg(tid));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> fields = file.readAll().split(' ');
    if (fields.size() < 2)
        return false;
    runNs = fields[0].toLongLong();
    waitNs = fields[1].trimmed().toLongLong();
    return true;
}

// The thread the sound server client runs on, by the name the program gives it or the client
// library's own.
int engineThread(qint64 pid) {
    // Takes the first thread with either name; 0 when none has that name yet, and stand ignores a
    // tid of 0.
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString& tid : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks + QLatin1Char('/') + tid + QStringLiteral("/comm"));
        if (!comm.open(QIODevice::ReadOnly))
            continue;
        const QByteArray name = comm.readAll().trimmed();
        if (name == "AudioOutput" || name == "threaded-ml")
            return tid.toInt();
    }
    return 0;
}

// The longest stretch between two steps seen, in the order they were taken.
QString longestLeg(const LogGoLegs::Start& start, qint64 goNs) {
    // Seeded with the LOG GO itself so that the first leg runs from it; unseen steps (Ns 0) are
    // left out.
    std::vector<std::pair<qint64, QString>> seen{{goNs, QStringLiteral("the LOG GO")}};
    for (const StepName& name : kSteps)
        if ((start.*name.Member).Ns != 0)
            seen.emplace_back((start.*name.Member).Ns, QLatin1String(name.Name));
    if (start.HeardNs)
        seen.emplace_back(start.HeardNs, QStringLiteral("heard"));
    if (seen.size() < 2)
        return QStringLiteral("no step seen");
    // Sorting by time places steps taken out of the listed order where they happened; stable, so
    // equal times keep the listed order.
    std::stable_sort(seen.begin(), seen.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // Starts at the first gap; the strict > keeps the earliest of equal gaps. E.g. times 0, 2, 7,
    // 8 ms give gaps 2, 5, 1, so the second leg of 5.00 ms is named.
    size_t longest = 1;
    for (size_t n = 1; n < seen.size(); ++n)
        if (seen[n].first - seen[n - 1].first > seen[longest].first - seen[longest - 1].first)
            longest = n;
    return QStringLiteral("longest leg: %1 to %2, %3 ms")
        .arg(seen[longest - 1].second, seen[longest].second)
        .arg(legMs(seen[longest].first - seen[longest - 1].first), 0, 'f', 2);
}

} // namespace

LogGoLegs::LogGoLegs(QString folder) : m_folder(std::move(folder)) {}

QProcessEnvironment LogGoLegs::Environment(const QString& name) {
    Process& process = m_processes[name];
    // Records go to <folder>/<name>.legs, the path the preloaded library is told through
    // LOGGO_LEGS.
    process.File = m_folder + QLatin1Char('/') + name + QStringLiteral(".legs");
    QProcessEnvironment environment;
    // The environment holds only these two entries; LOGGO_LEGS_LIBRARY comes from the build.
    environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(LOGGO_LEGS_LIBRARY));
    environment.insert(QStringLiteral("LOGGO_LEGS"), process.File);
    return environment;
}

void LogGoLegs::SetProcess(const QString& name, qint64 pid) {
    // operator[] adds the name if Environment never did, with an empty File that Read then cannot
    // open and skips.
    m_processes[name].Pid = pid;
}

QString LogGoLegs::ServerOf(const QByteArray& sink) {
    return QStringLiteral("server-") + QString::fromLatin1(sink);
}

// "<side>slave<n>" of either side; not its machine's server.
bool LogGoLegs::isSlave(const QString& name) {
    // Strips a "bare" prefix so that "bareslave3" and "slave3" both match, while "server-slave3"
    // does not.
    const QStringView sideless = QStringView(name).startsWith(QLatin1String("bare"))
                                     ? QStringView(name).mid(4)
                                     : QStringView(name);
    return sideless.startsWith(QLatin1String("slave"));
}

void LogGoLegs::stand(qint64 pid, int tid) {
    Standing standing;
    // A thread not yet found (tid 0) or whose counts cannot be read adds no sample, so its steps
    // keep RanNs at -1.
    if (tid == 0 || !readStanding(pid, tid, standing.RunNs, standing.WaitNs))
        return;
    standing.Ns = BenchSupport::steadyNs();
    // Samples pile up per thread over every LOG GO; step picks the one that belongs to its LOG GO
    // by time.
    m_before[tid].push_back(standing);
}

void LogGoLegs::Before() {
    for (auto& [name, process] : m_processes) {
        if (process.Pid == 0)
            continue;
        // The main thread's tid is the pid. A server's sink threads are known only once Read has
        // seen its render or loud records, so they are sampled only from the LOG GO after that.
        stand(process.Pid, int(process.Pid));
        for (const int tid : process.SinkThread)
            stand(process.Pid, tid);
        if (isSlave(name)) {
            // Looked up until found, then kept for later LOG GOs.
            if (process.EngineTid == 0)
                process.EngineTid = engineThread(process.Pid);
            stand(process.Pid, process.EngineTid);
        }
    }
}

void LogGoLegs::Read() {
    for (auto& [name, process] : m_processes) {
        QFile file(process.File);
        // Reopened each time and read from past what was already taken; a file not yet written is
        // tried again on the next Read.
        if (!file.open(QIODevice::ReadOnly) || !file.seek(process.Read))
            continue;
        const QByteArray more = file.readAll();
        process.Read += more.size();
        process.Partial += more;
        qsizetype end;
        // Only whole lines are taken; a line still being written waits in Partial until its line
        // end arrives.
        while ((end = process.Partial.indexOf('\n')) >= 0) {
            take(process, process.Partial.left(end));
            process.Partial.remove(0, end + 1);
        }
    }
}

void LogGoLegs::take(Process& process, const QByteArray& line) {
    const QList<QByteArray> words = line.split(' ');
    // "sink <pointer> <name>" maps a server's sink name to its pointer; a later line for the same
    // name replaces it.
    if (words.value(0) == "sink") {
        process.SinkOfName.insert(words.value(2), words.value(1));
        return;
    }
    // Other lines hold kind, ns, tid, run ns and wait ns, then the rest; shorter lines are
    // dropped, and a field that is not a number reads as 0.
    if (words.size() < 5)
        return;
    Record record{words[0],
                  words[1].toLongLong(),
                  words[2].toInt(),
                  words[3].toLongLong(),
                  words[4].toLongLong(),
                  words.mid(5)};
    // render and loud records show which thread renders the sink named in their first rest word;
    // Before samples those threads.
    if (record.Kind == "render" || record.Kind == "loud")
        process.SinkThread.insert(record.Rest.value(0), record.Tid);
    process.Records.push_back(std::move(record));
}

const LogGoLegs::Process* LogGoLegs::process(const QString& name) const {
    const auto found = m_processes.find(name);
    return found == m_processes.end() ? nullptr : &found->second;
}

const LogGoLegs::Record* LogGoLegs::first(const QString& processName, const char* kind,
                                          qint64 fromNs, const QList<QByteArray>& rest) const {
    const Process* noted = process(processName);
    // A fromNs of 0 means the step this search follows was not seen, so every step chained after
    // an unseen one stays unseen too.
    if (!noted || fromNs == 0)
        return nullptr;
    for (const Record& record : noted->Records) {
        // The first match in file order whose rest begins with rest, e.g. {sink, "0"}.
        if (record.Ns >= fromNs && record.Kind == kind && record.Rest.mid(0, rest.size()) == rest)
            return &record;
    }
    return nullptr;
}

LogGoLegs::Step LogGoLegs::step(const Record* record, qint64 goNs) const {
    if (!record)
        return {};
    Step step{record->Ns};
    const auto standings = m_before.find(record->Tid);
    // Without a sample of this thread, or without counts in the record, the step keeps only its
    // time.
    if (standings == m_before.end() || record->RunNs < 0)
        return step;
    // Sampled in order: the last before this LOG GO, not one before the other side's.
    const Standing* before = nullptr;
    // Samples are stored in time order, so the loop ends on the latest at or before goNs.
    for (const Standing& standing : *standings)
        if (standing.Ns <= goNs)
            before = &standing;
    if (before) {
        // Both counts are cumulative, e.g. 10,000,000 ns at the sample and 14,500,000 at the
        // record give RanNs 4,500,000 (4.50 ms).
        step.RanNs = record->RunNs - before->RunNs;
        step.WaitedNs = record->WaitNs - before->WaitNs;
    }
    return step;
}

const LogGoLegs::Record* LogGoLegs::sentTo(const QString& master, const QByteArray& local,
                                           qint64 fromNs) const {
    const Process* noted = process(master);
    // An empty local means the slave's "got" record carried no address.
    if (!noted || local.isEmpty())
        return nullptr;
    for (const Record& record : noted->Records)
        if (record.Ns >= fromNs && record.Kind == "sent" && record.Rest.value(1) == local)
            return &record;
    return nullptr;
}

LogGoLegs::Start LogGoLegs::Of(const QString& side, int n, qint64 goNs, qint64 engineNs,
                               qint64 heardNs) const {
    // n counts from 0: side "bare" with n 0 gives "bareslave1".
    const QString slave = side + QStringLiteral("slave%1").arg(n + 1);
    Start start;
    start.EngineNs = engineNs;
    start.HeardNs = heardNs;
    start.MasterGot = step(first(side + QStringLiteral("master"), "got", goNs), goNs);
    const Record* slaveGot = first(slave, "got", goNs);
    start.SlaveGot = step(slaveGot, goNs);
    // The master's link to this slave is the slave's own link seen from the other end.
    if (slaveGot)
        start.MasterSent =
            step(sentTo(side + QStringLiteral("master"), slaveGot->Rest.value(0), goNs), goNs);
    // The first lock after the slave got the line; its first rest word is when the lock was taken,
    // kept for Describe.
    const Record* asked = first(slave, "lock", start.SlaveGot.Ns);
    start.HandedOn = step(asked, goNs);
    start.LockAcquiredNs = asked ? asked->Rest.value(0).toLongLong() : 0;
    // A cork record whose first rest word is "0" is the uncork.
    start.Uncorked = step(first(slave, "cork", start.SlaveGot.Ns, {"0"}), goNs);
    // Past the first write: the server's next request, its way to the stream's callback, and the
    // write that answers it; where that comes late, the stream runs dry.
    start.FirstWrite = step(first(slave, "write", start.SlaveGot.Ns), goNs);

    // Each side's slave n plays to the sink of the program slave n, on that machine's server.
    const QByteArray sinkName = QStringLiteral("slave%1").arg(n + 1).toLatin1();
    // Both sides' slave n use the sink "slave<n+1>" on the server "server-slave<n+1>".
    const QString server = ServerOf(sinkName);
    const Process* serverProcess = process(server);
    const QByteArray sink =
        serverProcess ? serverProcess->SinkOfName.value(sinkName) : QByteArray();
    // Without the server's sink line, every server step stays unseen and prints as "-".
    if (sink.isEmpty())
        return start;
    // The server resumes a sink, and renders it again, for other streams too (a recorder that
    // connects): only what follows the uncork is this start's.
    start.SinkResumed = step(first(server, "suspend", start.Uncorked.Ns, {sink, "0"}), goNs);
    // Searched from the LOG GO, not from the uncork.
    start.ToneRendered = step(first(server, "loud", goNs, {sink}), goNs);
    // A sink that was already rendering when the stream started renders the tone without a pause.
    const Step rendered = step(first(server, "render", start.Uncorked.Ns, {sink}), goNs);
    // Kept only when not after the tone; when the tone went unseen (Ns 0), no render passes this
    // test.
    if (rendered.Ns != 0 && rendered.Ns <= start.ToneRendered.Ns)
        start.SinkRendered = rendered;
    // The request is searched from the first write, the stream's "asked" from the request, and the
    // second write from that.
    start.Requested = step(first(server, "request", start.FirstWrite.Ns), goNs);
    start.Asked = step(first(slave, "asked", start.Requested.Ns), goNs);
    start.SecondWrite = step(first(slave, "write", start.Asked.Ns), goNs);
    start.RanDry = step(first(server, "underflow", start.FirstWrite.Ns), goNs);
    start.ToneQuiet = step(first(server, "quiet", start.ToneRendered.Ns, {sink}), goNs);
    return start;
}

QString LogGoLegs::Describe(const Start& start, qint64 goNs) {
    QStringList steps;
    for (const StepName& name : kSteps) {
        steps << stepText(name, start.*name.Member, goNs);
        // The lock remark follows HandedOn's own text, as the time from the hand-over to the lock.
        if (name.Member == &Start::HandedOn && start.LockAcquiredNs != 0)
            steps.last() += QStringLiteral(", its lock %1 later")
                                .arg(legMs(start.LockAcquiredNs - start.HandedOn.Ns), 0, 'f', 2);
    }
    steps << QStringLiteral("engine's first frame %1")
                 .arg(start.EngineNs ? QString::number(legMs(start.EngineNs - goNs), 'f', 2)
                                     : QStringLiteral("-"));
    steps << QStringLiteral("heard %1")
                 .arg(start.HeardNs ? QString::number(legMs(start.HeardNs - goNs), 'f', 2)
                                    : QStringLiteral("-"));
    // The longest leg always comes last.
    return steps.join(QStringLiteral("; ")) + QStringLiteral("; ") + longestLeg(start, goNs);
}

void LogGoLegs::Figures::Add(const Start& start, qint64 goNs) {
    // leg advances for unseen steps too, so each list stays tied to its step; the counts printed
    // per leg can differ.
    int leg = 0;
    for (const StepName& name : kSteps) {
        const Step& step = start.*name.Member;
        if (step.Ns != 0)
            m_legs[leg].push_back(legMs(step.Ns - goNs));
        ++leg;
    }
    if (start.EngineNs)
        m_legs[leg].push_back(legMs(start.EngineNs - goNs));
    ++leg;
    if (start.HeardNs)
        m_legs[leg].push_back(legMs(start.HeardNs - goNs));
}

void LogGoLegs::Figures::Print(const char* indent) const {
    QStringList legs;
    // The map is ordered by leg, so legs print in step order with engine and heard last; a leg no
    // start saw is absent.
    for (const auto& [leg, values] : m_legs) {
        const BenchSupport::Spread spread = BenchSupport::spreadOf(values);
        // Leg 14 is the engine's first frame and leg 15 the onset heard.
        const char* name = leg < int(kSteps.size())    ? kSteps[size_t(leg)].Name
                           : leg == int(kSteps.size()) ? "engine's first frame"
                                                       : "heard";
        legs << QStringLiteral("%1 %2 / %3 (%4)")
                    .arg(QLatin1String(name))
                    .arg(spread.Median, 0, 'f', 2)
                    .arg(spread.Max, 0, 'f', 2)
                    .arg(values.size());
    }
    std::printf("%seach step from the LOG GO, median / max ms (starts seen): %s\n", indent,
                qPrintable(legs.join(QStringLiteral("; "))));
}
