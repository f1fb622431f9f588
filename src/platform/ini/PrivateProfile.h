#pragma once

#include "IniFile.h"

#include <QString>

// One-call reads and writes of an INI file, as the callers of the original private-profile
// functions use them. Each write loads, changes and atomically replaces the whole file under the
// file's change lock (IniFile::change); code that writes many keys at once uses IniFile directly
// and saves once.
namespace PrivateProfile {

using Format = IniFile::Format;

QString readString(const QString& section, const QString& key, const QString& defaultValue,
                   const QString& file, Format format = Format::PrivateProfile);
int readInt(const QString& section, const QString& key, int defaultValue, const QString& file,
            Format format = Format::PrivateProfile);

bool writeString(const QString& section, const QString& key, const QString& value,
                 const QString& file, Format format = Format::PrivateProfile);
bool deleteKey(const QString& section, const QString& key, const QString& file,
               Format format = Format::PrivateProfile);
bool deleteSection(const QString& section, const QString& file);

} // namespace PrivateProfile
