#pragma once

#include <QString>

// The forms of a path that the writer compares, locks and records, so that a file is the same
// file however its caller reached it (through a linked home, a linked mount, with "..").
namespace ResolvedPath {

// Where the path leads: absolute, every link and ".." resolved as far as the path exists, a link
// at its end followed to the file it names (even one not made yet), and what does not exist yet
// appended as written. For comparing what two paths lead to; never for acting on.
QString of(const QString& path);

// The name itself, as a save acts on it: its folder resolved as of() resolves it, its last part
// kept as written, so that a link there is the link and not what it leads to.
QString ofName(const QString& path);

// Whether following the links from the path passes the name (the path being the name counts):
// removing the name would leave the path leading nowhere.
bool leadsThrough(const QString& path, const QString& name);

} // namespace ResolvedPath
