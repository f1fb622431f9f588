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
    readTextStep(std::move(file), readText);
    m_carts = listCarts(m_text->Text);
    stepDone(m_listed, m_whenListed);
}

void CatalogueReadAhead::readTextStep(WatchedFile file, const ReadText& readText) {
    try {
        m_text.emplace(readText(std::move(file)));
    } catch (...) {
        m_textReadPromise.set_exception(std::current_exception());
        stepDone(m_textDone, m_whenTextRead);
        throw;
    }
    m_textReadPromise.set_value();
    stepDone(m_textDone, m_whenTextRead);
}

void CatalogueReadAhead::stepDone(bool& done, std::function<void()>& whenDone) {
    const std::lock_guard lock(m_stepsGuard);
    done = true;
    if (whenDone)
        whenDone();
}

void CatalogueReadAhead::whenDone(const bool& done, std::function<void()>& whenDone,
                                  std::function<void()> call) {
    const std::lock_guard lock(m_stepsGuard);
    if (done)
        call();
    else
        whenDone = std::move(call);
}

const CatalogueText* CatalogueReadAhead::TextHeld() {
    m_textRead.get();
    return m_text->File.Holds(m_text->Text.Bytes()) ? &*m_text : nullptr;
}

bool CatalogueReadAhead::TextRead() const {
    const std::lock_guard lock(m_stepsGuard);
    return m_textDone;
}

bool CatalogueReadAhead::Listed() const {
    const std::lock_guard lock(m_stepsGuard);
    return m_listed;
}

CatalogueContents CatalogueReadAhead::Take() {
    m_done.get();
    return {std::move(*m_text), std::move(m_carts)};
}

void CatalogueReadAhead::WhenListed(std::function<void()> listed) {
    whenDone(m_listed, m_whenListed, std::move(listed));
}

void CatalogueReadAhead::WhenTextRead(std::function<void()> read) {
    whenDone(m_textDone, m_whenTextRead, std::move(read));
}
