/*
 * Moves a selection of carts to the pad in time-bounded slices. Start runs the first slice at
 * once, and a zero-interval timer runs more slices while slice reports work left. Each slice emits
 * Items with the items it found. The last slice emits Finished with the deleted carts, the carts
 * outside the store's range, and the carts never reached.
 */
#include "cCartsToPad.h"

#include "Clock.h"
#include "EventLoopSlices.h"
#include "IPlayoutAudio.h"

cCartsToPad::cCartsToPad(const IPlayoutAudio& store, QStringList carts, Room room, QObject* parent)
    : QObject(parent), m_store(store), m_carts(std::move(carts)), m_room(std::move(room)) {
    m_turns.setInterval(0);
    connect(&m_turns, &QTimer::timeout, this, [this] {
        if (!slice())
            m_turns.stop();
    });
}

void cCartsToPad::Start() {
    m_running = true;
    if (slice())
        m_turns.start();
}

void cCartsToPad::Stop() {
    m_turns.stop();
    m_running = false;
}

// Whether more is left. The pad's room is asked anew each slice: a macro may fill it meanwhile.
bool cCartsToPad::slice() {
    const ItemListPtr items = IItemList::Create();
    // Without a Room function the whole selection fits; a negative room counts as 0, so a full pad
    // finishes at once with every remaining cart left over.
    const int room = m_room ? std::max(0, m_room()) : int(m_carts.size());
    EventLoopSlices::StepWithin(
        [&] {
            // m_next advances only for carts examined, so carts past it stay for the next slice,
            // or end up left over.
            if (m_next >= m_carts.size() || items->Count() >= room)
                return false;
            const QString& cart = m_carts[m_next++];
            if (!m_store.IsValidCart(cart))
                m_outside.append(cart);
            else if (const HDItemPtr item = m_store.GetItem(cart, 3))
                items->Add(item);
            else
                m_deleted.append(cart);
            return true;
        },
        kSliceNs, Clock::steadyNs);
    // Items is emitted even when a slice found none.
    emit Items(items);
    const bool full = items->Count() >= room;
    if (m_next < m_carts.size() && !full)
        return true;
    m_running = false;
    emit Finished(m_deleted, m_outside, m_carts.mid(m_next));
    return false;
}
