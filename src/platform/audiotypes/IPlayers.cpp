/*
 * Routes a request to play an item to a player within a range of player numbers. It prefers the
 * player the last successful request used, and otherwise takes the highest-numbered empty one. The
 * chosen player and the item's reference are remembered only when Play succeeds.
 */
#include "IPlayers.h"

#include "PlayerCodes.h"

#include <algorithm>

bool IPlayers::PlayItemRequest(const HDItemPtr& item, int firstPlayer, int lastPlayer) {
    if (!item)
        return false;
    const int number = requestPlayer(firstPlayer, lastPlayer);
    IPlayer* const player = number ? Player(number) : nullptr;
    if (!player || !player->Play(item, false))
        return false;
    m_requestPlayer = number;
    m_requestReference = item->Reference();
    return true;
}

int IPlayers::requestPlayer(int firstPlayer, int lastPlayer) const {
    const int first = std::max(firstPlayer, 1);
    // A last player of 0 or below means up to Count().
    const int last = lastPlayer > 0 ? std::min(lastPlayer, Count()) : Count();
    const auto inBounds = [&](int number) { return number >= first && number <= last; };
    // The previous player is kept while it counts as empty or still holds the last requested
    // reference, so a repeated request lands on the same player.
    if (const IPlayer* previous = inBounds(m_requestPlayer) ? Player(m_requestPlayer) : nullptr) {
        if (previous->Status() >= PlayerCodes::kStatusEmpty ||
            previous->CurrentItemReference() == m_requestReference)
            return m_requestPlayer;
    }
    return HighestEmptyPlayer(first, last);
}

int IPlayers::HighestEmptyPlayer(int firstPlayer, int lastPlayer) const {
    const int first = std::max(firstPlayer, 1);
    const int last = lastPlayer > 0 ? std::min(lastPlayer, Count()) : Count();
    for (int number = last; number >= first; --number) {
        if (const IPlayer* player = Player(number);
            player && player->Status() >= PlayerCodes::kStatusEmpty)
            return number;
    }
    // Gives 0 when no player qualifies, and PlayItemRequest then fails.
    return 0;
}
