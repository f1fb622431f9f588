#pragma once

#include <atomic>
#include <chrono>
#include <future>
#include <memory>

// A step of another thread held where it begins, until Go() or for the longest time given: what
// a test asks meanwhile is asked while that thread waits there. Never for ever: a question that
// waits for the step makes its test fail, not hang. Copies hold the same step.
class HeldStep {
public:
    explicit HeldStep(std::chrono::milliseconds longest = std::chrono::seconds(10))
        : m_state(std::make_shared<State>()) {
        m_state->Longest = longest;
    }

    // On the held thread: says the step has begun and waits.
    void Pass() const {
        ++m_state->Waiting;
        if (!m_state->Begun.exchange(true))
            m_state->BegunPromise.set_value();
        m_state->GoFuture.wait_for(m_state->Longest);
        --m_state->Waiting;
    }
    // Whether a thread waits in the step now: nobody who waited for it came back meanwhile.
    bool Holding() const { return m_state->Waiting > 0; }
    // Until the step has begun and is held.
    void WaitUntilHeld() const { m_state->BegunFuture.wait(); }
    void Go() const {
        if (!m_state->Gone.exchange(true))
            m_state->GoPromise.set_value();
    }

private:
    struct State {
        std::chrono::milliseconds Longest{0};
        std::atomic<int> Waiting = 0;
        std::atomic<bool> Begun = false;
        std::promise<void> BegunPromise;
        std::shared_future<void> BegunFuture = BegunPromise.get_future().share();
        std::atomic<bool> Gone = false;
        std::promise<void> GoPromise;
        std::shared_future<void> GoFuture = GoPromise.get_future().share();
    };
    std::shared_ptr<State> m_state;
};
