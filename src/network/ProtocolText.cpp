/*
 * Converts between protocol text and numbers or moments, leaving rounding and range checks to
 * CheckedNumber and date parsing to IDateTimeUtility.
 */
#include "ProtocolText.h"

#include "CheckedNumber.h"
#include "IDateTimeUtility.h"
#include "NetworkLine.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace ProtocolText {

QString Single(float value) {
    char buffer[64];
    // Fixed format without a precision gives the shortest text that reads back as the same float,
    // so 29.5f gives "29.5" and never an exponent.
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

namespace {

template <typename T> std::optional<T> rounded(const QString& text) {
    return CheckedNumber::Whole<T>(NetworkLine::NumberOf(text));
}

} // namespace

std::optional<std::int16_t> Int16Of(const QString& text) {
    return rounded<std::int16_t>(text);
}

std::optional<std::int32_t> Int32Of(const QString& text) {
    return rounded<std::int32_t>(text);
}

bool ReadDateTime(const QString& text, SDDateTime& moment) {
    return IDateTimeUtility::ParseISODateTime(text.trimmed(), moment);
}

std::optional<double> StrictNumber(const QString& word) {
    bool ok = false;
    const double value = word.trimmed().toDouble(&ok);
    // The whole trimmed word must convert, so "12x" gives nothing; non-finite values are refused
    // as well.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace ProtocolText
