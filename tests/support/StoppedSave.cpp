/*
 * Runs a save in forked children, each killed with SIGKILL right after the step-th step that
 * FileGroupCommit's step hook reports, and checks what the next start makes of the files. run() is
 * one such round, and atEveryStep() counts the step up from 1 until the save runs to its end. The
 * other entry points repeat this without hard links, with the recovery itself stopped or its
 * renames refused, and across the ways of reaching the data root. Child and parent share one pipe,
 * on which the child writes the step's name just before it is killed.
 */
#include "StoppedSave.h"

#include "BoundDataRoot.h"
#include "FileGroupCommit.h"
#include "HardLinksRefused.h"
#include "LinkedDataRoot.h"
#include "MovedDataRoot.h"
#include "RenamesRefused.h"
#include "ReportedLines.h"
#include "SanitizerBuild.h"
#include "TestFiles.h"
#include "WriterFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <limits>
#include <optional>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace StoppedSave {
namespace {

// 30 seconds for each wait on the pipe.
constexpr int kChildMs = 30000;
// Bounds every loop, so a save that never ends still lets the test finish.
constexpr int kMostSteps = 200;
// Passed as a step, the hook's count never reaches it, so the child runs its work to the end: a
// start in a child of its own.
constexpr int kNeverStopped = std::numeric_limits<int>::max();

// With step 3, the hook returns on steps 1 and 2 and kills the child on step 3. If the save ends
// sooner, _exit skips destructors and exit handlers, and the exit code carries what the save gave.
[[noreturn]] void runChild(int step, const std::function<bool()>& save, int report) {
    int reached = 0;
    FileGroupCommit::setStepHook([&](const QString& name) {
        if (++reached < step)
            return;
        const QByteArray text = name.toUtf8();
        (void)::write(report, text.constData(), size_t(text.size()));
        ::raise(SIGKILL);
    });
    const bool saved = save();
    ::_exit(saved ? 0 : 1);
}

// What the child wrote before its pipe closed; false when it took too long (it is killed).
bool readReport(int fd, pid_t child, QByteArray& report) {
    pollfd waiting{fd, POLLIN, 0};
    char buffer[512];
    for (;;) {
        // A timeout kills the child and gives false. A read of 0 (end of file) or an error ends
        // the report.
        if (::poll(&waiting, 1, kChildMs) <= 0) {
            ::kill(child, SIGKILL);
            return false;
        }
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got <= 0)
            return true;
        report.append(buffer, got);
    }
}

} // namespace

// Lists hidden files too, sorted by name within each folder and in the folders' order. Callers
// compare the joined lists as strings, so the order matters.
QStringList leftIn(const QStringList& folders) {
    QStringList found;
    for (const QString& folder : folders) {
        for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
            if (WriterFiles::kindOf(name))
                found.append(folder + '/' + name);
        }
    }
    return found;
}

Stop run(int step, const std::function<bool()>& save) {
    int pipe[2];
    if (::pipe(pipe) != 0) {
        ADD_FAILURE() << "no pipe";
        return {};
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe[0]);
        runChild(step, save, pipe[1]);
    }
    ::close(pipe[1]);
    QByteArray report;
    // If fork failed, nothing is read and inTime is false.
    const bool inTime = child > 0 && readReport(pipe[0], child, report);
    ::close(pipe[0]);
    int status = 0;
    if (child > 0)
        ::waitpid(child, &status, 0);
    EXPECT_TRUE(inTime) << "the save did not end";
    Stop stop;
    // A child killed by the timeout in readReport also ends by SIGKILL, with an empty step.
    stop.stopped = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    stop.saved = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    stop.step = QString::fromUtf8(report);
    return stop;
}

