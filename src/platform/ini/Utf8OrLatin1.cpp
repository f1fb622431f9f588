/*
 * Decodes bytes that may mix UTF-8 with single code-page bytes. At each position, sequenceAt tries
 * to read one well-formed UTF-8 sequence. Where it finds none, Decoded turns that one byte into
 * the character with the same value and moves on by one byte.
 */
#include "Utf8OrLatin1.h"

namespace Utf8OrLatin1 {

namespace {

struct Sequence {
    char32_t codePoint = 0;
    qsizetype length = 0; // 0 when no well-formed sequence starts here
};

// The shortest form only, no surrogates, nothing past U+10FFFF: what UTF-8 allows.
Sequence sequenceAt(const unsigned char* bytes, qsizetype available) {
    const unsigned char lead = bytes[0];
    Sequence sequence;
    char32_t lowest = 0;
    // Leads 0xC0 and 0xC1 are left out because they could only start overlong two-byte forms, and
    // leads above 0xF4 because they would pass U+10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF) {
        sequence = {char32_t(lead & 0x1F), 2};
        lowest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        sequence = {char32_t(lead & 0x0F), 3};
        lowest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        sequence = {char32_t(lead & 0x07), 4};
        lowest = 0x10000;
    } else {
        return {};
    }
    // A sequence cut short by the end of the buffer is refused, so each of its bytes is taken
    // alone.
    if (available < sequence.length)
        return {};
    for (qsizetype i = 1; i < sequence.length; ++i) {
        if ((bytes[i] & 0xC0) != 0x80)
            return {};
        sequence.codePoint = (sequence.codePoint << 6) | (bytes[i] & 0x3F);
    }
    const char32_t c = sequence.codePoint;
    // Rejects overlong forms and surrogates: E0 80 80 builds 0, which is below 0x800, and ED A0 80
    // builds 0xD800.
    if (c < lowest || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return {};
    return sequence;
}

} // namespace

QString Decoded(QByteArrayView bytes) {
    QString text;
    text.reserve(bytes.size());
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype size = bytes.size();
    for (qsizetype i = 0; i < size;) {
        // A stray continuation byte such as 0xA9 fails as a lead and becomes U+00A9.
        const Sequence sequence = data[i] < 0x80 ? Sequence{} : sequenceAt(data + i, size - i);
        if (sequence.length == 0) {
            text += QChar(data[i]); // ASCII, or a byte of the code page
            ++i;
            continue;
        }
        // Code points above U+FFFF become two UTF-16 units: F0 90 80 80 builds 0x10000, which is
        // written as a surrogate pair.
        if (QChar::requiresSurrogates(sequence.codePoint)) {
            text += QChar(QChar::highSurrogate(sequence.codePoint));
            text += QChar(QChar::lowSurrogate(sequence.codePoint));
        } else {
            text += QChar(char16_t(sequence.codePoint));
        }
        i += sequence.length;
    }
    return text;
}

} // namespace Utf8OrLatin1
