#pragma once

#include <QString>

class IniFile;

// The registry stand-in: two stores, machine-wide (HKEY_LOCAL_MACHINE) and per-user
// (HKEY_CURRENT_USER), each an INI file under the data root whose sections are key paths. Like
// the registry they hold any text exactly as written, names and values alike (IniFile's store).
class RegistryStore {
public:
    enum class Root { LocalMachine, CurrentUser };

    explicit RegistryStore(Root root);
    static RegistryStore& machine();
    static RegistryStore& user();

    QString filePath() const;
    // The store as one document, for many reads or writes with one load and one save.
    IniFile document() const;

    QString readString(const QString& keyPath, const QString& valueName,
                       const QString& defaultValue = QString()) const;
    int readInt(const QString& keyPath, const QString& valueName, int defaultValue) const;
    bool hasValue(const QString& keyPath, const QString& valueName) const;

    bool writeString(const QString& keyPath, const QString& valueName, const QString& value);
    bool writeInt(const QString& keyPath, const QString& valueName, int value);
    bool deleteValue(const QString& keyPath, const QString& valueName);
    // Removes the key and every key below it.
    bool deleteKey(const QString& keyPath);

    // Slashes as backslashes, no separator at either end; blanks belong to the names.
    static QString normalisedKeyPath(const QString& keyPath);

private:
    Root m_root;
};
