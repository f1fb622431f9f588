#pragma once

#include <QString>

class IPlayoutAudio;

// What a box that takes a cart number by hand may take: as many characters as the store's
// highest cart has, and only a cart of the store's range. A cart chosen elsewhere (the audio
// browser, a list) that the box could not hold is refused as a whole, never cut to a cart that
// nobody chose.
namespace CartEntry {

// The characters of a cart box: those of the store's highest cart (5 without a store, as its
// default range is 1 to 99999).
int BoxLength(const IPlayoutAudio* store);

// Why the cart cannot be taken, in words ("it is not a cart of the store's range, 1 to 99999");
// empty when it can. Without a store only the box's length is checked.
QString Refusal(const IPlayoutAudio* store, const QString& cart, int boxLength);

} // namespace CartEntry
