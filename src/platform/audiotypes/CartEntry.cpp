#include "CartEntry.h"

#include "CartOrder.h"
#include "IPlayoutAudio.h"

namespace CartEntry {

namespace {
constexpr int kDefaultBoxLength = 5;
} // namespace

int BoxLength(const IPlayoutAudio* store) {
    const int highest = store ? int(store->HighestCart().trimmed().size()) : 0;
    return highest > 0 ? highest : kDefaultBoxLength;
}

// The store's range is told by its lowest and highest carts, whether it holds the cart or not.
QString Refusal(const IPlayoutAudio* store, const QString& cart) {
    if (!store)
        return QString();
    const QString number = cart.trimmed();
    const QString lowest = store->LowestCart().trimmed();
    const QString highest = store->HighestCart().trimmed();
    const qlonglong value = number.toLongLong();
    if (!CartOrder::IsNumber(number) || value < lowest.toLongLong() || value > highest.toLongLong())
        return QStringLiteral("it is not a cart of the store's range, %1 to %2")
            .arg(lowest, highest);
    return QString();
}

} // namespace CartEntry
