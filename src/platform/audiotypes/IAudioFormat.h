#pragma once

#include <QString>

// An output format, known to its users only by its text.
class IAudioFormat {
public:
    virtual ~IAudioFormat() = default;

    virtual QString FormatText() const = 0;
    virtual void SetFormatText(const QString& text) = 0;
};