// If steps 1 to 4 stop the save and step 5 runs it to its end, the save has 4 steps and 4 is
// returned.
int atEveryStep(const std::function<void()>& prepare, const std::function<bool()>& save,
                const std::function<void(const Stop&)>& check) {
    for (int step = 1; step <= kMostSteps; ++step) {
        prepare();
        const Stop stop = run(step, save);
        SCOPED_TRACE(stop.stopped ? "killed after " + stop.step.toStdString()
                                  : std::string("run to its end"));
        check(stop);
        if (!stop.stopped)
            return step - 1;
    }
    ADD_FAILURE() << "the save never ended";
    return kMostSteps;
}

int atEveryStepWithAndWithoutHardLinks(const std::function<void()>& prepare,
                                       const std::function<bool()>& save,
                                       const std::function<void(const Stop&)>& check) {
    int fewest = kMostSteps;
    for (const bool hardLinks : {true, false}) {
        SCOPED_TRACE(hardLinks ? "with hard links" : "without hard links");
        // Only the second pass holds a HardLinksRefused, alive for all its rounds.
        const std::optional<HardLinksRefused> noLinks =
            hardLinks ? std::nullopt : std::make_optional<HardLinksRefused>();
        fewest = std::min(fewest, atEveryStep(prepare, save, check));
    }
    return fewest;
}

namespace {

// True when any writer's file left is of the Group kind.
bool recordIn(const QStringList& folders) {
    const QStringList left = leftIn(folders);
    return std::any_of(left.cbegin(), left.cend(), [](const QString& path) {
        return WriterFiles::kindOf(QFileInfo(path).fileName()) == WriterFiles::Kind::Group;
    });
}

// After a recovery that did not run its course: whole, or the record is there for the next one;
// and the next start makes the files whole and leaves nothing.
void expectMendedByTheNextStart(const std::function<void()>& nextStart,
                                const std::function<bool()>& whole, const QStringList& folders) {
    EXPECT_TRUE(whole() || recordIn(folders)) << "mixed without a record";
    // Catches what the start reports, so that a failure shows it.
    const ReportedLines reported;
    nextStart();
    EXPECT_TRUE(whole()) << "mixed after a start: " << reported.text().toStdString();
    EXPECT_EQ(leftIn(folders).join(' ').toStdString(), "") << reported.text().toStdString();
}

// The recoveries of a save stopped after the step-th step.
void recoveriesAfter(int step, const std::function<void()>& prepare,
                     const std::function<bool()>& save, const std::function<void()>& nextStart,
                     const std::function<bool()>& whole, const QStringList& folders) {
    // Each recovery changes the files, so the setup and the save stopped at the same step are run
    // again before every try. If the save no longer stops there, both loops end.
    const auto stopSave = [&] {
        prepare();
        const bool stopped = run(step, save).stopped;
        EXPECT_TRUE(stopped) << "the save ran past the step this time";
        return stopped;
    };
    for (int recoveryStep = 1; recoveryStep <= kMostSteps && stopSave(); ++recoveryStep) {
        // The recovery runs in a child killed after its own recoveryStep. Returning true leaves
        // only the exit status to tell whether it ran.
        const Stop recovery = run(recoveryStep, [&] {
            nextStart();
            return true;
        });
        SCOPED_TRACE(recovery.stopped ? "recovery killed after " + recovery.step.toStdString()
                                      : std::string("recovery run to its end"));
        expectMendedByTheNextStart(nextStart, whole, folders);
        if (!recovery.stopped)
            break;
    }
    // This recovery runs in this process with its rename-th rename refused. The loop ends once the
    // recovery makes fewer renames than that.
    for (int rename = 1; rename <= kMostSteps && stopSave(); ++rename) {
        SCOPED_TRACE("rename " + std::to_string(rename) + " of the recovery refused");
        bool refused = false;
        {
            // The inner scope ends the refusal before the mending start, whose renames must go
            // through.
            const RenamesRefused refusing(rename);
            nextStart();
            refused = refusing.refused();
        }
        expectMendedByTheNextStart(nextStart, whole, folders);
        if (!refused)
            break;
    }
}

} // namespace

