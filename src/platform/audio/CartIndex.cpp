/*
 * Keeps m_carts sorted by CartOrder, finding positions by binary search. Each Put or Erase is
 * logged with its position in a deque that holds at most kKeptChanges entries. The version rises
 * with every change and every Assign, and m_keptFrom is the version before the oldest kept change,
 * so ChangesSince can index the deque by the difference of versions. Assign empties the log, which
 * leaves ChangesSince nothing for any older version.
 */
#include "CartIndex.h"

#include <algorithm>

namespace {

using CartOrder::Key;

// A listing that is further behind than this lists the carts again.
constexpr size_t kKeptChanges = 4096;

// Decimal digits of a non-negative number, e.g. 0 gives 1 and 1234 gives 4.
int digitsOf(qlonglong number) {
    int digits = 1;
    for (; number >= 10; number /= 10)
        ++digits;
    return digits;
}

} // namespace

std::vector<CartListing>::const_iterator CartIndex::lowerBound(QStringView reference) const {
    // The searched reference's key is made once and passed with its text to every comparison.
    const Key key = Key::Of(reference);
    return std::lower_bound(m_carts.cbegin(), m_carts.cend(), key,
                            [&](const CartListing& cart, const Key& k) {
                                return CartOrder::Before(cart.Reference, k, reference);
                            });
}

int CartIndex::PositionFrom(const QString& reference) const {
    return int(lowerBound(reference) - m_carts.cbegin());
}

int CartIndex::PositionOf(const QString& reference) const {
    const auto found = lowerBound(reference);
    return found != m_carts.cend() && found->Reference == reference ? int(found - m_carts.cbegin())
                                                                    : -1;
}

void CartIndex::Put(CartListing cart) {
    const auto found = lowerBound(cart.Reference);
    const int position = int(found - m_carts.cbegin());
    // The reference is copied before cart is moved from, because record needs it afterwards.
    const QString reference = cart.Reference;
    if (found != m_carts.cend() && found->Reference == reference) {
        // The reference is unchanged, so replacing in place keeps the order.
        m_carts[size_t(position)] = std::move(cart);
        record(CartListingChange::Kind::Changed, position, reference);
        return;
    }
    m_carts.insert(found, std::move(cart));
    record(CartListingChange::Kind::Added, position, reference);
}

void CartIndex::Erase(const QString& reference) {
    const int position = PositionOf(reference);
    if (position < 0)
        return;
    // Later carts shift down by one; the recorded position is where the erased cart stood.
    m_carts.erase(m_carts.begin() + position);
    record(CartListingChange::Kind::Removed, position, reference);
}

std::vector<CartListing> CartIndex::InOrder(std::vector<CartListing> carts) {
    // A catalogue is mostly written in order already.
    const auto less = [](const CartListing& a, const CartListing& b) {
        return CartOrder::Before(a.Reference, b.Reference);
    };
    // Already ordered input skips the sort. Among duplicate references the earliest in the input
    // survives, since stable_sort keeps their order and unique keeps the first of each run.
    if (!std::is_sorted(carts.cbegin(), carts.cend(), less))
        std::stable_sort(carts.begin(), carts.end(), less);
    carts.erase(std::unique(carts.begin(), carts.end(),
                            [](const CartListing& a, const CartListing& b) {
                                return a.Reference == b.Reference;
                            }),
                carts.end());
    return carts;
}

void CartIndex::Assign(std::vector<CartListing> ordered) {
    m_carts = std::move(ordered);
    ++m_version;
    m_changes.clear();
    // With the log empty and m_keptFrom equal to the version, only the current version gets
    // changes (none) from ChangesSince.
    m_keptFrom = m_version;
}

void CartIndex::record(CartListingChange::Kind what, int position, const QString& reference) {
    m_changes.push_back({what, position, reference});
    ++m_version;
    // Dropping the oldest change and raising m_keptFrom keeps m_changes.size() equal to m_version
    // - m_keptFrom.
    if (m_changes.size() > kKeptChanges) {
        m_changes.pop_front();
        ++m_keptFrom;
    }
}

std::optional<QList<CartListingChange>> CartIndex::ChangesSince(quint64 version) const {
    // For example, with m_keptFrom 10 and version 100, the deque holds 90 changes; asking from 95
    // starts at index 85 and returns 5.
    if (version < m_keptFrom || version > m_version)
        return std::nullopt;
    QList<CartListingChange> changes;
    changes.reserve(qsizetype(m_version - version));
    for (auto change = m_changes.cbegin() + qsizetype(version - m_keptFrom);
         change != m_changes.cend(); ++change)
        changes.append(*change);
    return changes;
}

// Numbers of one value differ only by their leading zeros: the one of the width asked for is
// taken when a reference of that value has as many digits.
std::optional<qlonglong> CartIndex::FirstUnusedNumber(qlonglong from, qlonglong to,
                                                      int width) const {
    // This finds the first reference whose numeric key has the value `from`.
    auto entry = std::lower_bound(m_carts.cbegin(), m_carts.cend(), Key{true, from},
                                  [](const CartListing& cart, const Key& key) {
                                      return CartOrder::Before(cart.Reference, key, QStringView());
                                  });
    for (qlonglong number = from; number <= to; ++number) {
        const qsizetype digits = std::max(width, digitsOf(number));
        bool taken = false;
        // The entry is not reset between numbers: the entries of the next value follow those of
        // this one, so each entry is passed once.
        for (; entry != m_carts.cend(); ++entry) {
            const Key key = Key::Of(entry->Reference);
            if (!key.Number || key.Value != number)
                break;
            // With width 4 and number 7, only a four-character reference such as "0007" takes it;
            // a lone "7" leaves 7 free.
            taken = taken || entry->Reference.size() == digits;
        }
        if (!taken)
            return number;
    }
    return std::nullopt;
}
