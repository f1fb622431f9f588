/*
 * Runs a catalogue's first read on a detached thread that shares one State with this object
 * through a shared pointer, so either side may end first. The thread reads the text, settles the
 * text promise and calls any WhenTextRead callback. Unless the object is already gone, it then
 * lists the carts and calls any WhenListed callback, and it settles the done promise last. Flags
 * and callbacks change only under StepsGuard, so a callback registered as a step ends is not
 * missed. Text and Carts are written before their promise is set, so TextHeld and Take read them
 * without the lock.
 */
#include "CatalogueReadAhead.h"

#include "ThreadHandOff.h"

#include <future>
#include <mutex>
#include <thread>

struct CatalogueReadAhead::State {
    std::optional<CatalogueText> Text; // set before the text is told read
    std::vector<CartListing> Carts;    // set before the read is told done
    std::promise<void> TextReadPromise;
    // Shared, so that get() may be called again on every TextHeld.
    std::shared_future<void> TextReadFuture = TextReadPromise.get_future().share();
    std::promise<void> DonePromise;
    std::shared_future<void> DoneFuture = DonePromise.get_future().share();
    // Taken as a ThreadHandOff::OrderedLock: the asking thread may have started a program, after
    // which the thread checker no longer sees its plain locks.
    mutable std::mutex StepsGuard;
    bool TextDone = false;
    std::function<void()> WhenTextRead;
    bool Listed = false;
    std::function<void()> WhenListed;
    // Nobody takes the read any more.
    bool Abandoned = false;
};

CatalogueReadAhead::CatalogueReadAhead(WatchedFile file, ReadText readText, ListCarts listCarts)
    : m_state(std::make_shared<State>()) {
    // The thread holds its own copy of the state pointer, so State outlives this object. Being
    // detached, it is never joined.
    std::thread([state = m_state, file = std::move(file), readText = std::move(readText),
                 listCarts = std::move(listCarts)]() mutable {
        run(state, std::move(file), readText, listCarts);
    }).detach();
}

// Under the lock, so that once this returns the thread calls neither callback, and it skips
// listing if it has not yet begun.
CatalogueReadAhead::~CatalogueReadAhead() {
    const ThreadHandOff::OrderedLock lock(m_state->StepsGuard);
    m_state->Abandoned = true;
    m_state->WhenTextRead = nullptr;
    m_state->WhenListed = nullptr;
}

// A read that fails tells both waits, so that neither waits for ever.
void CatalogueReadAhead::run(const std::shared_ptr<State>& state, WatchedFile file,
                             const ReadText& readText, const ListCarts& listCarts) {
    try {
        state->Text.emplace(readText(std::move(file)));
    } catch (...) {
        // A failed read sets TextDone, so TextRead reports the step over. Listed never becomes
        // true and WhenListed is never called. TextHeld and Take rethrow the read's exception.
        state->TextReadPromise.set_exception(std::current_exception());
        stepDone(*state, &State::TextDone, &State::WhenTextRead);
        state->DonePromise.set_exception(std::current_exception());
        return;
    }
    state->TextReadPromise.set_value();
    stepDone(*state, &State::TextDone, &State::WhenTextRead);
    {
        const ThreadHandOff::OrderedLock lock(state->StepsGuard);
        if (state->Abandoned) {
            state->DonePromise.set_value();
            return;
        }
    }
    try {
        // Text is read without the lock; nothing writes it any more.
        state->Carts = listCarts(state->Text->Text);
    } catch (...) {
        state->DonePromise.set_exception(std::current_exception());
        return;
    }
    // The callback runs before DonePromise is set and with StepsGuard held, so it must not wait on
    // Take on this thread.
    stepDone(*state, &State::Listed, &State::WhenListed);
    state->DonePromise.set_value();
}

void CatalogueReadAhead::stepDone(State& state, bool State::*done,
                                  std::function<void()> State::*whenDone) {
    const ThreadHandOff::OrderedLock lock(state.StepsGuard);
    state.*done = true;
    if (state.*whenDone)
        (state.*whenDone)();
}

// Check and store happen under one lock against stepDone. A callback stored earlier and not yet
// called is replaced. One called at once runs here with the lock held.
void CatalogueReadAhead::whenDone(bool State::*done, std::function<void()> State::*whenDone,
                                  std::function<void()> call) {
    const ThreadHandOff::OrderedLock lock(m_state->StepsGuard);
    if ((*m_state).*done)
        call();
    else
        (*m_state).*whenDone = std::move(call);
}

const CatalogueText* CatalogueReadAhead::TextHeld() {
    // Waits for the first step, and rethrows its exception if the read failed.
    m_state->TextReadFuture.get();
    // Null when File.Holds rejects the bytes the text was read from.
    return m_state->Text->File.Holds(m_state->Text->Text.Bytes()) ? &*m_state->Text : nullptr;
}

bool CatalogueReadAhead::TextRead() const {
    const ThreadHandOff::OrderedLock lock(m_state->StepsGuard);
    return m_state->TextDone;
}

bool CatalogueReadAhead::Listed() const {
    const ThreadHandOff::OrderedLock lock(m_state->StepsGuard);
    return m_state->Listed;
}

CatalogueContents CatalogueReadAhead::Take() {
    m_state->DoneFuture.get();
    // Moves both out of State.
    return {std::move(*m_state->Text), std::move(m_state->Carts)};
}

void CatalogueReadAhead::WhenListed(std::function<void()> listed) {
    whenDone(&State::Listed, &State::WhenListed, std::move(listed));
}

void CatalogueReadAhead::WhenTextRead(std::function<void()> read) {
    whenDone(&State::TextDone, &State::WhenTextRead, std::move(read));
}
