/*
 * Builds a profile's folder and file paths under the common application data folder, and converts
 * setting values to and from the text the INI files hold. WriteValue deletes any key whose value
 * equals its default instead of writing it.
 */
#include "ProfileIni.h"

#include "IFileUtility.h"
#include "IniFile.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace ProfileIni {
namespace {

// With a format but no precision, std::to_chars writes the fewest digits that read back as the
// same value: 0.1 gives "0.1" and 1e20 gives "100000000000000000000". "0" is returned only if the
// 512-character buffer is too short.
template <typename Number> QString shortestFixed(Number value) {
    char buffer[512];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (result.ec != std::errc())
        return QStringLiteral("0");
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

} // namespace

QString ProfileFolder(const QString& profileName) {
    return IFileUtility::CommonApplicationDataFolder() +
           QStringLiteral("/Brackwell/Tavrin Network v3/Profiles/") + profileName;
}

QString SettingsFile(const QString& profileName) {
    return ProfileFolder(profileName) + QStringLiteral("/Settings.ini");
}

QString CartGroupsFile(const QString& profileName) {
    return ProfileFolder(profileName) + QStringLiteral("/CartGroups.ini");
}

void WriteValue(IniFile& ini, const QString& section, const QString& key, const QString& value,
                const QString& defaultValue) {
    if (value == defaultValue)
        ini.deleteKey(section, key);
    else
        ini.writeString(section, key, value);
}

QString FlagText(bool value) {
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

QString DecimalText(double value) {
    return shortestFixed(value);
}

QString DecimalText(float value) {
    return shortestFixed(value);
}

// For example, 40000 gives 32767 and -40000 gives -32768.
std::int16_t ClampToInt16(int value) {
    return static_cast<std::int16_t>(std::clamp<int>(
        value, std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max()));
}

double LeadingNumber(const QString& text) {
    const QString trimmed = text.trimmed();
    qsizetype end = 0;
    if (end < trimmed.size() &&
        (trimmed.at(end) == QLatin1Char('-') || trimmed.at(end) == QLatin1Char('+')))
        ++end;
    bool point = false;
    for (; end < trimmed.size(); ++end) {
        const QChar c = trimmed.at(end);
        if (c == QLatin1Char('.') && !point)
            point = true;
        else if (!(c >= QLatin1Char('0') && c <= QLatin1Char('9')))
            break;
    }
    bool ok = false;
    const double value = trimmed.left(end).toDouble(&ok);
    return ok ? value : 0.0;
}

} // namespace ProfileIni
