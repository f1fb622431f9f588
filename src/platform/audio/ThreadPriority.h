#pragma once

#include <QString>

// The thread that feeds a sound device must run again within each of the device's requests,
// however busy the machine, and the threads that read a start's command and ready its audio must
// not hold it back. Each asks for a better nice level where the machine grants one without
// privileges it lacks (its limits, or rights it has anyway), and never depends on getting it.
namespace ThreadPriority {

// The nice level asked for; the sound server's own threads take the same.
inline constexpr int kWantedNice = -11;

// Raises the calling thread's priority as far as it is allowed towards kWantedNice; threads and
// programs it starts from then on begin at the default level. Returns what it obtained, for the
// debug log: the nice level it now runs at, or why it has none better.
QString RaiseCallingThread();

// The kernel shares the processors between sessions before it shares a session's share among
// its threads, so a thread's nice level counts only against the rest of its own session: beside
// other sessions' work (other logins, jobs started on their own) the program's session asks for
// the same level too. Raises the share of the session the program runs in, never lowers it, and
// stays with it for the session's life: other programs of the session may still rely on it.
// Returns the session's nice level, why it has none better, or that the machine has no such shares.
QString RaiseSession();

// Where the process may, raises its nice limit so that its threads may take kWantedNice on their
// own: a run that gives up its rights at the start (DataRootOwner) keeps the priorities it asks
// for. Never lowers the limit.
void KeepRightToRaise();

} // namespace ThreadPriority
