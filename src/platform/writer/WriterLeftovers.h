#pragma once

#include <QString>

// What the safe writer left beside the files it replaces when a stop (a kill, a power cut) cut
// a save short. Only files of the writer's own names are ever touched; a file held by a writer
// still running, in this program or another, is left alone.
namespace WriterLeftovers {

// Every group of files replaced together that a stop left half done in the folder is finished
// or put back whole. Nothing else in the folder is touched. Once a run for each folder: every
// replacement does it for its file's folder.
void finishGroupsIn(const QString& folder);

// For a folder that the program owns (the profile's, the registry's, the pad files', a split's
// log destination, the audio folder), never one the user chose for a single save: the groups
// finished as above, then every file the writer made there that no running writer holds and no
// unfinished group needs is removed.
void clearIn(const QString& folder);

} // namespace WriterLeftovers
