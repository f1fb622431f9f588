#include "CartIndex.h"

#include <algorithm>

namespace {

constexpr qsizetype kMaxNumberDigits = 10;

int digitsOf(qlonglong number) {
    int digits = 1;
    for (; number >= 10; number /= 10)
        ++digits;
    return digits;
}

} // namespace

bool CartIndex::IsNumber(QStringView reference) {
    if (reference.isEmpty() || reference.size() > kMaxNumberDigits)
        return false;
    return std::all_of(reference.cbegin(), reference.cend(),
                       [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

CartIndex::Key CartIndex::Key::Of(const QString& reference) {
    const bool number = IsNumber(reference);
    return Key{number, number ? reference.toLongLong() : 0, reference};
}

bool CartIndex::Key::operator<(const Key& other) const {
    if (Number != other.Number)
        return Number;
    if (Value != other.Value)
        return Value < other.Value;
    return Text < other.Text;
}

const CartRecord* CartIndex::Find(const QString& reference) const {
    const auto found = m_records.find(Key::Of(reference));
    return found == m_records.end() ? nullptr : &found->second;
}

// A catalogue read in order puts each cart at the end, at once.
void CartIndex::Put(CartRecord record) {
    Key key = Key::Of(record.Reference);
    m_records.insert_or_assign(m_records.end(), std::move(key), std::move(record));
}

void CartIndex::Erase(const QString& reference) {
    m_records.erase(Key::Of(reference));
}

QList<CartRecord> CartIndex::InOrder() const {
    QList<CartRecord> records;
    records.reserve(qsizetype(m_records.size()));
    for (const auto& entry : m_records)
        records.append(entry.second);
    return records;
}

// Numbers of one value differ only by their leading zeros: the one of the width asked for is
// taken when a reference of that value has as many digits.
std::optional<qlonglong> CartIndex::FirstUnusedNumber(qlonglong from, qlonglong to,
                                                      int width) const {
    auto entry = m_records.lower_bound(Key{true, from, QString()});
    for (qlonglong number = from; number <= to; ++number) {
        const qsizetype digits = std::max(width, digitsOf(number));
        bool taken = false;
        for (; entry != m_records.end() && entry->first.Number && entry->first.Value == number;
             ++entry)
            taken = taken || entry->first.Text.size() == digits;
        if (!taken)
            return number;
    }
    return std::nullopt;
}
