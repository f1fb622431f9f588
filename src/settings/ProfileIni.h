#pragma once

#include <QString>
#include <QtGlobal>

#include <cstdint>

class IniFile;

// Where a profile's files live and how their values are written: flags as "1" or "0",
// decimals with a point, and a key that holds its default is deleted rather than written.
namespace ProfileIni {

// <common application data>/Brackwell/Tavrin Network v3/Profiles/<profile>, no final separator.
QString ProfileFolder(const QString& profileName);
QString SettingsFile(const QString& profileName);
QString CartGroupsFile(const QString& profileName);

// A serial control profile larger than this is malformed and is not read.
constexpr qint64 kMaxSerialProfileBytes = 1024 * 1024;

// What the helper module's INI write does, on a document that is saved once afterwards.
void WriteValue(IniFile& ini, const QString& section, const QString& key, const QString& value,
                const QString& defaultValue);

QString FlagText(bool value);
// The shortest text with a point that reads back as the same value, never in exponent form.
QString DecimalText(double value);
QString DecimalText(float value);
// A 16-bit value read from a file: numbers beyond its range stop at its ends.
std::int16_t ClampToInt16(int value);
// The number at the start of the text (sign, digits, point, digits); 0 when there is none.
double LeadingNumber(const QString& text);

} // namespace ProfileIni
