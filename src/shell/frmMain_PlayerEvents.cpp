/*
 * Turns player and recorder events into hardware output, commands and log entries. For each player
 * event number, PlayerEvent chooses which player-display lines go on, off or flash, whether the
 * item's start command or hardware action runs, whether the item is closed, and whether a play-log
 * entry is added. PlayerEvent checks the player reference before dispatch, and the helpers call
 * gPlayers->Player without checks, so they rely on that. CheckPlayerKeyCommand decides whether an
 * eject key may act on a playing player. RecorderEvent closes the recorder, or, on event 18,
 * deletes or retitles and stores the recorded cart.
 */
#include "frmMain.h"

#include "AudioManipulation_FN.h"
#include "AudioPlayer_FN.h"
#include "IHardwareOutputs.h"
#include "IPlayoutGeneral.h"
#include "PlayerCodes.h"
#include "ShellGlobals.h"
#include "ValueText.h"
#include "bwGeneral.h"

#include <cmath>

namespace {

// Usage of the player-display output lines; data 1 the player, data 2 the display kind.
constexpr std::int32_t kPlayerDisplay = 4;
// The kinds sent as data 2 with kPlayerDisplay. Each event below sets some of them and leaves the
// rest as they were.
enum DisplayKind {
    kPlaying = 0,
    kCuedPaused = 1,
    kDuringIntro = 2,
    kAfterExtro = 3,
    kCuedExtroFlashing = 4,
    kPlayingExtroFlashing = 5
};
constexpr std::int32_t kOff = IHardwareOutputs::hwOff;
constexpr std::int32_t kOn = IHardwareOutputs::hwOn;
constexpr std::int32_t kFlash = IHardwareOutputs::hwFlash;
// kEjectCommand is compared with key commands. The segment values are compared with PlayPhase: 20
// or more counts as extro, 10 or less as intro.
constexpr int kEjectCommand = 18;
constexpr int kExtroSegment = 20;
constexpr int kIntroSegment = 10;

} // namespace

// allowCommand is left untouched for any other command or when there are no players. It is set
// true for a missing or non-playing player, and otherwise takes PlayerKeyCommandsAllowed.
void frmMain::CheckPlayerKeyCommand(int playerReference, int keyCommand, bool& allowCommand) {
    if (keyCommand != kEjectCommand || !gPlayers)
        return;
    const IPlayer* player = gPlayers->Player(playerReference);
    if (!player || player->Status() != PlayerCodes::kStatusPlaying) {
        allowCommand = true;
        return;
    }
    // No user accounts here, so there is never a fade duration on a keyboard eject.
    allowCommand = AudioManipulation_FN::PlayerKeyCommandsAllowed();
}

// Each (kind, state) pair is one SetHardwareItem call with the player as data 1 and the kind as
// data 2. Nothing is sent when there is no hardware.
void frmMain::setPlayerDisplays(int player, const QList<QPair<int, int>>& kindStates) {
    IHardwareOutputs* lines = hardware();
    if (!lines)
        return;
    for (const auto& [kind, state] : kindStates)
        lines->SetHardwareItem(kPlayerDisplay, state, player, kind, IHardwareOutputs::kAnyData,
                               IHardwareOutputs::kAnyData, false);
}

