/*
 * Declares settings backed by a file: the profile that LoadProfile chooses decides which file,
 * each getter reads it afresh, and each setter writes one key.
 */
#pragma once

#include "IAudioSettings.h"
#include "cAudioFormat.h"

#include <QString>

// The audio settings of one profile, kept in "<profile>.ini" in the audio settings folder.
// Every change is written at once; a profile without a file reads the defaults.
class cAudioSettings : public IAudioSettings {
public:
    static constexpr int kDefaultPlayers = 4;
    // Player counts are clamped to 0..kMaxPlayers, and a device is only written for players
    // 1..kMaxPlayers.
    static constexpr int kMaxPlayers = 64;

    explicit cAudioSettings(QString folder);

    bool LoadProfile(const QString& name) override;
    QString ProfileName() const override { return m_profile; }
    QString FilePath() const;

    // The debug level is kept only in memory and is never written to the file.
    int DebugLevel() const override { return m_debugLevel; }
    void SetDebugLevel(int level) override { m_debugLevel = level; }
    int Mode() const override { return readInt(QStringLiteral("Mode"), 0); }
    void SetMode(int mode) override { write(QStringLiteral("Mode"), QString::number(mode)); }
    void Reset(int mode) override;

    int NumberPlayers() const override;
    void SetNumberPlayers(int count) override;
    int PlayerOutputDevice(int player) const override;
    void SetPlayerOutputDevice(int player, int device) override;
    int NumberCartPlayers() const override;
    int KeyLockMode() const override;

    int Volume() const override;
    bool RunItemActions() const override;
    bool SynchroniseFormat() const override;
    IAudioFormat* OutputFormat() override { return &m_format; }

    bool ShowSettings(int page) override;
    // The check goes to every dialog that ShowSettings opens, where it can refuse a player count.
    void SetPlayerCountCheck(PlayerCountCheck check) override {
        m_playerCountCheck = std::move(check);
    }

private:
    int readInt(const QString& key, int defaultValue) const;
    void write(const QString& key, const QString& value);

    QString m_folder;
    QString m_profile;
    int m_debugLevel = 0;
    // Replaced at each LoadProfile by one built from that profile's stored text.
    cAudioFormat m_format;
    PlayerCountCheck m_playerCountCheck;
};
