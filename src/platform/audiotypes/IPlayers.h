#pragma once

#include "IAudioSettings.h"
#include "IPlayer.h"
#include "IRecorder.h"

#include <QObject>
#include <QString>

// The engine's players collection. Players are numbered 1 to Count. Every event reaches its
// listeners on the main thread; a listener may call back into the players.
class IPlayers : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual int Count() const = 0;
    // Nothing outside 1..Count.
    virtual IPlayer* Player(int number) const = 0;
    IPlayer* Item(int number) const { return Player(number); }
    virtual IRecorder* Recorder() const = 0;

    // The audio settings are the host's; the collection only reads them.
    virtual IAudioSettings* AudioSettings() const = 0;
    virtual void SetAudioSettings(IAudioSettings* settings) = 0;

    // The number of the first player after startAfter that holds an item with that
    // reference; 0 when none.
    virtual int FindPlayerWithItem(const QString& reference, int startAfter) const = 0;
    // The number of the first player in firstPlayer..lastPlayer (-1: no bound) after
    // startAfter whose status is status; 0 when none.
    virtual int FindPlayerByStatus(int status, int firstPlayer, int lastPlayer,
                                   int startAfter) const = 0;
    virtual bool IsItemInPlayer(const QString& reference, int startAfter) const = 0;

    // Whether engine errors are also shown to the user (they are always logged).
    virtual bool ShowErrors() const = 0;
    virtual void SetShowErrors(bool show) = 0;

    // A key command for a player (18: eject); CheckPlayerKeyCommand may refuse it.
    virtual bool KeyCommand(int player, int command) = 0;

    // A request to hear an item (the audio browser's preview): it plays at once, without its
    // item actions, in the player of the last request while that still holds what it was
    // given, else in the highest-numbered empty player, as the splits take the lowest ones.
    // The players searched lie between firstPlayer and lastPlayer (0: no bound). False when
    // no player is free.
    bool PlayItemRequest(const HDItemPtr& item, int firstPlayer, int lastPlayer);

    // The highest-numbered empty player between firstPlayer and lastPlayer (0: no bound), or 0.
    // Who plays on demand looks from the top, so a split's player is taken only when no
    // higher one is free.
    int HighestEmptyPlayer(int firstPlayer = 1, int lastPlayer = 0) const;

    // The players played since the current event handler began start now, all on the same
    // sample, instead of once the handler returns: what the handler does next (redrawing
    // windows, say) does not hold them up.
    virtual void CommitStarts() = 0;

    // Until the next CommitStarts (or the next turn of the event loop, should none come), what the
    // players report is kept back and then passed on in order: the starts reach the engine before
    // the lamps, labels and item commands that follow them have run.
    virtual void HoldReportsUntilCommit() = 0;

    // Stops everything; no events follow.
    virtual void Close() = 0;

signals:
    void PlayerEvent(int PlayerReference, int EventReference, const QString& HDReference,
                     float sValue1, float sValue2, const QString& strValue1,
                     const QString& strValue2);
    void CheckPlayerKeyCommand(int PlayerReference, int KeyCommand, bool& AllowCommand);
    void RecorderEvent(int EventReference, const QString& HDReference, float sValue1, float sValue2,
                       const QString& strValue1, const QString& strValue2);

private:
    int requestPlayer(int firstPlayer, int lastPlayer) const;

    int m_requestPlayer = 0;
    QString m_requestReference;
};
