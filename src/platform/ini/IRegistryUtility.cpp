#include "IRegistryUtility.h"

#include "IniFile.h"
#include "PrivateProfile.h"

namespace {

// Every root other than LocalMachine falls to the user store.
RegistryStore& store(IRegistryUtility::Root root) {
    return root == IRegistryUtility::Root::LocalMachine ? RegistryStore::machine()
                                                        : RegistryStore::user();
}

} // namespace

QString IRegistryUtility::ReadText(Root root, const QString& keyPath, const QString& valueName,
                                   const QString& defaultValue) {
    return store(root).readString(keyPath, valueName, defaultValue);
}

int IRegistryUtility::ReadNumber(Root root, const QString& keyPath, const QString& valueName,
                                 int defaultValue) {
    return store(root).readInt(keyPath, valueName, defaultValue);
}

bool IRegistryUtility::WriteText(Root root, const QString& keyPath, const QString& valueName,
                                 const QString& value) {
    return store(root).writeString(keyPath, valueName, value);
}

bool IRegistryUtility::WriteNumber(Root root, const QString& keyPath, const QString& valueName,
                                   int value) {
    return store(root).writeInt(keyPath, valueName, value);
}

bool IRegistryUtility::DeleteKey(Root root, const QString& keyPath) {
    return store(root).deleteKey(keyPath);
}

QString IRegistryUtility::ReadIniText(const QString& section, const QString& key,
                                      const QString& defaultValue, const QString& file) {
    return PrivateProfile::readString(section, key, defaultValue, file);
}

QList<QPair<QString, QString>> IRegistryUtility::ReadIniSection(const QString& section,
                                                                const QString& file) {
    // A load that fails on an unreadable file gives an empty list, the same as a missing section.
    // A missing file loads as empty and so gives one too.
    IniFile ini(file);
    if (!ini.load())
        return {};
    return ini.keyValues(section);
}
