#pragma once

#include "SDDateTime.h"

#include <QString>

#include <cstdint>
#include <optional>

// How numbers and moments are read from and written into protocol lines.
namespace ProtocolText {

// A length or a time in seconds as a 32-bit float in its shortest decimal form ("30", "29.5").
QString Single(float value);
// The number at the start of the text (blanks ignored, 0 when there is none) rounded to the
// nearest whole number, halves to even; nothing when it does not fit.
std::optional<std::int16_t> Int16Of(const QString& text);
std::optional<std::int32_t> Int32Of(const QString& text);
// A "YYYY-MM-DD" "T" time-of-day text, blanks around it ignored.
bool ReadDateTime(const QString& text, SDDateTime& moment);
// A word that is a number and nothing else (the older command set reads its words strictly).
std::optional<double> StrictNumber(const QString& word);

} // namespace ProtocolText
