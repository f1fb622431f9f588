#pragma once

#include <cmath>
#include <limits>
#include <optional>
#include <type_traits>

// Numbers from outside (network lines, files, commands, names) made into the types the program
// keeps. Converting a value that is not finite or does not fit the type is undefined behaviour:
// these say instead whether it fitted, so that the caller refuses what did not.
namespace CheckedNumber {

enum class Rounding {
    HalfEven, // halves to the even neighbour
    HalfAway, // halves away from zero
    Truncate, // the fraction dropped
};

double Rounded(double value, Rounding rounding);

// The value made whole when that lies within lowest..highest; nothing otherwise (NaN, an
// infinity, or too large or too small for the range).
template <typename Int>
std::optional<Int> Whole(double value, Rounding rounding = Rounding::HalfEven,
                         Int lowest = std::numeric_limits<Int>::lowest(),
                         Int highest = std::numeric_limits<Int>::max()) {
    static_assert(std::is_integral_v<Int>);
    const double whole = Rounded(value, rounding);
    // The type's range as powers of two, which doubles hold exactly.
    constexpr int kDigits = std::numeric_limits<Int>::digits;
    const double below = std::is_signed_v<Int> ? -std::ldexp(1.0, kDigits) : 0.0;
    const double above = std::ldexp(1.0, kDigits);
    if (!(whole >= below && whole < above))
        return std::nullopt;
    const auto result = static_cast<Int>(whole);
    if (result < lowest || result > highest)
        return std::nullopt;
    return result;
}

// The same, where a number past the type's range stops at the end it lies beyond (NaN at the
// lowest): for callers whose own range check then refuses it.
template <typename Int> Int Clamped(double value, Rounding rounding = Rounding::HalfEven) {
    if (const std::optional<Int> whole = Whole<Int>(value, rounding))
        return *whole;
    return value > 0 ? std::numeric_limits<Int>::max() : std::numeric_limits<Int>::lowest();
}

// The value as a single-precision number when it is finite and within its range.
std::optional<float> Single(double value);

} // namespace CheckedNumber
