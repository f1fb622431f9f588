#pragma once

#include "IHDItem.h"

#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QString>

#include <optional>

class FileReplacement;

// One cart as the catalogue keeps it.
struct CartRecord {
    QString Reference;
    QString File; // relative to the audio folder, or a full path
    QString Title;
    QString ExtraText1;
    QString ExtraText2;
    float IntroEnd = 0.0f;
    float ExtroPoint = 0.0f; // 0: the end
    int EndType = 0;
    QString LinkedCarts;
    QString StartCommand;
    QMap<int, HDItemAction> Actions; // by player event
    float Value1 = 0.0f;
    quint32 BackColour = 0;
    quint32 ForeColour = 0;
};

// The catalogue file of the cart store: one section per cart reference, plus the store's own
// [Store] section. Read into memory and read again whenever another writer changed the file.
class cCartCatalogue {
public:
    explicit cCartCatalogue(QString path);

    const QString& Path() const { return m_path; }
    std::optional<CartRecord> Record(const QString& reference) const;
    bool Contains(const QString& reference) const;
    QList<CartRecord> Records() const;
    bool Store(const CartRecord& record);
    bool Remove(const QString& reference);
    // Adds the catalogue with the record stored (and another reference's record removed, when
    // given) to a replacement, so that it takes its place together with the cart's audio.
    bool StoreInto(FileReplacement& replacement, const CartRecord& record,
                   const QString& removedReference = QString());
    bool WriteValue(const QString& reference, const QString& key, const QString& value);
    QString StoreSetting(const QString& key, const QString& defaultValue) const;
    bool WriteStoreSetting(const QString& key, const QString& value);

    // The record as one text of attributes, as packages carry it.
    static QString ToText(const CartRecord& record);
    static CartRecord FromText(const QString& text, const QString& reference);

private:
    void refresh() const;

    QString m_path;
    mutable QHash<QString, CartRecord> m_records;
    mutable QDateTime m_loadedModified;
    mutable qint64 m_loadedSize = -1;
};
