#pragma once

#include "IAudioFormat.h"

#include <functional>

// An output format; a change can be written through to where the format is kept.
class cAudioFormat : public IAudioFormat {
public:
    using Writer = std::function<void(const QString&)>;

    explicit cAudioFormat(QString text = QString(), Writer writer = {})
        : m_text(std::move(text)), m_writer(std::move(writer)) {}

    QString FormatText() const override { return m_text; }
    void SetFormatText(const QString& text) override {
        m_text = text;
        if (m_writer)
            m_writer(text);
    }

private:
    QString m_text;
    Writer m_writer;
};
