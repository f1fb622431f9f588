/*
 * Declares the play-out store behind IPlayoutAudio: one audio folder, a cCartCatalogue for the
 * carts' records and store settings, and the calls to look up, list, edit, import and export
 * carts. The catalogue is held through a shared_ptr so that the cart wall and the items the store
 * hands out can reach it too. The cart wall and the audio-info cache are owned outright. The audio
 * settings object is only pointed to. LastFailure returns the text held in m_lastFailure, which
 * the private fail helper takes a reason for.
 */
#pragma once

#include "IPlayoutAudio.h"
#include "cCartCatalogue.h"

#include <memory>

// Only declared here. The store holds these through smart pointers, so their full types are needed
// only where those members are built and destroyed.
class AudioInfoCache;
class FileReplacement;
class cCartWall;

// The play-out item store: a catalogue file and the carts' audio files in one folder.
class cCartStore : public IPlayoutAudio {
public:
    explicit cCartStore(const QString& audioFolder);
    // Declared out of line so that the unique_ptr members of the forward-declared types are
    // destroyed where those types are complete.
    ~cCartStore() override;

    HDItemPtr GetItem(const QString& reference, int mode = 3) const override;
    bool IsValidCart(const QString& reference) const override;
    bool IsCartInRange(const QString& reference, const QString& rangeStart,
                       const QString& rangeEnd) const override;
    QString LowestCart() const override;
    QString HighestCart() const override;
    // Fixed for this store: references are numeric, and nothing is read from the catalogue to
    // decide it.
    int OptionFlags() const override { return kOptionNumericReferences; }
    QString FindFreeCart(const QString& start) const override;
    QString NextEmptyCart(const QString& reference) const override;
    QString NextCart(const QString& reference) const override;
    int CartCount() const override;
    const CartListing& CartAt(int position) const override;
    int PositionFrom(const QString& reference) const override;
    bool ListingReady() const override;
    bool AnswersAtOnce() const override;
    quint64 ListingVersion() const override;
    std::optional<QList<CartListingChange>> ListingChangesSince(quint64 version) const override;
    cCartListingSignal* ListingSignal() const override;

    bool StoreItem(const QString& reference, const IHDItem& item) override;
    bool DeleteCart(const QString& reference) override;
    bool CopyCart(const QString& source, const QString& destination) override;
    bool MoveCart(const QString& source, const QString& destination) override;
    bool ImportFile(const QString& reference, const QString& file) override;
    bool ExportFile(const QString& reference, const QString& file) const override;
    bool ImportPackage(const QString& reference, const QString& file) override;
    bool ExportPackage(const QString& reference, const QString& file) const override;
    QString LastFailure() const override { return m_lastFailure; }
    QString CartFileName(const QString& reference) const override;
    QString AudioFolder() const override { return m_audioFolder; }

    IAudioSettings* AudioSettings() const override { return m_audioSettings; }
    // The store keeps only the pointer and never owns the settings object. The caller must keep it
    // alive while the store can hand it out. Until this is called, AudioSettings returns null.
    void SetAudioSettings(IAudioSettings* settings) override { m_audioSettings = settings; }
    ICartWall* CartWall() const override;

    // Starts reading the catalogue on a thread of its own (see cCartCatalogue::ReadAhead).
    void ReadAhead() { m_catalogue->ReadAhead(); }
    // The same for the store of the folder before it is made: that store takes the read.
    static void ReadAheadIn(const QString& audioFolder);
    // Registers an audio file (kept where it is) as a cart; for set-ups and tests.
    bool AddCart(const CartRecord& record);
    QString CataloguePath() const { return m_catalogue->Path(); }

private:
    QString fullPath(const QString& file) const;
    bool isStoreFile(const QString& path) const;
    bool confirmReplace(const QString& destination) const;
    bool fail(const QString& reason, const QString& logPrefix = QString());
    bool sparesOtherCarts(FileReplacement& replacement, const QStringList& rewritten) const;
    bool transfer(const QString& source, const QString& destination, bool move);
    bool copyInto(const CartRecord& source, const QString& destination, bool move);
    bool importAudio(const QString& reference, const QString& file, CartRecord record);
    void removeLeftovers() const;

    QString m_audioFolder;
    // Shared rather than owned alone. cCartWall is given its own shared_ptr to this catalogue, and
    // cHDItem keeps a weak_ptr to it, so an item's MarkExported fails once every owner has let the
    // catalogue go.
    std::shared_ptr<cCartCatalogue> m_catalogue;
    std::unique_ptr<cCartWall> m_cartWall;
    // Owned outright and destroyed with the store.
    std::unique_ptr<AudioInfoCache> m_audioInfo; // what look-ups read of the carts' files
    IAudioSettings* m_audioSettings = nullptr;
    QString m_lastFailure;
};
