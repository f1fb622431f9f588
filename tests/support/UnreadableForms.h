#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringEncoder>

#include <gtest/gtest.h>

#include <string>

// A text as a settings file, a store or a catalogue is never written, as other programs leave
// one: a Windows export in UTF-16 (or UTF-32), an editor's second UTF-8 mark. Each with why the
// program says it cannot read it.
struct UnreadableForm {
    const char* name;
    QByteArray bytes;
    const char* why;
};

namespace UnreadableForms {

inline QByteArray encoded(const QString& text, QStringEncoder::Encoding encoding) {
    QStringEncoder encoder(encoding, QStringEncoder::Flag::WriteBom);
    return encoder.encode(text);
}

// The text in each of those forms.
inline QList<UnreadableForm> Of(const QString& text) {
    const char* const wide = "it is written in UTF-16 or UTF-32";
    return {{"Utf16LittleEndian", encoded(text, QStringEncoder::Utf16LE), wide},
            {"Utf16BigEndian", encoded(text, QStringEncoder::Utf16BE), wide},
            {"Utf32", encoded(text, QStringEncoder::Utf32LE), wide},
            {"TwoMarks", "\xEF\xBB\xBF\xEF\xBB\xBF" + text.toUtf8(),
             "it begins with the UTF-8 mark twice"}};
}

// The name of a test of one form.
inline std::string NameOf(const testing::TestParamInfo<UnreadableForm>& info) {
    return info.param.name;
}

} // namespace UnreadableForms
