#pragma once

#include <QString>

#include <cstdint>

// The cart pad: a list of carts that plays one after the other. The macro actions drive it.
class ICartPad {
public:
    virtual ~ICartPad() = default;

    // Starts the pad; with autoPlay its first cart plays at once. True when it started.
    virtual bool Run(bool autoPlay, bool silentMode) = 0;
    virtual void SetLoopPlay(bool loop) = 0;
    virtual bool Stop(bool closePad) = 0;
    virtual bool Clear() = 0;
    // Modes: 0 replace, 1 insert at the current cart, 2 after the current cart, 3 at a position
    // (seconds, -1 none).
    virtual bool LoadList(const QString& file, bool silentMode, std::int32_t mode,
                          float position) = 0;
    virtual bool SaveList(const QString& file, bool silentMode) = 0;
    virtual bool AddItem(const QString& cartReference) = 0;
    // The number of carts added (at most count, every cart of the range when count is 0).
    virtual std::int32_t AddRange(const QString& firstCart, const QString& lastCart,
                                  std::int32_t count) = 0;
};
