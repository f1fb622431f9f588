#pragma once

#include <QString>

class IniFile;

// A prefix and a suffix: put around a value, or (in a text field) marking where a field starts
// and ends. Stored under a key prefix as ".Prefix" and ".Suffix".
class cTextFieldModifier {
public:
    // Stored texts are cut to this length when read.
    static constexpr int kMaxStoredText = 255;

    void ReadFromConfigFile(const QString& configFileName, const QString& iniSection,
                            const QString& iniValuePrefix);
    void WriteToConfigFile(const QString& configFileName, const QString& iniSection,
                           const QString& iniValuePrefix) const;
    // The same on a document already loaded; a stored text that is empty changes nothing.
    void ReadFrom(const IniFile& ini, const QString& iniSection, const QString& iniValuePrefix);
    void WriteTo(IniFile& ini, const QString& iniSection, const QString& iniValuePrefix) const;

    // The stored texts may hold {XX} escapes; Prefix and Suffix are the expanded forms.
    const QString& Prefix() const { return m_prefix; }
    const QString& Suffix() const { return m_suffix; }
    const QString& RawPrefix() const { return m_rawPrefix; }
    void SetRawPrefix(const QString& rawPrefix);
    const QString& RawSuffix() const { return m_rawSuffix; }
    void SetRawSuffix(const QString& rawSuffix);

    QString ProcessField(const QString& value) const { return m_prefix + value + m_suffix; }

private:
    QString m_prefix;
    QString m_suffix;
    QString m_rawPrefix;
    QString m_rawSuffix;
};
