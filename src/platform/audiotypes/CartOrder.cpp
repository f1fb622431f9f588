/*
 * Orders cart references. Numbers of up to ten ASCII digits come first, ordered by value and then
 * by text. All non-numbers follow them, ordered by text.
 */
#include "CartOrder.h"

#include <algorithm>

namespace CartOrder {

namespace {} // namespace

bool IsNumber(QStringView reference) {
    if (reference.isEmpty() || reference.size() > kMaxNumberDigits)
        return false;
    return std::all_of(reference.cbegin(), reference.cend(),
                       [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

// Told at every comparison of a sort or a search: the digits are read here, not converted.
Key Key::Of(QStringView reference) {
    if (!IsNumber(reference))
        return Key{};
    // At most ten digits (9999999999), so the value fits a qlonglong.
    qlonglong value = 0;
    for (const QChar digit : reference)
        value = value * 10 + (digit.unicode() - u'0');
    return Key{true, value};
}

bool Before(QStringView reference, const Key& key, QStringView other) {
    const Key order = Key::Of(reference);
    // When the kinds differ, this is true only if the reference is the number.
    if (order.Number != key.Number)
        return order.Number;
    if (order.Value != key.Value)
        return order.Value < key.Value;
    // With equal values, or two non-numbers, the text decides, so "042" comes before "42".
    return reference < other;
}

bool Before(QStringView reference, QStringView other) {
    return Before(reference, Key::Of(other), other);
}

} // namespace CartOrder
