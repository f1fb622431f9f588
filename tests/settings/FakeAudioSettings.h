/*
 * Stands in for the audio settings: every getter returns a fixed value except the player count,
 * which a test sets directly. ShowSettings records each page it is asked for and, only when the
 * dialog is confirmed, may replace that count.
 */
#pragma once

#include "IAudioSettings.h"

#include <QList>

// Audio settings whose player count a test chooses, and whose dialog answers as told and may
// change that count.
class FakeAudioSettings : public IAudioSettings {
public:
    int players = 0;
    bool confirmDialog = false;
    int playersAfterDialog = -1; // -1 leaves the count as it was
    QList<int> pagesShown;

    bool LoadProfile(const QString&) override { return true; }
    QString ProfileName() const override { return QString(); }
    int DebugLevel() const override { return 0; }
    void SetDebugLevel(int) override {}
    int Mode() const override { return 0; }
    void SetMode(int) override {}
    void Reset(int) override {}
    int NumberPlayers() const override { return players; }
    void SetNumberPlayers(int count) override { players = count; }
    int PlayerOutputDevice(int) const override { return 0; }
    void SetPlayerOutputDevice(int, int) override {}
    int NumberCartPlayers() const override { return players; }
    int KeyLockMode() const override { return 0; }
    int Volume() const override { return 100; }
    bool RunItemActions() const override { return false; }
    bool SynchroniseFormat() const override { return false; }
    IAudioFormat* OutputFormat() override { return nullptr; }
    // Returns confirmDialog as the dialog's answer. A confirmed dialog with playersAfterDialog 3
    // sets players to 3; a cancelled dialog, or -1, leaves the count alone.
    bool ShowSettings(int page) override {
        pagesShown.append(page);
        if (confirmDialog && playersAfterDialog >= 0)
            players = playersAfterDialog;
        return confirmDialog;
    }
};
