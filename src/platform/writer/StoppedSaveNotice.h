#pragma once

#include <QString>
#include <QStringList>

// A save stopped by a kill or a power cut that a start cannot make whole is kept here for the
// user, naming the files that may stand half saved, so that it is never left silently: the
// program's start-up says what is kept once it has cleared all its folders. A save is known by
// its primary record's name, which no other save has: one that a later folder's clear-up of the
// same start finishes (its other folder was not yet known as the program's) is no longer kept.
// Each save is said once a run.
namespace StoppedSaveNotice {

// The save whose primary record is at that path, the files it replaces (none where its record
// cannot be read for them), and why the start leaves them as they are.
void say(const QString& primary, const QStringList& files, const QString& why);
// The save was made whole after all.
void finished(const QString& primary);

// What is kept and was not said yet, in words for the user: one text for each save.
QStringList take();

} // namespace StoppedSaveNotice