void frmMain::PlayerEvent(int playerReference, int eventReference, const QString& hdReference,
                          float sValue1, float sValue2, const QString& strValue1,
                          const QString& strValue2) {
    // Events 111 and 101 are left out of the debug log; every other event is written at level 5.
    if (eventReference != 111 && eventReference != 101)
        bwGeneral::WriteDebugLog(
            QStringLiteral("PlayerEvent %1,%2,%3,%4,%5,%6,%7")
                .arg(playerReference)
                .arg(eventReference)
                .arg(hdReference, SingleText(sValue1), SingleText(sValue2), strValue1, strValue2),
            5);
    // Player references run from 1 to Count. Anything outside that range, or a missing player,
    // ends the event here.
    if (!gPlayers || playerReference <= 0 || playerReference > gPlayers->Count())
        return;
    IPlayer* player = gPlayers->Player(playerReference);
    if (!player)
        return;
    const int p = playerReference;
    // Phase and status are read once, before the switch, and shared by every case.
    const bool extro = player->PlayPhase() >= kExtroSegment;
    const bool playing = player->Status() == PlayerCodes::kStatusPlaying;
    switch (eventReference) {
    case 5:
        runItemStartCommand(p, eventReference, sValue1, sValue2);
        // In extro the two extro lines flash whatever the playing state. At phase 25 both flash;
        // at phase 5 the playing one is on and the cued one off.
        setPlayerDisplays(p, {{kPlaying, kOn},
                              {kPlayingExtroFlashing, extro ? kFlash : kOn},
                              {kCuedPaused, kOff},
                              {kCuedExtroFlashing, extro ? kFlash : kOff}});
        break;
    case 224:
        runItemStartCommand(p, eventReference, sValue1, sValue2);
        break;
    case 9:
        setPlayerDisplays(p, {{kPlaying, kOff},
                              {kPlayingExtroFlashing, extro ? kFlash : kOff},
                              {kCuedPaused, kOn},
                              {kCuedExtroFlashing, extro ? kFlash : kOn}});
        break;
    case 11:
        // Unlike the case above, the extro lines are not set to flash here, and the intro and
        // after-extro lines are also set.
        setPlayerDisplays(p, {{kPlaying, kOff},
                              {kPlayingExtroFlashing, kOff},
                              {kCuedPaused, kOn},
                              {kCuedExtroFlashing, kOn},
                              {kDuringIntro, player->PlayPhase() <= kIntroSegment ? kOn : kOff},
                              {kAfterExtro, extro ? kOn : kOff}});
        break;
    case 14:
    // Both events clear all six lines; only 18 adds a play-log entry first.
    case 18:
        if (eventReference == 18)
            addPlayLogEntry(p, eventReference);
        setPlayerDisplays(p, {{kPlaying, kOff},
                              {kPlayingExtroFlashing, kOff},
                              {kCuedPaused, kOff},
                              {kCuedExtroFlashing, kOff},
                              {kDuringIntro, kOff},
                              {kAfterExtro, kOff}});
        break;
    case 31:
    case 32:
        // Extro lines follow the status: while playing, the playing-extro line is on and the cued
        // one off, and the reverse otherwise. The intro line is on only for 31.
        setPlayerDisplays(p, {{kCuedExtroFlashing, playing ? kOff : kOn},
                              {kPlayingExtroFlashing, playing ? kOn : kOff},
                              {kDuringIntro, eventReference == 31 ? kOn : kOff},
                              {kAfterExtro, kOff}});
        runItemHardwareAction(p, eventReference);
        break;
    case 41:
        runItemHardwareAction(p, eventReference);
        break;
    case 42:
        // The item is closed before runItemHardwareAction reads CurrentItem.
        if (player->AutoEject())
            player->CloseItem(0.0f);
        runItemHardwareAction(p, eventReference);
        break;
    case 61:
        setPlayerDisplays(p, {{kPlayingExtroFlashing, kFlash},
                              {kCuedExtroFlashing, kFlash},
                              {kDuringIntro, kOff},
                              {kAfterExtro, kOn}});
        runItemHardwareAction(p, eventReference);
        break;
    case 91:
        player->CloseItem(0.0f);
        break;
    case 108:
        // Closes the item only when sValue1 is exactly 3.
        if (sValue1 == 3.0f)
            player->CloseItem(0.0f);
        break;
    case 225:
        addPlayLogEntry(p, eventReference);
        break;
    case 255:
        bwGeneral::ReportError(QStringLiteral("with VelmarStream and the error values were "
                                              "returned as ") +
                                   SingleText(sValue1) + QLatin1Char(',') + SingleText(sValue2),
                               0, true);
        break;
    default:
        break;
    }
}

