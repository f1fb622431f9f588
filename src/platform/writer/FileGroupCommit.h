#pragma once

#include "FileGroupRecord.h"
#include "WriterFiles.h"

#include <QString>

#include <functional>
#include <vector>

// Puts the new contents of several files in place as one, so that a stop at any point (a kill,
// a power cut) leaves, after the next start, every file of the group old or every file new.
// Before the first file is replaced the group's record goes beside its files; each old file is
// kept under a second name (a hard link, or a flushed copy where the file system has none);
// then the new contents take their places one by one. A file that cannot take its place puts
// back those already replaced. Whoever finds a record whose writer is gone finishes its group
// the same way: the files still waiting take their places, or, once one was put back or cannot
// be replaced, every replaced file is put back.
class FileGroupCommit {
public:
    // Told after each step that a stop could follow; tests end the process there.
    using StepHook = std::function<void(const QString& step)>;
    static void setStepHook(StepHook hook);

    // The files whose new contents are written whole beside them.
    explicit FileGroupCommit(std::vector<FileGroupRecord::File> files);
    FileGroupCommit(const FileGroupCommit&) = delete;
    FileGroupCommit& operator=(const FileGroupCommit&) = delete;

    // From here on the group owns the new contents written beside the files: they take their
    // places or are removed. False, with the reason in error, when the files are as they were
    // (or, should putting them back fail too, when the record stays for the next start).
    bool commit(QString& error);

    // The group of the record at path finished or put back whole, when no running writer holds
    // it; its record and leftovers are then removed. A group that cannot be finished keeps its
    // record, and the debug log says why.
    static void recover(const QString& path);

private:
    FileGroupCommit(FileGroupRecord record, WriterFiles::Held primary);

    bool writeRecord(const QString& path, QString& error);
    bool keepOldContents(QString& error);
    bool putInPlace(QString& error);
    bool putBack(QString& error);
    void finishFromRecord();
    void finish();

    FileGroupRecord m_record;
    std::vector<WriterFiles::Held> m_records; // held while the group is put in place
};
