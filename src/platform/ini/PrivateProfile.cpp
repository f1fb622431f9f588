/*
 * Reads load the whole file into an IniFile and fall back to the default when it does not load,
 * and otherwise take the value as IniFile finds it. Writes and deletions run as an edit inside
 * IniFile::change, and each edit gives back whether it did anything.
 */
#include "PrivateProfile.h"

#include "IniFile.h"

namespace PrivateProfile {

QString readString(const QString& section, const QString& key, const QString& defaultValue,
                   const QString& file, Format format) {
    IniFile ini(file, format);
    if (!ini.load())
        return defaultValue;
    return ini.readString(section, key, defaultValue);
}

int readInt(const QString& section, const QString& key, int defaultValue, const QString& file,
            Format format) {
    IniFile ini(file, format);
    if (!ini.load())
        return defaultValue;
    return ini.readInt(section, key, defaultValue);
}

bool writeString(const QString& section, const QString& key, const QString& value,
                 const QString& file, Format format) {
    // The edit's own result is kept beside change's, so true needs both a successful writeString
    // and a successful change.
    bool written = false;
    return IniFile::change(
               file, format,
               [&](IniFile& ini) { return written = ini.writeString(section, key, value); }) &&
           written;
}

bool deleteKey(const QString& section, const QString& key, const QString& file, Format format) {
    return IniFile::change(file, format, [&](IniFile& ini) {
        // A missing key makes the edit give false without calling deleteKey.
        if (!ini.hasKey(section, key))
            return false;
        ini.deleteKey(section, key);
        return true;
    });
}

bool deleteSection(const QString& section, const QString& file) {
    // This one always uses the PrivateProfile format, since it takes no format argument.
    return IniFile::change(file, Format::PrivateProfile, [&](IniFile& ini) {
        if (!ini.hasSection(section))
            return false;
        ini.deleteSection(section);
        return true;
    });
}

} // namespace PrivateProfile
