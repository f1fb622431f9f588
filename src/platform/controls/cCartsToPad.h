#pragma once

#include "IItemList.h"

#include <QObject>
#include <QStringList>
#include <QTimer>

#include <functional>

class IPlayoutAudio;

// The carts selected in the audio browser on their way to the pad, a slice at a time: each slice
// looks its carts up for no longer than its budget and hands them on, so that a selection of a
// whole station's store neither holds the program nor is cut short without a word. No more carts
// are looked up than the pad has room for, and none the pad would refuse (outside the store's
// range); the first slice runs at once, so that a selection of a few carts is on the pad when To
// Pad returns.
class cCartsToPad : public QObject {
    Q_OBJECT
public:
    // How long one slice looks carts up: a tenth of the 50 ms the browser may hold the program,
    // as the pad takes in what a slice found on the same turn.
    static constexpr qint64 kSliceNs = 5'000'000;
    // How many more carts the pad takes.
    using Room = std::function<int()>;

    cCartsToPad(const IPlayoutAudio& store, QStringList carts, Room room,
                QObject* parent = nullptr);

    void Start();
    // Ends the transfer where it stands; Finished is not raised.
    void Stop();
    bool Running() const { return m_running; }

signals:
    // The carts of one slice, for the pad.
    void Items(const ItemListPtr& items);
    // All handed on: deleted are the carts the store no longer held, outside those outside its
    // range, left those the pad had no room for, each in the order they were selected.
    void Finished(const QStringList& deleted, const QStringList& outside, const QStringList& left);

private:
    bool slice();

    const IPlayoutAudio& m_store;
    QStringList m_carts;
    Room m_room;
    qsizetype m_next = 0;
    QStringList m_deleted;
    QStringList m_outside;
    bool m_running = false;
    QTimer m_turns;
};
