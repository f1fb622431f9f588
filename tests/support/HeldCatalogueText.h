#pragma once

#include "CatalogueReadHook.h"
#include "HeldStep.h"

#include <chrono>

// Holds every read of a catalogue's file begun while it lives, until Go() or for the longest
// time given: a first read begun meanwhile is held before it has its text, and a question that
// waits for the text makes its test slow and failing, not hung.
class HeldCatalogueText {
public:
    explicit HeldCatalogueText(std::chrono::milliseconds longest = std::chrono::seconds(10))
        : m_step(longest), m_hook([step = m_step] { step.Pass(); }) {}
    ~HeldCatalogueText() { Go(); }
    HeldCatalogueText(const HeldCatalogueText&) = delete;
    HeldCatalogueText& operator=(const HeldCatalogueText&) = delete;

    // Until a read has begun and is held.
    void WaitUntilHeld() const { m_step.WaitUntilHeld(); }
    void Go() const { m_step.Go(); }
    // A read is held now: whatever was asked meanwhile came back without waiting for it.
    bool Holding() const { return m_step.Holding(); }

private:
    HeldStep m_step;
    CatalogueReadHook m_hook;
};
