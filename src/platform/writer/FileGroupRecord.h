#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// What a group of files replaced together is made of, written beside its files before the first
// of them is replaced, so that a stop at any point can be finished or undone from it. The
// primary record, in the folder of the group's first file, says that the group was begun; a
// copy in each other folder of the group tells that folder's clear-up which files are the
// group's and where the primary lies.
struct FileGroupRecord {
    struct File {
        QString target;  // the file replaced
        QString written; // its new content, beside it until it takes its place
        QString kept;    // its old content while the group is put in place; empty when new
    };

    QString primary;
    QStringList copies;
    std::vector<File> files;

    // The folders other than the primary's that hold files of the group.
    QStringList otherFolders() const;
    QByteArray text() const;
    // A record read whole, or nothing (missing, cut short by a stop, not a record, or naming
    // any file but the group's and the writer's own beside them).
    static std::optional<FileGroupRecord> read(const QString& path);
};