// Each stopped save is checked by itself and then by each of the recoveries that recoveriesAfter
// runs. A save that never ends gives 200.
int atEveryStepOfSaveAndRecovery(const std::function<void()>& prepare,
                                 const std::function<bool()>& save,
                                 const std::function<void()>& nextStart,
                                 const std::function<bool()>& whole, const QStringList& folders) {
    int fewest = kMostSteps;
    for (const bool hardLinks : {true, false}) {
        SCOPED_TRACE(hardLinks ? "with hard links" : "without hard links");
        const std::optional<HardLinksRefused> noLinks =
            hardLinks ? std::nullopt : std::make_optional<HardLinksRefused>();
        int step = 1;
        for (; step <= kMostSteps; ++step) {
            prepare();
            const Stop stop = run(step, save);
            SCOPED_TRACE(stop.stopped ? "save killed after " + stop.step.toStdString()
                                      : std::string("save run to its end"));
            expectMendedByTheNextStart(nextStart, whole, folders);
            if (!stop.stopped)
                break;
            recoveriesAfter(step, prepare, save, nextStart, whole, folders);
        }
        fewest = std::min(fewest, step - 1);
    }
    return fewest;
}

namespace {

// How a save or a start reaches the data root: by its real path, through a link to it, bound
// at a second path (in a child process of its own mount namespace), or moved whole to another
// place (a start only).
enum class Reach { RealPath, Link, Bind, Moved };

// How the save reaches the data root, and how the next start does.
struct Way {
    const char* name;
    Reach save;
    Reach start;
};
// Under a sanitizer only the first way runs.
constexpr Way kWays[] = {
    {"saved through a link, started by the real path", Reach::Link, Reach::RealPath},
    {"saved by the real path, started through a link", Reach::RealPath, Reach::Link},
    {"saved through a bind mount, started by the real path", Reach::Bind, Reach::RealPath},
    {"saved by the real path, started through a bind mount", Reach::RealPath, Reach::Bind},
    {"saved by the real path, started once the folder moved", Reach::RealPath, Reach::Moved}};

// What runs while a start reaches the data root its way.
class Reaching {
public:
    // The link is switched for the start's way at construction. A MovedDataRoot is held for as
    // long as this object lives.
    Reaching(Reach reach, const LinkedDataRoot& linked, const BoundDataRoot& bound)
        : m_reach(reach), m_bound(bound) {
        linked.use(reach == Reach::Link);
        if (reach == Reach::Moved)
            m_moved.emplace();
    }

    void run(const std::function<void()>& start) const {
        if (m_reach != Reach::Bind) {
            start();
            return;
        }
        // Per the header, a bind mount is entered in a child process of its own mount namespace,
        // so the start runs in a child that is never stopped. saved is true only when it entered
        // the mount and ran to its end.
        const Stop whole = StoppedSave::run(kNeverStopped, [&] {
            QString why;
            if (!m_bound.enter(&why)) {
                std::fprintf(stderr, "%s\n", why.toLocal8Bit().constData());
                return false;
            }
            start();
            return true;
        });
        EXPECT_TRUE(whole.saved) << "the start through the bind mount did not run";
    }

private:
    Reach m_reach;
    const BoundDataRoot& m_bound;
    std::optional<MovedDataRoot> m_moved;
};

// The files in the folders that are not the writer's, with their bytes.
QMap<QString, QByteArray> othersIn(const QStringList& folders) {
    QMap<QString, QByteArray> found;
    for (const QString& folder : folders) {
        for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
            if (!WriterFiles::kindOf(name))
                found.insert(folder + '/' + name, TestFiles::read(folder + '/' + name));
        }
    }
    return found;
}