void frmMain::runItemStartCommand(int playerNumber, int eventReference, float sValue1,
                                  float sValue2) {
    IPlayer* player = gPlayers->Player(playerNumber);
    // Nothing runs in preview mode, when sValue2 is 0, or when no command performer was set.
    if (player->PreviewMode() || sValue2 == 0.0f || !m_services.PerformCommand)
        return;
    HDItemPtr item;
    QString reference;
    if (player->ListMode() && player->ItemList()) {
        const IPlayerItem* list = player->ItemList();
        // Event 5 takes the list's current index; any other event rounds sValue1, so 2.6 becomes
        // 3. The index counts from 1, and one outside the list ends the call.
        const int index =
            eventReference == 5 ? list->ListIndex() : int(std::nearbyint(double(sValue1)));
        if (index < 1 || index > list->Count())
            return;
        item = list->Item(index);
        reference = item ? item->Reference() : QString();
    } else {
        item = player->CurrentItem();
        reference = player->CurrentItemReference();
    }
    // The caller tag is "HDItem:" plus the reference. An item with an empty start command runs
    // nothing.
    if (item && !item->ItemStartCommand().isEmpty())
        m_services.PerformCommand(item->ItemStartCommand(), QStringLiteral("HDItem:") + reference);
}

void frmMain::runItemHardwareAction(int playerNumber, int eventReference) {
    const HDItemPtr item = gPlayers->Player(playerNumber)->CurrentItem();
    HDItemAction action;
    // HardwareAction fills action only for the given event. The line is narrowed to std::int16_t
    // before setHardware.
    if (item && item->HardwareAction(eventReference, action))
        setHardware(static_cast<std::int16_t>(action.HardwareLine), action.State);
}

void frmMain::addPlayLogEntry(int playerNumber, int eventReference) {
    IPlayer* player = gPlayers->Player(playerNumber);
    PlayLogEntryPtr entry;
    // Event 18 takes the player's last entry and skips one with no item or whose reference is
    // "LIST" in any case. Other events take the list's previous-item entry.
    if (eventReference == 18) {
        bwGeneral::WriteDebugLog(QStringLiteral("PlayerClosed - Add To Play Log"), 5);
        entry = player->LastPlayLogEntry();
        if (!entry || !entry->HDItem() ||
            entry->HDItem()->Reference().toUpper() == QLatin1String("LIST"))
            return;
    } else {
        bwGeneral::WriteDebugLog(QStringLiteral("PlayerListItemFinished - Add To Play Log"), 5);
        entry = player->ItemList() ? player->ItemList()->PreviousListItemPlayLog() : nullptr;
        if (!entry)
            return;
    }
    // The entry is completed even when no logging interface exists to receive it.
    AudioPlayer_FN::CompletePlayerLogEvent(entry.get());
    if (gPlayoutGeneral && gPlayoutGeneral->Logging())
        gPlayoutGeneral->Logging()->AddPlayLogEntry(*entry);
    bwGeneral::WriteDebugLog(eventReference == 18
                                 ? QStringLiteral("PlayerClosed - Add To Play Log OK")
                                 : QStringLiteral("PlayerListItemFinished - Add To Play Log OK"),
                             5);
}

void frmMain::RecorderEvent(int eventReference, const QString&, float sValue1, float,
                            const QString&, const QString&) {
    IRecorder* recorder = gPlayers ? gPlayers->Recorder() : nullptr;
    if (!recorder)
        return;
    // Event 91 closes the recorder with kSaveAsk; any event other than 18 is then ignored.
    if (eventReference == 91) {
        recorder->Close(PlayerCodes::kSaveAsk);
        return;
    }
    if (eventReference != 18)
        return;
    const HDItemPtr recorded = recorder->RecordedItem();
    const QString cart = recorded ? recorded->Reference() : QString();
    IPlayoutAudio* store = itemStore();
    if (cart.isEmpty() || !store)
        return;
    // When sValue1 is 0 the cart is deleted instead of stored.
    if (sValue1 == 0.0f) {
        store->DeleteCart(cart);
        return;
    }
    const HDItemPtr stored = store->GetItem(cart, 3);
    // The store is overwritten only when its item's trimmed title is exactly "Recording".
    if (!stored || stored->Title().trimmed() != QLatin1String("Recording"))
        return;
    // A recording still carrying that title is renamed before it is stored, and fixed colours are
    // set on it either way.
    if (recorded->Title().trimmed() == QLatin1String("Recording"))
        recorded->SetTitle(QStringLiteral("New Audio Recorded"));
    recorded->SetColours(0x8000000F, 0x80000012);
    store->StoreItem(cart, *recorded);
}
