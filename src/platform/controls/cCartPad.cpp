/*
 * Holds an ordered list of cart references and plays them one at a time in a single player. Run
 * needs both players and store set by SetEngine. It then marks the pad running and may play the
 * current cart. Each empty event from the pad's player advances m_current and plays the next cart;
 * at the end the list wraps to 0, and playing stops unless looping. LoadList, AddItem and AddRange
 * grow the list up to kMaxCarts, and list changes emit Changed.
 */
#include "cCartPad.h"

#include "CartRange.h"
#include "FileReplacement.h"
#include "IPlayers.h"
#include "IPlayoutAudio.h"
#include "PlayerCodes.h"

#include <QFile>
#include <QTextStream>

cCartPad::cCartPad(QObject* parent) : QObject(parent) {}

void cCartPad::SetEngine(IPlayers* players, IPlayoutAudio* store) {
    // The same pair returns early, so the existing connection is not doubled.
    if (players == m_players && store == m_store)
        return;
    disconnect(m_events);
    m_players = players;
    m_store = store;
    if (m_players) {
        // Only the player number and event code are kept from the signal.
        m_events = connect(m_players, &IPlayers::PlayerEvent, this,
                           [this](int player, int event, const QString&, float, float,
                                  const QString&, const QString&) { playerEvent(player, event); });
    }
}

bool cCartPad::Run(bool autoPlay, bool silentMode) {
    Q_UNUSED(silentMode);
    if (!m_players || !m_store)
        return false;
    m_running = true;
    emit Changed();
    emit Started();
    // Without autoPlay, Run succeeds even though nothing plays.
    return autoPlay ? playCurrent() : true;
}

bool cCartPad::playCurrent() {
    if (m_current < 0 || m_current >= m_carts.size())
        return false;
    const HDItemPtr item = m_store->GetItem(m_carts[m_current], 3);
    if (!item)
        return false;
    // The pad keeps its player unless none is chosen, the player is gone or it is still playing;
    // otherwise it takes the highest empty one, and a 0 result means nothing plays.
    if (m_player == 0 || !m_players->Player(m_player) ||
        PlayerCodes::IsPlaying(m_players->Player(m_player)->Status()))
        m_player = m_players->HighestEmptyPlayer();
    IPlayer* player = m_player ? m_players->Player(m_player) : nullptr;
    return player && player->Play(item, true);
}

void cCartPad::playerEvent(int player, int event) {
    // Other players' events, other event codes and events after Stop are ignored.
    if (!m_running || player != m_player || event != PlayerCodes::kEventEmpty)
        return;
    ++m_current;
    // Example: with 3 carts and m_current at 2, an empty event makes it 3 and wraps it to 0;
    // without looping the pad stops there, with looping cart 0 plays.
    if (m_current >= m_carts.size()) {
        m_current = 0;
        // A list cleared while looping stops the pad rather than trying to play nothing.
        if (!m_loop || m_carts.isEmpty()) {
            m_running = false;
            emit Changed();
            return;
        }
    }
    emit Changed();
    playCurrent();
}

bool cCartPad::Stop(bool closePad) {
    m_running = false;
    if (m_players && m_player) {
        if (IPlayer* player = m_players->Player(m_player))
            player->Eject(0);
    }
    // Without closePad the list and position stay, so a later Run resumes at the same cart.
    if (closePad) {
        m_carts.clear();
        m_current = 0;
        m_player = 0;
    }
    emit Changed();
    if (closePad)
        emit Closed();
    return true;
}

bool cCartPad::Clear() {
    m_carts.clear();
    m_current = 0;
    emit Changed();
    return true;
}

bool cCartPad::LoadList(const QString& file, bool silentMode, std::int32_t mode, float position) {
    Q_UNUSED(silentMode);
    Q_UNUSED(position);
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QStringList loaded;
    // Blank lines are skipped, and reading stops after kMaxCarts carts; a line longer than the
    // read limit comes back in pieces.
    while (!in.atEnd() && loaded.size() < kMaxCarts) {
        const QString line = QString::fromUtf8(in.readLine(4096)).trimmed();
        if (!line.isEmpty())
            loaded.append(line);
    }
    if (mode == 1 || mode == 2) {
        // Mode 1 inserts at the current cart, mode 2 after it.
        const int at = mode == 1 ? m_current : m_current + 1;
        for (int i = 0; i < loaded.size(); ++i)
            m_carts.insert(std::min<int>(at + i, m_carts.size()), loaded[i]);
    } else {
        m_carts = loaded;
        m_current = 0;
    }
    // An insertion can exceed the cap; trimming from the end can drop carts that were already on
    // the pad.
    while (m_carts.size() > kMaxCarts)
        m_carts.removeLast();
    emit Changed();
    return true;
}

bool cCartPad::SaveList(const QString& file, bool silentMode) {
    Q_UNUSED(silentMode);
    QByteArray content;
    for (const QString& cart : m_carts)
        content += (cart + QLatin1Char('\n')).toUtf8();
    return FileReplacement::write(file, content);
}

bool cCartPad::AddItem(const QString& cartReference) {
    if (!m_store || !m_store->IsValidCart(cartReference) || m_carts.size() >= kMaxCarts)
        return false;
    m_carts.append(cartReference);
    emit Changed();
    return true;
}

std::int32_t cCartPad::AddRange(const QString& firstCart, const QString& lastCart,
                                std::int32_t count) {
    if (!m_store || !m_store->IsValidCart(firstCart) || !m_store->IsValidCart(lastCart))
        return 0;
    std::int32_t added = 0;
    CartRange::ForEach(*m_store, firstCart, lastCart, [&](const QString& cart) {
        // A count of 0 or less sets no limit beyond the pad's room.
        if (m_carts.size() >= kMaxCarts || (count > 0 && added >= count))
            return false;
        m_carts.append(cart);
        ++added;
        return true;
    });
    // Nothing added raises no Changed.
    if (added > 0)
        emit Changed();
    return added;
}
