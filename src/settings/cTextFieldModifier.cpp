/*
 * Holds a prefix and a suffix both as stored and with their {XX} escapes expanded by
 * bwGeneral::ExpandHexEscapes; the setters keep the two forms in step. Reading and writing go
 * through an IniFile under the key prefix plus ".Prefix" and ".Suffix". The ConfigFile variants
 * load the file themselves and need all three names to be non-empty.
 */
#include "cTextFieldModifier.h"

#include "IniFile.h"
#include "ProfileIni.h"
#include "bwGeneral.h"

namespace {

const QString kPrefixKey = QStringLiteral(".Prefix");
const QString kSuffixKey = QStringLiteral(".Suffix");

bool allGiven(const QString& file, const QString& section, const QString& prefix) {
    return !file.isEmpty() && !section.isEmpty() && !prefix.isEmpty();
}

} // namespace

// The expanded form is rebuilt on every set, so Prefix never lags behind RawPrefix.
void cTextFieldModifier::SetRawPrefix(const QString& rawPrefix) {
    m_rawPrefix = rawPrefix;
    m_prefix = bwGeneral::ExpandHexEscapes(rawPrefix);
}

void cTextFieldModifier::SetRawSuffix(const QString& rawSuffix) {
    m_rawSuffix = rawSuffix;
    m_suffix = bwGeneral::ExpandHexEscapes(rawSuffix);
}

void cTextFieldModifier::ReadFromConfigFile(const QString& configFileName,
                                            const QString& iniSection,
                                            const QString& iniValuePrefix) {
    if (!allGiven(configFileName, iniSection, iniValuePrefix))
        return;
    IniFile ini(configFileName);
    if (ini.load())
        ReadFrom(ini, iniSection, iniValuePrefix);
}

void cTextFieldModifier::WriteToConfigFile(const QString& configFileName, const QString& iniSection,
                                           const QString& iniValuePrefix) const {
    if (!allGiven(configFileName, iniSection, iniValuePrefix))
        return;
    IniFile ini(configFileName);
    // A file that fails to load is neither written nor saved.
    if (!ini.load())
        return;
    WriteTo(ini, iniSection, iniValuePrefix);
    ini.save();
}

// Stored texts over 255 characters are cut. An empty or missing key leaves the current value, so
// reading cannot clear a prefix or suffix set earlier.
void cTextFieldModifier::ReadFrom(const IniFile& ini, const QString& iniSection,
                                  const QString& iniValuePrefix) {
    const QString prefix =
        ini.readString(iniSection, iniValuePrefix + kPrefixKey).left(kMaxStoredText);
    if (!prefix.isEmpty())
        SetRawPrefix(prefix);
    const QString suffix =
        ini.readString(iniSection, iniValuePrefix + kSuffixKey).left(kMaxStoredText);
    if (!suffix.isEmpty())
        SetRawSuffix(suffix);
}

void cTextFieldModifier::WriteTo(IniFile& ini, const QString& iniSection,
                                 const QString& iniValuePrefix) const {
    // The raw forms are written, so escapes are kept as typed and are expanded again on the next
    // read.
    ProfileIni::WriteValue(ini, iniSection, iniValuePrefix + kPrefixKey, m_rawPrefix, QString());
    ProfileIni::WriteValue(ini, iniSection, iniValuePrefix + kSuffixKey, m_rawSuffix, QString());
}
