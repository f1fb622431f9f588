/*
 * Reads and writes one profile's audio settings in the "Audio" section of its ini file. Every read
 * and every write opens and loads the file anew, so each value is what the file holds at that
 * moment. LoadProfile has to come first: until a profile is set, every read gives its default and
 * every write is dropped. The getters hold stored values to the same ranges the setters write.
 */
#include "cAudioSettings.h"

#include "IniFile.h"
#include "cAudioSettingsDialog.h"

#include <QDir>
#include <QFile>

#include <algorithm>

namespace {

const QString kSection = QStringLiteral("Audio");

// Players are numbered from 1, as Reset and the setter use them; player 3 gives the key
// "Player3Device".
QString deviceKey(int player) {
    return QStringLiteral("Player%1Device").arg(player);
}

} // namespace

cAudioSettings::cAudioSettings(QString folder) : m_folder(std::move(folder)) {}

QString cAudioSettings::FilePath() const {
    return m_folder + QLatin1Char('/') + m_profile + QStringLiteral(".ini");
}

bool cAudioSettings::LoadProfile(const QString& name) {
    // The name becomes a file name: nothing in it may lead out of the folder.
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty() || trimmed.contains(QLatin1Char('/')) ||
        trimmed.contains(QLatin1Char('\\')) || trimmed == QStringLiteral("..") ||
        trimmed == QStringLiteral("."))
        return false;
    m_profile = trimmed;
    IniFile ini(FilePath());
    ini.load();
    // The format is rebuilt from the profile's stored text, and every change made to it goes back
    // through write under the same key.
    m_format =
        cAudioFormat(ini.readString(kSection, QStringLiteral("OutputFormat")),
                     [this](const QString& text) { write(QStringLiteral("OutputFormat"), text); });
    // True only when the profile already has a file; a profile without one still becomes current
    // and reads the defaults.
    return QFile::exists(FilePath());
}

int cAudioSettings::readInt(const QString& key, int defaultValue) const {
    if (m_profile.isEmpty())
        return defaultValue;
    IniFile ini(FilePath());
    ini.load();
    return ini.readInt(kSection, key, defaultValue);
}

void cAudioSettings::write(const QString& key, const QString& value) {
    if (m_profile.isEmpty())
        return;
    // mkpath creates the folder at the first write into a new profile.
    QDir().mkpath(m_folder);
    IniFile ini(FilePath());
    ini.load();
    ini.writeString(kSection, key, value);
    // The start sets what it read back; the same file is not written (and synced) again.
    ini.saveIfChanged();
}

void cAudioSettings::Reset(int mode) {
    // The count is read before it is reset, so that going from 10 players to 4 also resets the
    // devices of players 5 to 10.
    const int players = NumberPlayers();
    SetMode(mode);
    SetNumberPlayers(kDefaultPlayers);
    for (int player = 1; player <= std::max(players, kDefaultPlayers); ++player)
        SetPlayerOutputDevice(player, 0);
}

int cAudioSettings::NumberPlayers() const {
    return std::clamp(readInt(QStringLiteral("NumberPlayers"), kDefaultPlayers), 0, kMaxPlayers);
}

void cAudioSettings::SetNumberPlayers(int count) {
    write(QStringLiteral("NumberPlayers"), QString::number(std::clamp(count, 0, kMaxPlayers)));
}

int cAudioSettings::PlayerOutputDevice(int player) const {
    return std::max(0, readInt(deviceKey(player), 0));
}

void cAudioSettings::SetPlayerOutputDevice(int player, int device) {
    if (player >= 1 && player <= kMaxPlayers)
        write(deviceKey(player), QString::number(std::max(0, device)));
}

int cAudioSettings::NumberCartPlayers() const {
    // Never more cart players than players: a stored 6 with 4 players reads as 4.
    return std::clamp(readInt(QStringLiteral("NumberCartPlayers"), 0), 0, NumberPlayers());
}

int cAudioSettings::KeyLockMode() const {
    const int mode = readInt(QStringLiteral("KeyLockMode"), 0);
    // Any other stored value, such as 2, reads as 0.
    return mode == 1 || mode == 255 ? mode : 0;
}

int cAudioSettings::Volume() const {
    return std::clamp(readInt(QStringLiteral("Volume"), 100), 0, 100);
}

bool cAudioSettings::RunItemActions() const {
    return readInt(QStringLiteral("RunItemActions"), 1) != 0;
}

bool cAudioSettings::SynchroniseFormat() const {
    return readInt(QStringLiteral("SynchroniseFormat"), 0) != 0;
}

// The page is ignored. The dialog writes into these settings only when it is accepted, and the
// result says whether anything changed.
bool cAudioSettings::ShowSettings(int) {
    cAudioSettingsDialog dialog(*this, m_playerCountCheck);
    return dialog.exec() == QDialog::Accepted && dialog.Apply();
}
