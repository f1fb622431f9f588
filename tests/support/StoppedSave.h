#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// A save run in a child process (fork) that is killed (SIGKILL) right after a chosen step of a
// group of files replaced together, as a kill or a power cut ends a station's program there:
// nothing of the child runs after the step, no destructor and no clear-up.
namespace StoppedSave {

struct Stop {
    bool stopped = false; // false: the save ran to its end without reaching the step
    bool saved = false;   // when it ran to its end: what the save gave back
    QString step;         // the step it was killed after
};

// The files of the writer's own names in the folders (their paths): what saves left there.
QStringList leftIn(const QStringList& folders);

// The save, run in a child killed after the step-th step (the first is 1).
Stop run(int step, const std::function<bool()>& save);

// For every step in turn, from the first: prepare() sets the files up, the save runs stopped
// after the step, and check(step) looks at what the next start makes of it. The last round runs
// the save to its end (and checks it too, with an empty step). Gives the number of steps.
int atEveryStep(const std::function<void()>& prepare, const std::function<bool()>& save,
                const std::function<void(const Stop&)>& check);

// The same on a file system with hard links and again on one without (HardLinksRefused): the
// fewer number of steps of the two.
int atEveryStepWithAndWithoutHardLinks(const std::function<void()>& prepare,
                                       const std::function<bool()>& save,
                                       const std::function<void(const Stop&)>& check);

// A save stopped after each of its steps, with and without hard links, and each such stop then
// met by a next start (nextStart()) whose recovery is itself stopped after each of its own steps
// in turn, and apart from that refused each of its renames in turn (RenamesRefused). After such
// a recovery the files must be whole (whole(): every file old or every file new) or the group's
// record must still be in one of the folders; after one more start they must be whole with
// nothing of the writer's left in the folders. Gives the fewer number of save steps.
int atEveryStepOfSaveAndRecovery(const std::function<void()>& prepare,
                                 const std::function<bool()>& save,
                                 const std::function<void()>& nextStart,
                                 const std::function<bool()>& whole, const QStringList& folders);

// A save of a group of files as the tests of the ways to its folders run it.
struct GroupSave {
    std::function<void()> prepare; // the files set up old, in the folders as reached now
    std::function<bool()> save;
    std::function<void()> nextStart;
    std::function<bool()> isOld;
    std::function<bool()> isNew;
    std::function<QStringList()> folders; // the group's folders, each named once
    // False where the profile names a folder of the group by a whole path into the data root,
    // which moving the root leaves behind.
    bool rootMayMove = true;
};

// The save stopped after each of its steps, with and without hard links, its folders reached
// through a link to the data root (LinkedDataRoot) and the next start's by their real paths, and
// the other way round; the same through the root bound at a second path (BoundDataRoot), where
// the machine lets a process have mounts of its own (the ways it cannot are said and not run);
// and the next start once the root moved whole to another place (MovedDataRoot). Each way once
// with every folder there and once with each folder in turn away at the next start and back at
// the one after. After the starts the files are wholly old or
// wholly new, with nothing of the writer's left in the folders. A start with a folder away
// changes no other file in the other folders, and none of the writer's there either while a
// record of the group is among them. Gives the fewest number of save steps. Under a sanitizer
// only the first way runs (the others are said).
int atEveryStepByEveryPath(const GroupSave& group);

} // namespace StoppedSave
