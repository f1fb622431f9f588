#pragma once

#include <QStringList>

#include <cstdint>

// One cart group's state in one split: its carts in play order, the position played last and
// the random pick that a cue has made and a play has not used yet. It only chooses positions
// (1-based, 0 = none); it never touches a player.
class cCartGroupSplit {
public:
    // The carts in play order; the editor puts a whole new list in place.
    const QStringList& HDReferences() const { return m_hdReferences; }
    void SetHDReferences(QStringList references) { m_hdReferences = std::move(references); }
    std::int16_t LastItemPlayed() const { return m_lastItemPlayed; }
    void SetLastItemPlayed(std::int16_t position) { m_lastItemPlayed = position; }

    // Called after a successful play.
    void SetLastGroupItemPlayed(std::int16_t lastItemPlayed);
    // SelectionMode 0 walks the list in order; any other value picks at random.
    std::int16_t GetNextToCue(std::int32_t selectionMode);
    std::int16_t GetNextToPlay(std::int32_t selectionMode);

    // The program-wide generator starts in the same state at every start of the program;
    // this puts it back there.
    static void ResetRandomSequence();

private:
    std::int16_t drawRandom() const;
    std::int16_t nextInOrder() const;

    QStringList m_hdReferences;
    std::int16_t m_lastItemPlayed = 0;
    std::int16_t m_nextRandomItem = 0;
};
