/*
 * Holds start-up work in order until the item store's listing signal fires, then runs it all at
 * once.
 */
#include "cWhenCartsAnswer.h"

#include "IPlayoutAudio.h"
#include "cCartListingSignal.h"

#include <utility>

// Work given while earlier work waits waits behind it, so that the order holds.
void cWhenCartsAnswer::Run(const IPlayoutAudio* store, std::function<void()> work) {
    cCartListingSignal* const signal = store ? store->ListingSignal() : nullptr;
    if (!signal || (m_waiting.empty() && store->AnswersAtOnce())) {
        work();
        return;
    }
    m_waiting.push_back(std::move(work));
    if (!m_answering)
        m_answering = connect(signal, &cCartListingSignal::AnswersAtOnce, this,
                              &cWhenCartsAnswer::runWaiting);
}

void cWhenCartsAnswer::Drop() {
    disconnect(m_answering);
    m_waiting.clear();
}

void cWhenCartsAnswer::runWaiting() {
    disconnect(m_answering);
    // The queue is swapped out before it runs, so work that a running item hands to Run lands in a
    // fresh queue.
    for (std::function<void()>& work : std::exchange(m_waiting, {}))
        work();
}
