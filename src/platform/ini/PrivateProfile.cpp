#include "PrivateProfile.h"

#include "IniFile.h"

namespace PrivateProfile {
namespace {

template <typename Change> bool change(const QString& file, Format format, Change&& apply) {
    IniFile ini(file, format);
    if (!ini.load())
        return false;
    if (!apply(ini))
        return true; // nothing to change: leave the file as it is
    return ini.save();
}

} // namespace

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
    IniFile ini(file, format);
    return ini.load() && ini.writeString(section, key, value) && ini.save();
}

bool deleteKey(const QString& section, const QString& key, const QString& file, Format format) {
    return change(file, format, [&](IniFile& ini) {
        if (!ini.hasKey(section, key))
            return false;
        ini.deleteKey(section, key);
        return true;
    });
}

bool deleteSection(const QString& section, const QString& file) {
    return change(file, Format::PrivateProfile, [&](IniFile& ini) {
        if (!ini.hasSection(section))
            return false;
        ini.deleteSection(section);
        return true;
    });
}

} // namespace PrivateProfile
