#pragma once

#include <QString>

// What the safe writer left beside the files it replaces when a stop (a kill, a power cut) cut
// a save short. Only the program's own folders are ever cleared, and in them only files of the
// writer's own names; a file held by a writer still running, in this program or another, is
// left alone.
namespace WriterLeftovers {

// For a folder that the program owns (the profile's, the registry's, the pad files', a split's
// log destination, the audio folder), never one the user chose for a single save: the folder is
// known as the program's own from now on; every group of files replaced together that a stop
// left half done in it is finished or put back whole, when every folder it names is known as
// the program's own; then every file the writer made there that no running writer holds and no
// unfinished group needs is removed.
void clearIn(const QString& folder);

} // namespace WriterLeftovers
