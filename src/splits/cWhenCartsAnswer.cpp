#include "cWhenCartsAnswer.h"

#include "IPlayoutAudio.h"
#include "bwGeneral.h"
#include "cCartListingSignal.h"

#include <QScopedValueRollback>

#include <utility>

// Work given while earlier work waits waits behind it, so that the order holds.
void cWhenCartsAnswer::Run(const IPlayoutAudio* store, std::function<void()> work) {
    if (!Waits(store)) {
        work();
        return;
    }
    m_waiting.push_back(std::move(work));
    if (!m_answering && !m_releasing) {
        bwGeneral::WriteDebugLog(QStringLiteral("Work waits until the item store answers"));
        m_answering = connect(store->ListingSignal(), &cCartListingSignal::AnswersAtOnce, this,
                              &cWhenCartsAnswer::runWaiting);
    }
}

void cWhenCartsAnswer::RunInATurnOfItsOwn(const IPlayoutAudio* store, std::function<void()> work) {
    if (m_releasing && !m_dropped)
        m_waiting.push_back(std::move(work));
    else
        Run(store, std::move(work));
}

bool cWhenCartsAnswer::Waits(const IPlayoutAudio* store) const {
    return !m_running && !m_dropped && store && store->ListingSignal() &&
           (!m_waiting.empty() || !store->AnswersAtOnce());
}

void cWhenCartsAnswer::Drop() {
    m_dropped = true;
    disconnect(m_answering);
    m_waiting.clear();
}

// One at a time, so that work dropped by the work before it (an unload after a nested loop)
// never runs, and one a turn of the event loop, so that the links are answered between them:
// all together they would hold the thread for long on a busy machine. What the work gives
// meanwhile runs at once, as the store answers by now; what comes between the turns waits
// behind the work still waiting.
void cWhenCartsAnswer::runWaiting() {
    disconnect(m_answering);
    m_releasing = true;
    bwGeneral::WriteDebugLog(
        QStringLiteral("The item store answers: %1 waiting work to run").arg(m_waiting.size()));
    runNext();
}

void cWhenCartsAnswer::runNext() {
    if (m_waiting.empty()) {
        m_releasing = false;
        return;
    }
    {
        const QScopedValueRollback running(m_running, true);
        const std::function<void()> work = std::move(m_waiting.front());
        m_waiting.pop_front();
        work();
    }
    m_releasing = !m_waiting.empty();
    if (m_releasing)
        QMetaObject::invokeMethod(this, &cWhenCartsAnswer::runNext, Qt::QueuedConnection);
}
