/*
 * Decides which value names count as secrets and produces the text of a settings file or a
 * registry branch with those values dropped, adding a line to leftOut for each one dropped. Both
 * kinds go through IniFile and Scrubbed, which rewrites the kept sections with CRLF line ends; a
 * settings file with no secret comes back byte for byte.
 */
#include "SupportFileSecrets.h"

#include "IniFile.h"
#include "RegistryStore.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace SupportFileSecrets {
namespace {

// With prefix "Software\A", sections "Software\A" and "Software\A\B" are kept and "Software\AB" is
// not; the caller normalises the prefix.
bool sectionWanted(const QString& section, const QString& prefix) {
    if (prefix.isEmpty())
        return true;
    const QString name = RegistryStore::normalisedKeyPath(section);
    return name.compare(prefix, Qt::CaseInsensitive) == 0 ||
           name.startsWith(prefix + QLatin1Char('\\'), Qt::CaseInsensitive);
}

// Stops at the first secret name found.
bool holdsSecret(const IniFile& ini) {
    const QStringList sections = ini.sectionNames();
    for (const QString& section : sections)
        for (const auto& [name, value] : ini.keyValues(section))
            if (IsSecretName(name))
                return true;
    return false;
}

// The rewrite keeps only sections and name=value lines; a section stays, as a header, even when
// all its values were dropped. Each dropped value adds "label [section] name" to leftOut.
QByteArray Scrubbed(const IniFile& ini, const QString& label, QStringList& leftOut,
                    const QString& sectionPrefix = QString()) {
    QByteArray text;
    const QStringList sections = ini.sectionNames();
    for (const QString& section : sections) {
        if (!sectionWanted(section, sectionPrefix))
            continue;
        text += '[' + section.toUtf8() + "]\r\n";
        for (const auto& [name, value] : ini.keyValues(section)) {
            if (IsSecretName(name))
                leftOut.append(QStringLiteral("%1 [%2] %3").arg(label, section, name));
            else
                text += name.toUtf8() + '=' + value.toUtf8() + "\r\n";
        }
        text += "\r\n";
    }
    return text;
}

} // namespace

bool IsSecretName(const QString& valueName) {
    // Matches anywhere in the name, in any case: "DbPassword", "Pass word" and "AuthToken" are all
    // secret.
    static const QRegularExpression secret(
        QStringLiteral("pass ?word|passwd|pwd|secret|token|credential|private ?key|api ?key"),
        QRegularExpression::CaseInsensitiveOption);
    return secret.match(valueName).hasMatch();
}

std::optional<QByteArray> SettingsFileWithoutSecrets(const QString& path, QStringList& leftOut) {
    IniFile ini(path);
    QFile file(path);
    // A file that cannot be opened or parsed gives nullopt, which Create answers by packing the
    // file as it stands.
    if (!file.open(QIODevice::ReadOnly) || !ini.load())
        return std::nullopt;
    if (!holdsSecret(ini))
        return file.readAll();
    return Scrubbed(ini, QFileInfo(path).fileName(), leftOut);
}

QByteArray RegistryBranch(const QString& storePath, const QString& keyPath, QStringList& leftOut) {
    IniFile store(storePath, IniFile::Format::Store);
    // A store that fails to load gives an empty text, which Create still packs as the branch's
    // entry.
    if (!store.load())
        return {};
    return Scrubbed(store, QStringLiteral("Registry"), leftOut,
                    RegistryStore::normalisedKeyPath(keyPath));
}

} // namespace SupportFileSecrets
