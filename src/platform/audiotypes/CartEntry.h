#pragma once

#include <QString>

class IPlayoutAudio;

// What a box that takes a cart number by hand may take: only a cart of the store's range. A
// cart chosen elsewhere (the audio browser, a list) is taken or refused as a whole, never cut
// to a cart that nobody chose.
namespace CartEntry {

// The characters of the store's highest cart (5 without a store, as its default range is 1 to
// 99999): as many as a box that shows a cart of the store is wide for.
int BoxLength(const IPlayoutAudio* store);

// Why the cart cannot be taken, in words ("it is not a cart of the store's range, 1 to 99999");
// empty when it can. Without a store nothing is refused.
QString Refusal(const IPlayoutAudio* store, const QString& cart);

} // namespace CartEntry
