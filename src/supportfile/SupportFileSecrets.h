#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

class IniFile;

// A support file goes to people outside the station: passwords and other secrets in the
// settings files and the registry stand-in stay behind, and the file lists what was left out.
namespace SupportFileSecrets {

// A value name that holds a secret (a password, a key to a service).
bool IsSecretName(const QString& valueName);

// The settings file as it stands when it holds no secret, else its copy without them; nothing
// when it cannot be read.
std::optional<QByteArray> SettingsFileWithoutSecrets(const QString& path, QStringList& leftOut);

// The branch of a registry store (its key and every key below), without secret values.
QByteArray RegistryBranch(const QString& storePath, const QString& keyPath, QStringList& leftOut);

} // namespace SupportFileSecrets
