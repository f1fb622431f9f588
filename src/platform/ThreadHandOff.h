#pragma once

#include <QMetaObject>
#include <QObject>

#include <mutex>
#include <utility>

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#endif

// Queues work to run on the thread of target. Qt orders such a hand-off with futexes that
// ThreadSanitizer cannot see, so it would report everything the work carries as a race. In a
// build checked by it, the receipt waits on a lock that the post holds until it is queued, and
// the two tell the checker of the order themselves: it no longer sees plain mutexes order
// anything on a thread that has started a program. Qt starts one as a vfork (a clone sharing this
// process's memory), and the checker's clone hook undoes its fork bookkeeping in the child as well
// as in the parent, on the parent thread's own state: that thread's later locks are passed over.
namespace ThreadHandOff {

#if defined(__SANITIZE_THREAD__)
inline std::mutex& checkerLock() {
    static std::mutex lock;
    return lock;
}

// True on a thread while it posts, which holds the lock: copies of the work it drops meanwhile
// must not take it again.
inline thread_local bool tPosting = false;

inline void received() {
    if (!tPosting) {
        const std::lock_guard receipt(checkerLock());
        __tsan_acquire(&checkerLock());
    }
}

// The work as queued: the receiving thread takes the lock before it runs or destroys the work
// (a queue that is dropped destroys it unrun), and before it reads anything the work carries.
template <class Work> struct Delivery {
    Work work;

    void operator()() {
        received();
        work();
    }
    ~Delivery() { received(); }
};

template <class Work> void Post(QObject* target, Work work) {
    const std::lock_guard posting(checkerLock());
    tPosting = true;
    QMetaObject::invokeMethod(target, Delivery<Work>{std::move(work)}, Qt::QueuedConnection);
    __tsan_release(&checkerLock());
    tPosting = false;
}
// For hand-offs of our own that a lock orders: what one thread did before Released(token)
// happens before what another does after a later Acquired(token).
inline void Released(const void* token) {
    __tsan_release(const_cast<void*>(token));
}
inline void Acquired(const void* token) {
    __tsan_acquire(const_cast<void*>(token));
}
#else
template <class Work> void Post(QObject* target, Work work) {
    QMetaObject::invokeMethod(target, std::move(work), Qt::QueuedConnection);
}

inline void Released(const void*) {}
inline void Acquired(const void*) {}
#endif

// A lock_guard whose order the checker is told of as well: what one holder did happens before
// what the next one does.
template <class Mutex> class OrderedLock {
public:
    explicit OrderedLock(Mutex& mutex) : m_guard(mutex), m_token(&mutex) { Acquired(m_token); }
    ~OrderedLock() { Released(m_token); }
    OrderedLock(const OrderedLock&) = delete;
    OrderedLock& operator=(const OrderedLock&) = delete;

private:
    std::lock_guard<Mutex> m_guard;
    const void* m_token;
};

} // namespace ThreadHandOff
