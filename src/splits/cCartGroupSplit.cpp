#include "cCartGroupSplit.h"

#include <cmath>
#include <random>

namespace {

// One generator for every cart group of every split, never seeded from the clock, so the
// sequence of picks is the same after every start.
std::minstd_rand& generator() {
    static std::minstd_rand engine;
    return engine;
}

float nextUniform() {
    return std::uniform_real_distribution<float>(0.0f, 1.0f)(generator());
}

} // namespace

void cCartGroupSplit::ResetRandomSequence() {
    generator() = std::minstd_rand();
}

void cCartGroupSplit::SetLastGroupItemPlayed(std::int16_t lastItemPlayed) {
    SetLastItemPlayed(lastItemPlayed);
}

std::int16_t cCartGroupSplit::GetNextToCue(std::int32_t selectionMode) {
    if (m_hdReferences.isEmpty())
        return 0;
    if (selectionMode != 0) {
        m_nextRandomItem = drawRandom();
        return m_nextRandomItem;
    }
    return nextInOrder();
}

std::int16_t cCartGroupSplit::GetNextToPlay(std::int32_t selectionMode) {
    if (m_hdReferences.isEmpty())
        return 0;
    if (selectionMode != 0) {
        // A pick left over from before the list was edited no longer names a cart: draw again.
        const std::int16_t pick = m_nextRandomItem;
        m_nextRandomItem = 0;
        return pick > 0 && pick <= m_hdReferences.size() ? pick : drawRandom();
    }
    return nextInOrder();
}

std::int16_t cCartGroupSplit::drawRandom() const {
    const auto count = static_cast<float>(m_hdReferences.size());
    const auto pick = static_cast<std::int16_t>(std::floor(nextUniform() * count + 1.0f));
    // Single precision can round r * n up to n itself.
    return std::min<std::int16_t>(pick, static_cast<std::int16_t>(m_hdReferences.size()));
}

std::int16_t cCartGroupSplit::nextInOrder() const {
    const int next = m_lastItemPlayed + 1;
    // A position read from an edited file may lie outside the list: start again at the top.
    return next < 1 || next > m_hdReferences.size() ? 1 : static_cast<std::int16_t>(next);
}
