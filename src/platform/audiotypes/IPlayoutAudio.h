#pragma once

#include "IAudioSettings.h"
#include "ICartWall.h"
#include "IHDItem.h"

#include <QList>
#include <QString>

#include <optional>

class cCartListingSignal;

// A cart as a listing of the store shows it.
struct CartListing {
    QString Reference;
    QString Title;
};

// One change of the store's listing: a cart added at the position, changed there or removed
// from there, the position as it stood after the changes before it.
struct CartListingChange {
    enum class Kind { Added, Changed, Removed };
    Kind What = Kind::Changed;
    int Position = 0;
    QString Reference;
};

// The play-out system's audio item store: carts named by reference texts (leading zeros
// kept: "0042" and "42" are two carts), each one audio file with what the store knows of it.
// References are numbers within the store's range; "TSTRETCH" and unknown carts have no item.
class IPlayoutAudio {
public:
    virtual ~IPlayoutAudio() = default;

    static constexpr int kOptionNumericReferences = 4096;

    // A fresh item for the cart; nothing when the store has none.
    virtual HDItemPtr GetItem(const QString& reference, int mode = 3) const = 0;
    virtual bool IsValidCart(const QString& reference) const = 0;
    virtual bool IsCartInRange(const QString& reference, const QString& rangeStart,
                               const QString& rangeEnd) const = 0;
    virtual QString LowestCart() const = 0;
    virtual QString HighestCart() const = 0;
    virtual int OptionFlags() const = 0;
    // The first cart at or after start that holds no item; empty when none.
    virtual QString FindFreeCart(const QString& start) const = 0;
    // The first cart after reference that holds no item; empty when none.
    virtual QString NextEmptyCart(const QString& reference) const = 0;
    // The cart after reference, in the reference's width; empty past the highest cart.
    virtual QString NextCart(const QString& reference) const = 0;

    // The carts the store holds, by position from 0 in cart-number order, as the store last
    // read them: these never look at the catalogue's file, so that a listing can ask for every
    // cart at the cost of memory alone. ListingVersion() looks at the file first.
    virtual int CartCount() const = 0;
    virtual const CartListing& CartAt(int position) const = 0;
    // The position of the first cart at or after the reference; CartCount() when there is none.
    virtual int PositionFrom(const QString& reference) const = 0;
    // False while the store's first read is still listing its carts: the listing is empty
    // until then, ListingVersion() would wait for it, and the listing signal is raised once
    // it is in.
    virtual bool ListingReady() const { return true; }
    // False while the store's first read is still reading the catalogue's text: a question of
    // one cart would wait for it, and the listing signal raises AnswersAtOnce() once it is in.
    virtual bool AnswersAtOnce() const { return true; }
    // Raised by each change of the listing, whoever made it.
    virtual quint64 ListingVersion() const = 0;
    // The changes after the version, in order; nothing when they are not all known any more.
    virtual std::optional<QList<CartListingChange>> ListingChangesSince(quint64 version) const = 0;
    // Raised after changes of the listing (may be absent: the listing then changes only when
    // asked for its version).
    virtual cCartListingSignal* ListingSignal() const = 0;
    // The position of the cart; -1 when the store holds none.
    int PositionOf(const QString& reference) const {
        const int position = PositionFrom(reference);
        return position < CartCount() && CartAt(position).Reference == reference ? position : -1;
    }

    // Stores the item's texts, points and actions under a cart (its file stays where it is).
    virtual bool StoreItem(const QString& reference, const IHDItem& item) = 0;
    virtual bool DeleteCart(const QString& reference) = 0;
    virtual bool CopyCart(const QString& source, const QString& destination) = 0;
    virtual bool MoveCart(const QString& source, const QString& destination) = 0;
    // Copies an audio file into the store as the cart's audio; the title comes from the
    // file's name when the cart is new.
    virtual bool ImportFile(const QString& reference, const QString& file) = 0;
    virtual bool ExportFile(const QString& reference, const QString& file) const = 0;
    // A package holds the cart's audio and its catalogue entry in one zip file.
    virtual bool ImportPackage(const QString& reference, const QString& file) = 0;
    virtual bool ExportPackage(const QString& reference, const QString& file) const = 0;
    // Why the last DeleteCart, CopyCart, MoveCart, ImportFile or ImportPackage changed nothing,
    // in words for the operator; empty after one that was made, or that the operator declined
    // at the store's own question.
    virtual QString LastFailure() const = 0;
    // The audio file a cart uses (or would use); empty for an invalid reference.
    virtual QString CartFileName(const QString& reference) const = 0;
    virtual QString AudioFolder() const = 0;

    virtual IAudioSettings* AudioSettings() const = 0;
    virtual void SetAudioSettings(IAudioSettings* settings) = 0;
    virtual ICartWall* CartWall() const = 0; // may be absent
};
