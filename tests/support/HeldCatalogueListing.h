#pragma once

#include "cCartCatalogue.h"

#include <atomic>
#include <chrono>
#include <future>
#include <memory>

// Holds the listing step of every catalogue's first read begun while it lives, until Go() or for
// the longest time given: what a test asks meanwhile is asked while the read has its text and
// is still listing the carts. Never for ever: a question that waits for the listing makes its
// test fail, not hang.
class HeldCatalogueListing {
public:
    explicit HeldCatalogueListing(std::chrono::milliseconds longest = std::chrono::seconds(10))
        : m_state(std::make_shared<State>()) {
        m_state->Longest = longest;
        m_state->Plain = cCartCatalogue::SetListingStep(Step());
    }
    ~HeldCatalogueListing() {
        Go();
        cCartCatalogue::SetListingStep(m_state->Plain);
    }
    HeldCatalogueListing(const HeldCatalogueListing&) = delete;
    HeldCatalogueListing& operator=(const HeldCatalogueListing&) = delete;

    // The held step, for a read made by hand.
    CatalogueReadAhead::ListCarts Step() const {
        return [state = m_state](const IniText& text) {
            if (!state->Begun.exchange(true))
                state->BegunPromise.set_value();
            state->GoFuture.wait_for(state->Longest);
            return state->Plain(text);
        };
    }
    // Until a read has its text and is held.
    void WaitUntilHeld() const { m_state->BegunFuture.wait(); }
    void Go() {
        if (!m_state->Gone.exchange(true))
            m_state->GoPromise.set_value();
    }

private:
    struct State {
        CatalogueReadAhead::ListCarts Plain;
        std::chrono::milliseconds Longest{0};
        std::atomic<bool> Begun = false;
        std::promise<void> BegunPromise;
        std::shared_future<void> BegunFuture = BegunPromise.get_future().share();
        std::atomic<bool> Gone = false;
        std::promise<void> GoPromise;
        std::shared_future<void> GoFuture = GoPromise.get_future().share();
    };
    std::shared_ptr<State> m_state;
};
