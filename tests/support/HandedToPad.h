#pragma once

#include "IItemList.h"
#include "uAudioBrowser.h"

#include <QSignalSpy>
#include <QStringList>
#include <QTest>

// To Pad hands the carts selected on a slice at a time, as many as a slice's time allows: a test
// waits until the browser has handed on the last of them, never for what one slice holds.
namespace HandedToPad {

inline bool WaitForTheLast(const uAudioBrowser& browser, int timeoutMs = 60000) {
    return QTest::qWaitFor([&] { return !browser.SendingToPad(); }, timeoutMs);
}

// The carts of every slice a spy on ItemsToPad heard, in order.
inline QStringList Carts(const QSignalSpy& toPad) {
    QStringList carts;
    for (const QList<QVariant>& slice : toPad) {
        const auto items = slice.value(0).value<ItemListPtr>();
        for (int item = 1; items && item <= items->Count(); ++item)
            carts.append(items->Item(item)->Reference());
    }
    return carts;
}

} // namespace HandedToPad