// A start while the folder is away (renamed beside itself), then the folder back in its place.
void startWithFolderAway(const GroupSave& group, const QString& folder, const Reaching& reaching) {
    // Everything is recorded from the folders that stay, before the folder goes away.
    QStringList present = group.folders();
    present.removeAll(folder);
    const QStringList writers = leftIn(present);
    const bool recorded = recordIn(present);
    const QMap<QString, QByteArray> others = othersIn(present);
    const QString away = folder + ".away";
    ASSERT_TRUE(QDir().rename(folder, away)) << folder.toStdString();
    const ReportedLines reported;
    reaching.run(group.nextStart);
    EXPECT_TRUE(othersIn(present) == others) << reported.text().toStdString();
    // Only while a record of the group is among the folders that stay must the writer's files
    // there stay exactly as they were.
    if (recorded) {
        EXPECT_EQ(leftIn(present).join(' ').toStdString(), writers.join(' ').toStdString())
            << "a group's files went while one of its folders was away: "
            << reported.text().toStdString();
    }
    // The start may have made the folder anew; it must have left it empty.
    if (QFileInfo::exists(folder)) {
        // rmdir fails on a folder that is not empty, so this checks that the start wrote nothing
        // into a folder it made anew.
        ASSERT_TRUE(QDir().rmdir(folder)) << "written into while away: " << folder.toStdString();
    }
    ASSERT_TRUE(QDir().rename(away, folder));
}

} // namespace

int atEveryStepByEveryPath(const GroupSave& group) {
    const LinkedDataRoot linked;
    const BoundDataRoot bound;
    QString unbound;
    // When bind mounts are not available, unbound receives the reason, which is printed for each
    // skipped way.
    const bool bindMounts = BoundDataRoot::available(unbound);
    int fewest = kMostSteps;
    for (const Way& way : kWays) {
        SCOPED_TRACE(way.name);
        // A sanitizer slows every step several times over: there one way, which takes the save
        // and its recovery through the same steps as the others, stands for them all.
        if (SanitizerBuild::kActive && &way != &kWays[0]) {
            std::printf("Not run under a sanitizer (%s): the way before it takes the same steps\n",
                        way.name);
            continue;
        }
        if (!bindMounts && (way.save == Reach::Bind || way.start == Reach::Bind)) {
            std::printf("Not run here (%s): %s\n", way.name, unbound.toLocal8Bit().constData());
            continue;
        }
        if (way.start == Reach::Moved && !group.rootMayMove)
            continue;
        // The save itself runs inside the child that run() forks, so entering the bind mount
        // affects only that child.
        const auto save = [&] {
            QString why;
            if (way.save == Reach::Bind && !bound.enter(&why)) {
                std::fprintf(stderr, "%s\n", why.toLocal8Bit().constData());
                return false;
            }
            return group.save();
        };
        const qsizetype folders = group.folders().size();
        // -1 means every folder is there; 0 to folders - 1 sends that folder away at the first
        // start.
        for (qsizetype away = -1; away < folders; ++away) {
            SCOPED_TRACE(away < 0
                             ? std::string("every folder there")
                             : "folder " + std::to_string(away + 1) + " away at the first start");
            const int steps = atEveryStepWithAndWithoutHardLinks(
                [&] {
                    linked.use(way.save == Reach::Link);
                    group.prepare();
                },
                save,
                [&](const Stop& stop) {
                    // Made after the save, so the start's link choice replaces the save's; it ends
                    // with the check, which releases any moved root.
                    const Reaching reaching(way.start, linked, bound);
                    if (away >= 0)
                        startWithFolderAway(group, group.folders().at(away), reaching);
                    const ReportedLines reported;
                    // With a folder away, this is the second start, made with the folder back in
                    // place.
                    reaching.run(group.nextStart);
                    EXPECT_TRUE(group.isOld() || group.isNew()) << reported.text().toStdString();
                    // A save that ran to its end must have given true and left the files new.
                    EXPECT_TRUE(stop.stopped || (stop.saved && group.isNew()));
                    EXPECT_EQ(leftIn(group.folders()).join(' ').toStdString(), "")
                        << reported.text().toStdString();
                });
            fewest = std::min(fewest, steps);
        }
    }
    // Drops the link so that it does not outlast this call.
    linked.use(false);
    return fewest;
}

} // namespace StoppedSave
