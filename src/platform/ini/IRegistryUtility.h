#pragma once

#include "RegistryStore.h"

#include <QList>
#include <QPair>
#include <QString>

// Registry and INI reads as the system's callers make them.
class IRegistryUtility {
public:
    using Root = RegistryStore::Root;

    static QString ReadText(Root root, const QString& keyPath, const QString& valueName,
                            const QString& defaultValue = QString());
    static int ReadNumber(Root root, const QString& keyPath, const QString& valueName,
                          int defaultValue);
    static bool WriteText(Root root, const QString& keyPath, const QString& valueName,
                          const QString& value);
    static bool WriteNumber(Root root, const QString& keyPath, const QString& valueName, int value);
    static bool DeleteKey(Root root, const QString& keyPath);

    static QString ReadIniText(const QString& section, const QString& key,
                               const QString& defaultValue, const QString& file);
    // Every key=value line of the section, in file order; empty when the file or section is
    // missing.
    static QList<QPair<QString, QString>> ReadIniSection(const QString& section,
                                                         const QString& file);
};
