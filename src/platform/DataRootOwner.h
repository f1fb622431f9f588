#pragma once

#include <QString>

#include <optional>

#include <sys/types.h>

// A run with more rights than the data root's owner (an administrator's on an account's data
// root) acts as that owner for the rest of the run: everything it makes or replaces there is the
// owner's, it reads through a link only what the owner could, and it opens devices with the
// owner's rights, as in the owner's own run. Decided once, at the start, not at each write.
namespace DataRootOwner {

// Whose the data root is: the folder's owner and group, or those of the nearest folder above it
// where it is not made yet. Nothing when not even the top could be read.
struct Owner {
    uid_t uid = 0;
    gid_t gid = 0;
};
std::optional<Owner> OfRoot();

// Takes the owner's identity where this process's rights go beyond it: the owner's user, its
// group and further groups (or the folder's group alone, for an owner the machine has no account
// for), for good, and the owner's environment (its home, its session's runtime folder; the data
// root stays where it was found). Called at the very start of a program, before any thread or file:
// a thread started before would keep the rights. False, with why, when the identity could not be
// taken whole: the program must not run then, half changed.
bool ActAsOwner(QString* why);

// What the start decided, for the debug log; empty where the run kept its own identity.
QString Decision();

} // namespace DataRootOwner
