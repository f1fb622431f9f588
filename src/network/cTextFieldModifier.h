#pragma once

#include <QString>

// Puts a prefix and a suffix around a value; stored like a text field's prefix and suffix.
class cTextFieldModifier {
public:
    void ReadFromConfigFile(const QString& configFileName, const QString& iniSection,
                            const QString& iniValuePrefix);
    void WriteToConfigFile(const QString& configFileName, const QString& iniSection,
                           const QString& iniValuePrefix) const;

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
