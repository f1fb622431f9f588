#pragma once

#include "HeldStep.h"
#include "cCartCatalogue.h"

#include <chrono>
#include <memory>

// Holds the listing step of every catalogue's first read begun while it lives, until Go() or for
// the longest time given: what a test asks meanwhile is asked while the read has its text and
// is still listing the carts.
class HeldCatalogueListing {
public:
    explicit HeldCatalogueListing(std::chrono::milliseconds longest = std::chrono::seconds(10))
        : m_step(longest) {
        *m_plain = cCartCatalogue::SetListingStep(Step());
    }
    ~HeldCatalogueListing() {
        Go();
        cCartCatalogue::SetListingStep(*m_plain);
    }
    HeldCatalogueListing(const HeldCatalogueListing&) = delete;
    HeldCatalogueListing& operator=(const HeldCatalogueListing&) = delete;

    // The held step, for a read made by hand.
    CatalogueReadAhead::ListCarts Step() const {
        return [step = m_step, plain = m_plain](const IniText& text) {
            step.Pass();
            return (*plain)(text);
        };
    }
    // Until a read has its text and is held.
    void WaitUntilHeld() const { m_step.WaitUntilHeld(); }
    void Go() const { m_step.Go(); }

private:
    HeldStep m_step;
    // Shared with the held step, which a read's thread may still run after this is gone.
    std::shared_ptr<CatalogueReadAhead::ListCarts> m_plain =
        std::make_shared<CatalogueReadAhead::ListCarts>();
};
