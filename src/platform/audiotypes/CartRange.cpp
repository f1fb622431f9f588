#include "CartRange.h"

#include "IPlayoutAudio.h"

#include <algorithm>

namespace CartRange {

namespace {

// The position after the cart's: where it was, unless the store has read its catalogue again
// since and moved it.
int positionAfter(const IPlayoutAudio& store, const QString& cart, int position) {
    if (position >= store.CartCount() || store.CartAt(position).Reference != cart)
        position = store.PositionFrom(cart);
    return position < store.CartCount() && store.CartAt(position).Reference == cart ? position + 1
                                                                                    : position;
}

} // namespace

// Each cart is visited as a copy of its reference, and the walk goes on from the cart, not its
// position: a visit that looks a cart up may make the store take in another program's change.
void ForEach(const IPlayoutAudio& store, const QString& first, const QString& last,
             const std::function<bool(const QString& cart)>& visit) {
    store.ListingVersion(); // the listing as the catalogue stands now
    const QString start = first.trimmed();
    const qlonglong end =
        std::min(last.trimmed().toLongLong(), store.HighestCart().trimmed().toLongLong());
    for (int position = store.PositionFrom(start); position < store.CartCount();) {
        const QString cart = store.CartAt(position).Reference;
        const qlonglong value = cart.toLongLong();
        if (value > end)
            return;
        if (cart == QStringLiteral("%1").arg(value, int(start.size()), 10, QLatin1Char('0')) &&
            !visit(cart))
            return;
        position = positionAfter(store, cart, position);
    }
}

} // namespace CartRange
