#pragma once

#include "ContentHash.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

// What a group of files replaced together is made of, written beside its files once every old
// content is kept aside and before the first file is replaced, so that a stop at any point can
// be finished or undone from it. The primary record, in the folder of the group's first file,
// says that the group was begun; a copy in each other folder of the group tells that folder's
// clear-up which files are the group's and where the primary lies. It names each file the
// writer made by what the file was when the writer left it, so that a recovery never takes a
// file replaced or edited since for one of its own.
struct FileGroupRecord {
    // Which file stands at a name: another file, or the same one written to, differs.
    struct Made {
        quint64 device = 0;
        quint64 inode = 0;
        qint64 size = 0;
        qint64 modifiedNs = 0;
        // Any write dates it anew, whatever the modification time is set back to afterwards
        // (touch -r, rsync -t); so does a rename or a link of the file.
        qint64 changedNs = 0;
        qint64 bornNs = 0; // 0 where the file system keeps no birth time

        // A plain file or a link at the path (a link is not followed), or nothing.
        static std::optional<Made> at(const QString& path);
        static std::optional<Made> ofOpen(int fd);
        // The very file, untouched since its stamp.
        bool operator==(const Made&) const = default;
        // The same file with what it held when stamped, where the writer's own renames or links
        // since may have dated its change anew: they change nothing else of it.
        bool holdsWhatItHeld(const Made& stamped) const;
    };

    // The folder the primary record was written in, as it was: another folder at its path (a
    // share not mounted yet, a folder made anew meanwhile) is not where the group began.
    struct Folder {
        quint64 device = 0;
        quint64 inode = 0;
        qint64 bornNs = 0;
        // The file system's own identity (FileSystemIdentity); 0 where it has none, or in an
        // earlier record.
        quint64 fileSystem = 0;

        static std::optional<Folder> at(const QString& path);
        // As it stands now, within one run.
        bool operator==(const Folder&) const = default;
        // The folder it was, as a later start sees it: a restart may give the same disk another
        // device number (an image on another loop device, a USB or NVMe disk, an LVM volume, a
        // btrfs subvolume, a network share), so the inode and birth time tell it, on the file
        // system of the same identity where both sides have one. Another file system with the
        // same inode and birth (a btrfs snapshot, a copy of an image) is another folder; where
        // neither an identity nor a birth time tells, only the same device number does.
        bool isNowAt(const Folder& now) const;
    };

    struct File {
        QString target;  // the file replaced
        QString written; // its new content, beside it until it takes its place
        QString kept;    // its old content while the group is put in place; empty when new
        Made writtenMade;
        std::optional<Made> oldMade;  // the target before the group; none when new to it
        std::optional<Made> keptMade; // what its old content was kept in
        // What the new content holds (ContentHash): once it took the target's place, its stamp
        // alone cannot tell it from an edit in place. Empty in an earlier record.
        QByteArray writtenHash;
        // Not in the record: the hash its writer took of the new content as it wrote it.
        std::optional<ContentHash::Written> hashedAsWritten;
    };

    // A copy of the record in another folder of the group.
    struct Copy {
        QString path;
        std::optional<Folder> folder; // the folder it went into; none in an earlier record
    };

    // A name in the group's folders that goes once every file of the group is in (a cart's
    // audio of the format it had), with what stood there when the save began: only that very
    // file, or link, goes, by the save or by the recovery that finishes it. The name itself goes,
    // never what a link there leads to.
    struct Dropped {
        QString path;
        Made made;
        // False in an earlier record, which named where a link at the name led: such a path may
        // be another's file (a library's take, another cart's audio) and is never removed.
        bool byName = true;
    };

    QString primary;
    std::optional<Folder> primaryFolder;
    std::vector<Copy> copies;
    std::vector<File> files;
    std::vector<Dropped> dropped;

    // Every folder of the group, the primary's first.
    QStringList folders() const;
    // The folders other than the primary's that hold files of the group.
    QStringList otherFolders() const;
    // The primary and its copies.
    QStringList records() const;
    // The files the save replaces.
    QStringList targets() const;
    // Why the name may not be dropped with the group's files: it is one of them, one of the
    // writer's own, or lies in none of their folders. Empty when it may.
    QString unfitDrop(const QString& path) const;
    // Signed with this installation's key (RecordKey); without a key it carries none, and no
    // recovery acts on it.
    QByteArray text() const;

    // Where the program's own folder that is the very folder given stands now, however its path
    // is spelt; nothing when none of the program's folders is that one.
    using FolderLocator = std::function<std::optional<QString>(const Folder&)>;
    // The record with every name it gives in the folder where that folder stands now, found by
    // what the folder is (Folder::isNowAt), not by how its path was spelt: a folder reached
    // through a link or a second mount, or moved and the data root pointed at its new place,
    // holds the same files; so does one whose disk has another device number after a restart,
    // and the stamps of the files the record names then read as that device's now. Nothing, with
    // why, while a folder it names is not among the program's own (away, another folder in its
    // place, or never the program's).
    std::optional<FileGroupRecord> placed(const FolderLocator& locate, QString& why) const;

    static struct FileGroupReading read(const QString& path);
};

// How reading a record went.
struct FileGroupReading {
    std::optional<FileGroupRecord> record;
    // Empty when the record was read, or when it is missing or cut short by a stop while it was
    // written (before any file of its group was touched); otherwise why a whole record is
    // refused: it names a file that is not the writer's own beside the group's files, or lies
    // elsewhere than the files it names, or this installation did not sign it (an earlier
    // writer's record, or a forged one).
    QString refusal;
    // The writer's files (new and kept contents) that a whole record names, refused or not: no
    // clear-up takes them while the record stays.
    QStringList named;
    // What those files were when the writer left them, where the record says so.
    std::vector<FileGroupRecord::Made> namedMade;
    // The files a whole record says its save replaces, refused or not.
    QStringList targets;
};
