/*
 * Maps registry-style key paths and value names onto the sections and keys of one INI file per
 * root, always in IniFile's Store format. Each call first normalises the key path, then goes
 * through the one-call PrivateProfile functions with the root's file, so every read or write loads
 * the file anew. document() hands out one IniFile for work that should load and save once.
 */
#include "RegistryStore.h"

#include "DataRoot.h"
#include "IniFile.h"
#include "PrivateProfile.h"

namespace {

// Store format keeps names and values as written; PrivateProfile's default would otherwise apply.
constexpr IniFile::Format kFormat = IniFile::Format::Store;

} // namespace

RegistryStore::RegistryStore(Root root) : m_root(root) {}

RegistryStore& RegistryStore::machine() {
    // One instance per root, built on first use; later calls give back the same object.
    static RegistryStore store(Root::LocalMachine);
    return store;
}

RegistryStore& RegistryStore::user() {
    static RegistryStore store(Root::CurrentUser);
    return store;
}

QString RegistryStore::filePath() const {
    const QString name = m_root == Root::LocalMachine ? QStringLiteral("HKEY_LOCAL_MACHINE.ini")
                                                      : QStringLiteral("HKEY_CURRENT_USER.ini");
    // The file name depends only on the root, under the folder DataRoot gives.
    return DataRoot::registryFolder() + QLatin1Char('/') + name;
}

IniFile RegistryStore::document() const {
    return IniFile(filePath(), kFormat);
}

// Trace: "/A/B//" becomes "\A\B\\", loses its trailing separators to give "\A\B", then its leading
// one to give "A\B". Doubled separators inside, such as "A//B" giving "A\\B", are kept, and blanks
// are not trimmed.
QString RegistryStore::normalisedKeyPath(const QString& keyPath) {
    QString path = keyPath;
    path.replace(QLatin1Char('/'), QLatin1Char('\\'));
    while (path.endsWith(QLatin1Char('\\')))
        path.chop(1);
    while (path.startsWith(QLatin1Char('\\')))
        path.remove(0, 1);
    return path;
}

QString RegistryStore::readString(const QString& keyPath, const QString& valueName,
                                  const QString& defaultValue) const {
    return PrivateProfile::readString(normalisedKeyPath(keyPath), valueName, defaultValue,
                                      filePath(), kFormat);
}

int RegistryStore::readInt(const QString& keyPath, const QString& valueName,
                           int defaultValue) const {
    return PrivateProfile::readInt(normalisedKeyPath(keyPath), valueName, defaultValue, filePath(),
                                   kFormat);
}

bool RegistryStore::hasValue(const QString& keyPath, const QString& valueName) const {
    IniFile ini = document();
    // A file that fails to load reads as having no value.
    return ini.load() && ini.hasKey(normalisedKeyPath(keyPath), valueName);
}

bool RegistryStore::writeString(const QString& keyPath, const QString& valueName,
                                const QString& value) {
    return PrivateProfile::writeString(normalisedKeyPath(keyPath), valueName, value, filePath(),
                                       kFormat);
}

bool RegistryStore::writeInt(const QString& keyPath, const QString& valueName, int value) {
    // Stored as decimal text, so -5 is written as "-5".
    return writeString(keyPath, valueName, QString::number(value));
}

bool RegistryStore::deleteValue(const QString& keyPath, const QString& valueName) {
    return PrivateProfile::deleteKey(normalisedKeyPath(keyPath), valueName, filePath(), kFormat);
}

bool RegistryStore::deleteKey(const QString& keyPath) {
    const QString key = normalisedKeyPath(keyPath);
    // The trailing separator limits the match to real subkeys: for key "A\B" it takes "A\B\C" but
    // not "A\BC".
    const QString below = key + QLatin1Char('\\');
    return IniFile::change(filePath(), kFormat, [&](IniFile& ini) {
        bool changed = false;
        for (const QString& section : ini.sectionNames()) {
            if (section.compare(key, Qt::CaseInsensitive) == 0 ||
                section.startsWith(below, Qt::CaseInsensitive)) {
                ini.deleteSection(section);
                changed = true;
            }
        }
        // False when no section matched, so an unchanged store reports no change.
        return changed;
    });
}
