#pragma once

#include "HeldStep.h"
#include "cCartCatalogue.h"

#include <chrono>
#include <memory>

// Holds every read of a catalogue's file begun while it lives, until Go() or for the longest
// time given: a first read begun meanwhile is held before it has its text, and a question that
// waits for the text makes its test slow and failing, not hung.
class HeldCatalogueText {
public:
    explicit HeldCatalogueText(std::chrono::milliseconds longest = std::chrono::seconds(10))
        : m_step(longest) {
        *m_plain =
            cCartCatalogue::SetFileReader([step = m_step, plain = m_plain](const QString& path) {
                step.Pass();
                return (*plain)(path);
            });
    }
    ~HeldCatalogueText() {
        Go();
        cCartCatalogue::SetFileReader(*m_plain);
    }
    HeldCatalogueText(const HeldCatalogueText&) = delete;
    HeldCatalogueText& operator=(const HeldCatalogueText&) = delete;

    // Until a read has begun and is held.
    void WaitUntilHeld() const { m_step.WaitUntilHeld(); }
    void Go() const { m_step.Go(); }
    // A read is held now: whatever was asked meanwhile came back without waiting for it.
    bool Holding() const { return m_step.Holding(); }

private:
    HeldStep m_step;
    // Shared with the held reader, which a read's thread may still run after this is gone.
    std::shared_ptr<WatchedFile::Reader> m_plain = std::make_shared<WatchedFile::Reader>();
};
