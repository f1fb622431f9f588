#pragma once

#include <QString>

#include <functional>
#include <optional>

#include <sys/types.h>

// The files the safe writer makes for itself beside the files it replaces: new contents, kept old
// contents, the records of files replaced together and work files. Each carries a mark of this
// program and an id that no person or other program would give a file, so that a clear-up can
// tell them from every other file; nothing without the mark is ever taken for one of them.
// A writer holds its files locked while it needs them: a lock that another process can take
// means that whoever made the file is gone.
namespace WriterFiles {

enum class Kind { New, Old, Group, Work };

// "<path>.~tavrin-<kind>-<id>": a name beside the file that nothing holds yet.
QString besideName(const QString& path, Kind kind);
// "<folder>/.~tavrin-group-<id>": the record of a group of files replaced together.
QString recordName(const QString& folder);
// "<folder>/.~tavrin-work-<id>.<extension>": a work file that keeps its extension.
QString workName(const QString& folder, const QString& extension);
// The kind of a file name the writer gives, or nothing for any other name.
std::optional<Kind> kindOf(const QString& fileName);
// The name beside the same file with the same id as a name besideName() gave, of another kind:
// what a writer makes together with that file goes by it.
QString withIdOf(const QString& besideName, Kind kind);

// An open file whose lock the holder keeps; closed (and the lock given up) when it goes.
class Held {
public:
    Held() = default;
    explicit Held(int fd) : m_fd(fd) {}
    ~Held();
    Held(Held&& other) noexcept : m_fd(other.release()) {}
    Held& operator=(Held&& other) noexcept;
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;

    bool isHeld() const { return m_fd >= 0; }
    int fd() const { return m_fd; }
    int release();

private:
    int m_fd = -1;
};

// Makes a file under the first of the names given that nothing holds, and holds it locked; the
// descriptor is opened with the flags given (O_WRONLY or O_RDWR) and the name goes to path. An
// unheld result leaves the number of the error in error.
Held create(const std::function<QString()>& nextName, int flags, mode_t mode, QString& path,
            int& error);

// Whether the file's maker still holds it, taken by trying its lock.
enum class Use {
    Left,   // nobody holds it: the lock is now the caller's
    InUse,  // a running writer holds it
    Gone,   // there is no such file
    Unknown // it is no plain file, or its lock cannot be tried here
};
Use take(const QString& path, Held& held);

} // namespace WriterFiles
