/*
 * Merges posts into one queued Changed(). The flag is cleared before the emit, so a Post made by a
 * listener during Changed queues one more.
 */
#include "cCartListingSignal.h"

#include <utility>

void cCartListingSignal::Post() {
    if (std::exchange(m_posted, true))
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_posted = false;
            emit Changed();
        },
        Qt::QueuedConnection);
}
