#pragma once

#include "CartIndex.h"
#include "CartRecord.h"
#include "CatalogueReadAhead.h"
#include "IniText.h"
#include "WatchedFile.h"

#include <QHash>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class FileReplacement;
class cCartListingSignal;

// The catalogue file of the cart store: one section per cart reference, plus the store's own
// [Store] section. Read once into memory as its bytes, with its carts' references and titles in
// reference order and the store's settings, and read again only when another program changed
// the file, at the cost of the sections that changed: every question is answered from memory, a
// cart's record read from its section when asked for. A change is made as the settings files'
// are (IniFile::change): under the file's change lock, on what the file holds then, written
// whole or not at all; a file that cannot be read, or that is in a form these files never take,
// is never written into.
class cCartCatalogue {
public:
    explicit cCartCatalogue(QString path);
    ~cCartCatalogue();

    const QString& Path() const { return m_path; }
    // Starts the first read of the file on a thread of its own, so that a program's start-up
    // goes on meanwhile: the first question takes in what it read, waiting for the rest of it.
    // A question of one cart (its record, a store setting) waits only for the text, not for
    // the carts to be listed. Nothing when the file has been read already or is being read.
    void ReadAhead();
    // The same before the catalogue of the path is made, as soon as a program knows where its
    // store is: the catalogue made next for the path takes the read as its own ReadAhead().
    static void ReadAheadAt(const QString& path);
    std::optional<CartRecord> Record(const QString& reference) const;
    bool Contains(const QString& reference) const;
    // The carts as last read, by position; Listing() looks at the file first.
    const CartIndex& Listing() const;
    const CartIndex& ListingAsRead() const { return m_carts; }
    // False while the first read is still listing the carts: until then the listing as read
    // is empty, and Listing() would wait. The listing signal is raised once it is in.
    bool ListingReady() const;
    // False while the first read is still reading the text: until then a question of one cart
    // would wait. The listing signal raises AnswersAtOnce() once it is read.
    bool AnswersAtOnce() const;
    // Raised after the listing changed.
    cCartListingSignal* ListingSignal() const { return m_listingSignal.get(); }
    // The first number from `from` to `to` that no cart of `width` digits (or as many as the
    // number needs) holds.
    std::optional<qlonglong> FirstUnusedNumber(qlonglong from, qlonglong to, int width) const;
    bool Store(const CartRecord& record);
    bool Remove(const QString& reference);
    // Adds the catalogue with the record stored (and another reference's record removed, when
    // given) to a replacement, so that it takes its place together with the cart's audio. Once
    // the replacement has committed, Committed() keeps what it wrote as the catalogue's content;
    // until then, or when the commit failed, the next question reads the file again.
    bool StoreInto(FileReplacement& replacement, const CartRecord& record,
                   const QString& removedReference = QString());
    // The same for the record of the reference removed.
    bool RemoveInto(FileReplacement& replacement, const QString& reference);
    void Committed();
    // Each cart's reference with the file its record names, as held now: after StoreInto() or
    // RemoveInto(), as the replacement will leave the file.
    void ForEachCartFile(
        const std::function<void(const QString& reference, const QString& file)>& visit) const;
    bool WriteValue(const QString& reference, const QString& key, const QString& value);
    QString StoreSetting(const QString& key, const QString& defaultValue) const;
    bool WriteStoreSetting(const QString& key, const QString& value);

    // The record as one text of attributes, as packages carry it.
    static QString ToText(const CartRecord& record);
    static CartRecord FromText(const QString& text, const QString& reference);

    // How every catalogue reads its file; tests count the reads through it. An empty reader
    // puts back the plain one. Gives back the reader it replaces.
    static WatchedFile::Reader SetFileReader(WatchedFile::Reader reader);
    // How a first read begun from now on lists the carts of the text it read; tests hold it to
    // ask while a read is listing. An empty one puts back the plain one. Gives back the one it
    // replaces.
    static CatalogueReadAhead::ListCarts SetListingStep(CatalogueReadAhead::ListCarts list);

private:
    static CatalogueText readText(WatchedFile file);
    static CatalogueContents readWhole(WatchedFile file);
    static std::unique_ptr<CatalogueReadAhead> readAheadOf(const QString& path);
    // Reads begun before their catalogue was made, by path.
    static std::map<QString, std::unique_ptr<CatalogueReadAhead>>& earlyReads();
    static std::unique_ptr<CatalogueReadAhead> takeEarlyRead(const QString& path);
    void adopt(std::unique_ptr<CatalogueReadAhead> read);
    const CatalogueText* textBeforeListed() const;
    static CatalogueReadAhead::ListCarts& listingStep();
    static std::vector<CartListing> listingOf(const IniText& text);
    static QHash<QString, QString> settingsOf(const IniText& text);
    void take(CatalogueContents contents) const;
    void takeReadAhead() const;
    void refresh() const;
    void follow(const std::optional<QList<IniText::NameChange>>& changes) const;
    static bool isStoreSection(const QString& name);
    void follow(const QString& section, const std::optional<QString>& nameBefore) const;
    bool readyToChange();
    bool change(const QString& section, const std::function<bool(IniText&)>& edit);
    bool put(const CartRecord& record);
    bool drop(const QString& reference);
    bool changeInto(FileReplacement& replacement, const std::function<bool()>& edit);
    bool changeFile(const std::function<bool()>& edit);

    QString m_path;
    mutable WatchedFile m_file;
    mutable IniText m_text;
    mutable CartIndex m_carts;
    std::unique_ptr<cCartListingSignal> m_listingSignal;
    mutable QHash<QString, QString> m_storeSettings; // by name as names are found
    mutable bool m_readable = false;
    // A replacement holds a change not yet in place; when it began.
    mutable std::optional<qint64> m_uncommittedSinceNs;
    // Last: its thread may post to the listing signal until it is let go, first.
    mutable std::unique_ptr<CatalogueReadAhead> m_readAhead;
};
