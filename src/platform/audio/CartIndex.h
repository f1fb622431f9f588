#pragma once

#include "CartOrder.h"
#include "IPlayoutAudio.h"

#include <QList>

#include <deque>
#include <optional>
#include <vector>

// The carts of a catalogue by reference, with their titles, in the order they are listed
// (CartOrder). A cart is found by reference and by position alike. Each change is kept, with
// where it took place, so that a listing can follow the changes one by one.
class CartIndex {
public:
    int Count() const { return int(m_carts.size()); }
    const CartListing& At(int position) const { return m_carts[size_t(position)]; }
    bool Contains(const QString& reference) const { return PositionOf(reference) >= 0; }
    // -1 when there is no such cart.
    int PositionOf(const QString& reference) const;
    // The position of the first cart at or after the reference; Count() when there is none.
    int PositionFrom(const QString& reference) const;

    // Adds the cart, or changes the one of its reference.
    void Put(CartListing cart);
    void Erase(const QString& reference);
    // The carts anew, as InOrder gives them; no change before counts any more.
    void Assign(std::vector<CartListing> ordered);
    // The carts in their order, each once: what a catalogue's first read makes on its own
    // thread, so that taking it in costs the main thread nothing of a station's carts.
    static std::vector<CartListing> InOrder(std::vector<CartListing> carts);

    // The first number from `from` to `to` that no reference written with `width` digits (or
    // as many as the number needs) names; nothing when each of them is taken. Costs the run of
    // taken numbers, not the size of the catalogue.
    std::optional<qlonglong> FirstUnusedNumber(qlonglong from, qlonglong to, int width) const;

    // Raised by each change.
    quint64 Version() const { return m_version; }
    // The changes made since the version, in order; nothing when they are not all kept.
    std::optional<QList<CartListingChange>> ChangesSince(quint64 version) const;

private:
    std::vector<CartListing>::const_iterator lowerBound(QStringView reference) const;
    void record(CartListingChange::Kind what, int position, const QString& reference);

    std::vector<CartListing> m_carts;
    quint64 m_version = 0;
    // The changes after version m_keptFrom, oldest first.
    std::deque<CartListingChange> m_changes;
    quint64 m_keptFrom = 0;
};
