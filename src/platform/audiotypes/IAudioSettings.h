#pragma once

#include "IAudioFormat.h"

#include <QString>

#include <functional>

// The engine's audio settings of one audio profile: the players and their output devices.
// Output device 0 is the system's default output; device n (from 1) is the n-th output found.
class IAudioSettings {
public:
    virtual ~IAudioSettings() = default;

    // False when the profile has no stored settings yet; it is then used with the defaults.
    virtual bool LoadProfile(const QString& name) = 0;
    virtual QString ProfileName() const = 0;

    virtual int DebugLevel() const = 0;
    virtual void SetDebugLevel(int level) = 0;
    virtual int Mode() const = 0;
    virtual void SetMode(int mode) = 0;
    // Puts the players back to the default layout (mode 0).
    virtual void Reset(int mode) = 0;

    virtual int NumberPlayers() const = 0;
    virtual void SetNumberPlayers(int count) = 0;
    virtual int PlayerOutputDevice(int player) const = 0;
    virtual void SetPlayerOutputDevice(int player, int device) = 0;
    virtual int NumberCartPlayers() const = 0;
    virtual int KeyLockMode() const = 0; // 0, 1 or 255

    // The volume (0 to 100) given to every player, and whether cart plays run item actions.
    virtual int Volume() const = 0;
    virtual bool RunItemActions() const = 0;
    // Whether the output format follows the cart wall's, and the format itself.
    virtual bool SynchroniseFormat() const = 0;
    virtual IAudioFormat* OutputFormat() = 0;

    // The settings dialog at a page; true when the user confirmed a change.
    virtual bool ShowSettings(int page) = 0;
    // What the dialog refuses of a player count: the reason to tell the user, empty when the
    // count may be kept. Without one, any count the dialog offers is kept.
    using PlayerCountCheck = std::function<QString(int players)>;
    virtual void SetPlayerCountCheck(PlayerCountCheck check) = 0;
};
