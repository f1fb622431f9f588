#pragma once

#include <QString>

#include <functional>

class IPlayoutAudio;

// The carts of a range as a walk from its first cart by IPlayoutAudio::NextCart() meets them:
// those the store holds, each written in the first cart's width ("0042" on from "0040", not
// "42"), in order up to the last cart (and no further than the store's highest). They are found
// in the store's listing, so that a range of millions of numbers costs the carts it holds.
namespace CartRange {

// Both ends must be valid carts of the store; visit gives false to stop.
void ForEach(const IPlayoutAudio& store, const QString& first, const QString& last,
             const std::function<bool(const QString& cart)>& visit);

} // namespace CartRange
