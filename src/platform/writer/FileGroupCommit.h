#pragma once

#include "FileGroupRecord.h"
#include "WriterFiles.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// Puts the new contents of several files in place as one, so that a stop at any point (a kill,
// a power cut) leaves, after the next start, every file of the group old or every file new.
// Each old file is first kept under a second name (a hard link, or a flushed copy where the file
// system has none); then the group's record goes beside its files; then the new contents take
// their places one by one, and the files the group drops go (only once all are in). A file that
// cannot take its place puts back those already replaced.
// Whoever finds a record whose writer is gone finishes its group the same way, step by step, so
// that a stop or a refusal during the recovery too leaves the record until the group is whole:
// the files still waiting take their places, or, once one was put back or cannot be replaced,
// every replaced file is put back. A file replaced or edited since the writer left it is never
// renamed or removed: its group is left as it is, with its record. So is a group one of whose
// folders is away (a share not mounted yet), until it is back; and a record that this
// installation did not sign (RecordKey) is never acted on.
class FileGroupCommit {
public:
    // Told after each step that a stop could follow; tests end the process there.
    using StepHook = std::function<void(const QString& step)>;
    static void setStepHook(StepHook hook);

    // The files whose new contents are written whole beside them (target and written), and
    // the files of their folders that go once they are in.
    explicit FileGroupCommit(std::vector<FileGroupRecord::File> files,
                             const QStringList& dropped = {});
    FileGroupCommit(const FileGroupCommit&) = delete;
    FileGroupCommit& operator=(const FileGroupCommit&) = delete;

    // From here on the group owns the new contents written beside the files: they take their
    // places or are removed. False, with the reason in error, when the files are as they were
    // (or, should putting them back fail too, when the record stays for the next start).
    bool commit(QString& error);

    // The group of the record at path finished or put back whole, when no running writer holds
    // it and every folder it names is one of the program's own (located, whatever its path is
    // now: records elsewhere are never acted on); its record and what it kept are then removed.
    // A group that cannot be made whole keeps its record, and the user is told which files and
    // why (StoppedSaveNotice).
    static void recover(const QString& path, const FileGroupRecord::FolderLocator& owned);

private:
    using File = FileGroupRecord::File;
    enum class State { Waiting, Replaced, PutBack, Changed };
    enum class Whole { Old, New, Neither };

    FileGroupCommit(FileGroupRecord record, WriterFiles::Held primary);

    State stateOf(const File& file) const;
    bool isAnotherFilesToo(const File& file) const;
    Whole whole() const;
    bool keepOldContents(QString& error);
    int keep(File& file);
    int keepLink(File& file);
    int keepByLink(File& file);
    int keepByCopy(File& file);
    bool writeRecord(const QString& path, QString& error);
    bool putInPlace(QString& error);
    bool putBack(QString& error);
    void removeDropped();
    void finishFromRecord();
    void finish();

    FileGroupRecord m_record;
    QString m_refusal;     // why the save is not to be begun at all
    QStringList m_records; // the records of the group that are there
    std::vector<WriterFiles::Held>
        m_held; // records and kept files, held while the group is put in place
};
