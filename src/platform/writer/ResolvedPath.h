#pragma once

#include <QString>

// The one form of a path that the writer compares, locks and records, so that a file is the
// same file however its caller reached it (through a linked home, a linked mount, with ".."):
// absolute, every link and ".." resolved as far as the path exists, a link at its end followed
// to the file it names (even one not made yet), and what does not exist yet appended as written.
namespace ResolvedPath {

QString of(const QString& path);

} // namespace ResolvedPath
