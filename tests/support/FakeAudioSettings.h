#pragma once

#include "IAudioSettings.h"
#include "cAudioFormat.h"

#include <QList>
#include <QMap>

// Audio settings whose player count and volume a test chooses, and whose dialog answers as told
// and may change that count. Every player counts as a cart player too.
class FakeAudioSettings : public IAudioSettings {
public:
    explicit FakeAudioSettings(int players = 0, int volume = 100)
        : players(players), volume(volume) {}

    int players;
    int volume;
    bool confirmDialog = false;
    int playersAfterDialog = -1; // -1 leaves the count as it was
    QList<int> pagesShown;
    // Output device by player; 0 for a player not set.
    QMap<int, int> devices;

    bool LoadProfile(const QString&) override { return true; }
    QString ProfileName() const override { return QString(); }
    int DebugLevel() const override { return 0; }
    void SetDebugLevel(int) override {}
    int Mode() const override { return 0; }
    void SetMode(int) override {}
    void Reset(int) override {}
    int NumberPlayers() const override { return players; }
    void SetNumberPlayers(int count) override { players = count; }
    int PlayerOutputDevice(int player) const override { return devices.value(player, 0); }
    void SetPlayerOutputDevice(int player, int device) override { devices[player] = device; }
    int NumberCartPlayers() const override { return players; }
    int KeyLockMode() const override { return 0; }
    int Volume() const override { return volume; }
    bool RunItemActions() const override { return false; }
    bool SynchroniseFormat() const override { return false; }
    IAudioFormat* OutputFormat() override { return &m_format; }
    bool ShowSettings(int page) override {
        pagesShown.append(page);
        if (confirmDialog && playersAfterDialog >= 0)
            players = playersAfterDialog;
        return confirmDialog;
    }
    void SetPlayerCountCheck(PlayerCountCheck check) override {
        playerCountCheck = std::move(check);
    }
    PlayerCountCheck playerCountCheck;

private:
    cAudioFormat m_format;
};
