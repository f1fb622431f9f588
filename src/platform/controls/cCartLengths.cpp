/*
 * Text answers from the cache, or queues the reference and starts a zero-interval timer. readSome
 * then takes up to kPerTurn references per event-loop turn, caches each length, emits Read, and
 * emits AllRead once the queue is empty. The deque keeps the asking order, and the set keeps each
 * reference queued at most once.
 */
#include "cCartLengths.h"

#include "IPlayoutAudio.h"
#include "uHDItem.h"

cCartLengths::cCartLengths(QObject* parent) : QObject(parent) {
    m_reader.setInterval(0);
    connect(&m_reader, &QTimer::timeout, this, &cCartLengths::readSome);
}

void cCartLengths::SetStore(IPlayoutAudio* store) {
    // Stopping first drops pending references, so nothing queued under the old store is read from
    // the new one.
    Stop();
    m_known.clear();
    m_store = store;
}

QString cCartLengths::Text(const QString& reference) {
    if (const QString* known = m_known.object(reference))
        return *known;
    // Without a store nothing is queued, and the answer stays empty.
    if (m_store && !m_isWaiting.contains(reference)) {
        m_waiting.push_back(reference);
        m_isWaiting.insert(reference);
        if (m_waiting.size() > size_t(kMostWaiting)) {
            // The dropped reference leaves the set too, so asking for it again queues it anew.
            m_isWaiting.remove(m_waiting.front());
            m_waiting.pop_front();
        }
        m_reader.start();
    }
    return QString();
}

QString cCartLengths::Known(const QString& reference) const {
    const QString* known = m_known.object(reference);
    return known ? *known : QString();
}

void cCartLengths::Forget(const QString& reference) {
    m_known.remove(reference);
}

void cCartLengths::Stop() {
    m_reader.stop();
    m_waiting.clear();
    m_isWaiting.clear();
}

void cCartLengths::readSome() {
    for (int n = 0; n < kPerTurn && !m_waiting.empty(); ++n) {
        const QString reference = m_waiting.front();
        m_waiting.pop_front();
        m_isWaiting.remove(reference);
        // A missing item, or no store, caches "--:--", so that cart is not read again until
        // Forget.
        const HDItemPtr item = m_store ? m_store->GetItem(reference, 3) : nullptr;
        m_known.insert(reference,
                       new QString(item ? uHDItem::LengthText(*item) : QStringLiteral("--:--")));
        emit Read(reference);
    }
    if (m_waiting.empty()) {
        m_reader.stop();
        emit AllRead();
    }
}
