/*
 * Registers the answer with the item store, which later runs it unless the wait was cancelled or
 * deleted, then schedules the wait's own deletion.
 */
#include "CartsAnswerWait.h"

#include "cSplits.h"

#include <QPointer>

void CartsAnswerWait::Start(cSplits& splits, std::function<void()> answer) {
    splits.WhenCartsAnswer([wait = QPointer<CartsAnswerWait>(this), answer = std::move(answer)] {
        if (!wait)
            return;
        if (!wait->m_cancelled)
            answer();
        if (wait)
            wait->deleteLater();
    });
}

void CartsAnswerWait::Cancel() {
    m_cancelled = true;
}
