/*
 * Rounds doubles and narrows them to float, for the checks in CheckedNumber.h.
 */
#include "CheckedNumber.h"

namespace CheckedNumber {

double Rounded(double value, Rounding rounding) {
    switch (rounding) {
    case Rounding::Truncate:
        return std::trunc(value);
    case Rounding::HalfAway:
        return std::round(value);
    case Rounding::HalfEven:
        break;
    }
    // Whatever rounding mode the floating-point environment is in.
    const double away = std::round(value);
    // An exact half goes to the even neighbour: 2.5 gives 2 * round(1.25) = 2, and 3.5 gives 2 *
    // round(1.75) = 4.
    if (std::fabs(value - std::trunc(value)) == 0.5)
        return 2.0 * std::round(value / 2.0);
    return away;
}

std::optional<float> Single(double value) {
    if (!std::isfinite(value) || std::fabs(value) > double(std::numeric_limits<float>::max()))
        return std::nullopt;
    return static_cast<float>(value);
}

} // namespace CheckedNumber
