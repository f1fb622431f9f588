#pragma once

#include <QString>

// One-call reads and writes of an INI file, as the callers of the original private-profile
// functions use them. Each write loads, changes and atomically replaces the whole file;
// code that writes many keys at once uses IniFile directly and saves once.
namespace PrivateProfile {

QString readString(const QString& section, const QString& key, const QString& defaultValue,
                   const QString& file);
int readInt(const QString& section, const QString& key, int defaultValue, const QString& file);

bool writeString(const QString& section, const QString& key, const QString& value,
                 const QString& file);
bool deleteKey(const QString& section, const QString& key, const QString& file);
bool deleteSection(const QString& section, const QString& file);

} // namespace PrivateProfile
