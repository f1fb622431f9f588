/*
 * Shows one engine player as a bold caption with its number and status over a label with the title
 * of the item it holds. SetPlayer keeps one connection to the collection's PlayerEvent signal,
 * replaced on each rebind, and refresh rereads the player whenever an event names the bound
 * number. A number the collection has no player for binds as 0, and the view then says "No
 * player".
 */
#include "uMiniPlayer.h"

#include "IPlayers.h"
#include "PlayerCodes.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

// Any status outside the four codes listed reads as "Empty".
QString statusText(int status) {
    switch (status) {
    case PlayerCodes::kStatusPlaying:
        return QStringLiteral("Playing");
    case PlayerCodes::kStatusPaused:
        return QStringLiteral("Paused");
    case PlayerCodes::kStatusCued:
        return QStringLiteral("Cued");
    case PlayerCodes::kStatusLoaded:
        return QStringLiteral("Loaded");
    default:
        return QStringLiteral("Empty");
    }
}

} // namespace

uMiniPlayer::uMiniPlayer(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(1);
    m_caption = new QLabel(this);
    m_title = new QLabel(this);
    QFont bold = m_caption->font();
    bold.setBold(true);
    m_caption->setFont(bold);
    // Twelve players share the main window's strip: a narrow view breaks its lines instead of
    // cutting the status off.
    m_caption->setWordWrap(true);
    m_title->setWordWrap(true);
    layout->addWidget(m_caption);
    layout->addWidget(m_title);
    layout->addStretch();
    setAutoFillBackground(true);
    refresh();
}

void uMiniPlayer::SetPlayer(IPlayers* players, int number) {
    // Disconnecting first means a rebind leaves one handler, so one event gives one refresh.
    disconnect(m_events);
    m_players = players;
    // For example, SetPlayer(players, 7) with no player 7 stores 0, so Player() reports 0 and no
    // handler is connected.
    m_number = players && players->Player(number) ? number : 0;
    if (m_players && m_number > 0)
        m_events = connect(m_players, &IPlayers::PlayerEvent, this, [this](int reference) {
            // The signal carries the reference of whichever player changed, so events for other
            // players are ignored.
            if (reference == m_number)
                refresh();
        });
    // Refreshes even when unbound, so the labels show "No player" at once.
    refresh();
}

QString uMiniPlayer::Text() const {
    return m_caption->text() + QLatin1Char('\n') + m_title->text();
}

void uMiniPlayer::refresh() {
    // The player is looked up on every refresh rather than kept, so no pointer to it outlives an
    // event.
    const IPlayer* const player = m_players ? m_players->Player(m_number) : nullptr;
    if (!player) {
        m_caption->setText(QStringLiteral("No player"));
        m_title->clear();
        return;
    }
    m_caption->setText(
        QStringLiteral("Player %1: %2").arg(m_number).arg(statusText(player->Status())));
    const HDItemPtr item = player->CurrentItem();
    m_title->setText(item ? item->Title() : QString());
}
