/*
 * Reads the file system's id through statfs, giving 0 when statfs fails.
 */
#include "FileSystemIdentity.h"

#include <QFile>

#include <sys/vfs.h>

namespace FileSystemIdentity {

quint64 of(const QString& path, quint64 device) {
    struct statfs status {};
    if (::statfs(QFile::encodeName(path).constData(), &status) != 0)
        return 0;
    const quint64 id =
        quint64(quint32(status.f_fsid.__val[0])) | (quint64(quint32(status.f_fsid.__val[1])) << 32);
    // An id equal to the device number counts as none.
    return id == device ? 0 : id;
}

} // namespace FileSystemIdentity
