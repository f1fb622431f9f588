#include "CatalogueReadAhead.h"

CatalogueReadAhead::CatalogueReadAhead(WatchedFile file, ReadText readText, ListCarts listCarts)
    : m_done(std::async(std::launch::async,
                        [this, file = std::move(file), readText = std::move(readText),
                         listCarts = std::move(listCarts)]() mutable {
                            run(std::move(file), readText, listCarts);
                        })) {}

CatalogueReadAhead::~CatalogueReadAhead() {
    if (m_done.valid())
        m_done.wait();
}

// A read that fails tells both waits, so that neither waits for ever.
void CatalogueReadAhead::run(WatchedFile file, const ReadText& readText,
                             const ListCarts& listCarts) {
    try {
        m_text.emplace(readText(std::move(file)));
    } catch (...) {
        m_textReadPromise.set_exception(std::current_exception());
        throw;
    }
    m_textReadPromise.set_value();
    m_carts = listCarts(m_text->Text);
    const std::lock_guard lock(m_listedGuard);
    m_listed = true;
    if (m_whenListed)
        m_whenListed();
}

const CatalogueText* CatalogueReadAhead::TextHeld() {
    m_textRead.get();
    return m_text->File.Holds(m_text->Text.Bytes()) ? &*m_text : nullptr;
}

bool CatalogueReadAhead::Listed() const {
    const std::lock_guard lock(m_listedGuard);
    return m_listed;
}

CatalogueContents CatalogueReadAhead::Take() {
    m_done.get();
    return {std::move(*m_text), std::move(m_carts)};
}

void CatalogueReadAhead::WhenListed(std::function<void()> listed) {
    const std::lock_guard lock(m_listedGuard);
    if (m_listed)
        listed();
    else
        m_whenListed = std::move(listed);
}
