/*
 * Keeps a SHA-256 digest of each file the demo maker writes, keyed by file name in the Made
 * section of DemoMade.ini in the given folder. It removes a file only while its current digest
 * still equals the recorded one. Note must run right after a file is written. RemoveIfMade reads
 * the record, compares the digests, deletes the file, and then blanks the entry.
 */
#include "DemoMadeFiles.h"

#include "IniFile.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

namespace {
const QString kMade = QStringLiteral("Made");
} // namespace

DemoMadeFiles::DemoMadeFiles(const QString& folder)
    : m_record(folder + QStringLiteral("/DemoMade.ini")) {}

// Gives the hex digest of the file's bytes, or an empty string when it cannot be opened or read;
// both callers treat empty as a failure.
QString DemoMadeFiles::digestOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return QString();
    return QString::fromLatin1(hash.result().toHex());
}

bool DemoMadeFiles::Note(const QString& path, QString* error) {
    const QString digest = digestOf(path);
    return IniFile::change(m_record, IniFile::Format::PrivateProfile, [&](IniFile& ini) {
        if (digest.isEmpty()) {
            if (error)
                *error = QStringLiteral("Cannot read back ") + path;
            return false;
        }
        // Keyed by the bare file name, so a second path with the same name overwrites this entry.
        ini.writeString(kMade, QFileInfo(path).fileName(), digest);
        return true;
    });
}

DemoMadeFiles::Removal DemoMadeFiles::RemoveIfMade(const QString& path, QString* why) {
    if (!QFile::exists(path))
        return Removal::Absent;
    const QString name = QFileInfo(path).fileName();
    IniFile record(m_record);
    record.load();
    const QString made = record.readString(kMade, name);
    // An empty record reads as not made, and an unreadable file digests to empty, which never
    // equals a recorded digest.
    if (made.isEmpty() || made != digestOf(path)) {
        if (why)
            *why = made.isEmpty() ? QStringLiteral("the demo maker did not make it")
                                  : QStringLiteral("it was changed after the demo maker made it");
        return Removal::NotProvenMade;
    }
    QFile file(path);
    if (!file.remove()) {
        if (why)
            *why = file.errorString();
        return Removal::Failed;
    }
    IniFile::change(m_record, IniFile::Format::PrivateProfile, [&](IniFile& ini) {
        // Blanking the digest makes any later check of this name report not made.
        ini.writeString(kMade, name, QString());
        return true;
    });
    return Removal::Removed;
}
