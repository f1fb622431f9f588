#include "CartRange.h"

#include "IPlayoutAudio.h"

#include <algorithm>

namespace CartRange {

void ForEach(const IPlayoutAudio& store, const QString& first, const QString& last,
             const std::function<bool(const QString& cart)>& visit) {
    store.ListingVersion(); // the listing as the catalogue stands now
    const QString start = first.trimmed();
    const qlonglong end =
        std::min(last.trimmed().toLongLong(), store.HighestCart().trimmed().toLongLong());
    for (int position = store.PositionFrom(start); position < store.CartCount(); ++position) {
        const QString& cart = store.CartAt(position).Reference;
        const qlonglong value = cart.toLongLong();
        if (value > end)
            return;
        if (cart == QStringLiteral("%1").arg(value, int(start.size()), 10, QLatin1Char('0')) &&
            !visit(cart))
            return;
    }
}

} // namespace CartRange
