#pragma once

#include "CartRecord.h"

#include <QList>

#include <map>
#include <optional>

// The carts of a catalogue by reference, in the order they are listed: numbers by value, "042"
// before "42", then the references that are no numbers, by text.
class CartIndex {
public:
    // A reference that names a cart by number: one to ten digits.
    static bool IsNumber(QStringView reference);

    const CartRecord* Find(const QString& reference) const;
    void Put(CartRecord record);
    void Erase(const QString& reference);
    void Clear() { m_records.clear(); }
    QList<CartRecord> InOrder() const;
    // The first number from `from` to `to` that no reference written with `width` digits (or
    // as many as the number needs) names; nothing when each of them is taken. Costs the run of
    // taken numbers, not the size of the catalogue.
    std::optional<qlonglong> FirstUnusedNumber(qlonglong from, qlonglong to, int width) const;

private:
    struct Key {
        bool Number = false;
        qlonglong Value = 0;
        QString Text;
        static Key Of(const QString& reference);
        bool operator<(const Key& other) const;
    };
    std::map<Key, CartRecord> m_records;
};
