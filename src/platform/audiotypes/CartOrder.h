#pragma once

#include <QStringView>

// The order in which the store lists its carts: numbers by value, "042" before "42", then the
// references that are no numbers, by text. A list of carts kept in this order finds a cart by
// its reference, whatever else the store did since.
namespace CartOrder {

// The most digits a cart number has.
inline constexpr qsizetype kMaxNumberDigits = 10;

// A reference that names a cart by number: one to ten digits.
bool IsNumber(QStringView reference);

// Where a reference stands: told from its text whenever it is compared, as a cart costs no
// more memory than its texts.
struct Key {
    bool Number = false;
    qlonglong Value = 0;
    static Key Of(QStringView reference);
};

// Whether the reference comes before the other, whose key is given.
bool Before(QStringView reference, const Key& key, QStringView other);
bool Before(QStringView reference, QStringView other);

} // namespace CartOrder
