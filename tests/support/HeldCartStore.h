#pragma once

#include "HeldCatalogueText.h"
#include "cCartStore.h"

#include <memory>

// A second cart store on the folder of one already read, whose first read is held before it has
// the catalogue's text, as a large catalogue's is at a program's start: handed to the splits in
// place of the other, it cannot answer for a single cart until Go() (or the hold's longest time).
class HeldCartStore {
public:
    explicit HeldCartStore(const QString& audioFolder) {
        cCartStore::ReadAheadIn(audioFolder);
        m_text.WaitUntilHeld();
        m_store = std::make_unique<cCartStore>(audioFolder);
    }

    cCartStore& Store() { return *m_store; }
    // The read is still held: whatever was asked meanwhile came back without waiting for it.
    bool Holding() const { return m_text.Holding(); }
    void Go() const { m_text.Go(); }

private:
    HeldCatalogueText m_text;
    std::unique_ptr<cCartStore> m_store;
};
