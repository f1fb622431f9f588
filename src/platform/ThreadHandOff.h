#pragma once

#include <QMetaObject>
#include <QObject>

#include <mutex>
#include <utility>

// Queues work to run on the thread of target. Qt orders such a hand-off with futexes that
// ThreadSanitizer cannot see, so it would report everything the work carries as a race; in a
// build checked by it, the post and the receipt also pass through a lock that it does see.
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
    tPosting = false;
}
#else
template <class Work> void Post(QObject* target, Work work) {
    QMetaObject::invokeMethod(target, std::move(work), Qt::QueuedConnection);
}
#endif

} // namespace ThreadHandOff
